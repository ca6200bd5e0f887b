// The sheet's edits of cells and tracks as plain operations on the song, and the texts the
// cells are shown with. Which cell, and the undo step around each edit, are the loop's.

#include "pattern_sheet/sheet_state.h"
#include "song/periods.h"

namespace {

constexpr int kTopOctave = 9;
constexpr char kHex[] = "0123456789ABCDEF";

// The sharps' codes follow the natural notes' letters: C# is "H", D# "I", F# "J", G# "K", A# "L".
constexpr char kNoteLetters[12] = {'C', 'C', 'D', 'D', 'E', 'F', 'F', 'G', 'G', 'A', 'A', 'B'};
constexpr bool kSharp[12] = {false, true, false, true, false, false,
                             true,  false, true, false, true, false};

std::string Hex(int value, int digits) {
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kHex[value & 15];
  return text;
}

int SemitoneOfCode(char code) {
  for (int i = 0; i < 12; ++i) {
    if (kNoteCodes[i] == code) return i;
  }
  return 0;  // "?": the periods above the table are named after its lowest C
}

}  // namespace

uint16_t PeriodOfTypedNote(int octave, int semitones) {
  const int note = octave * 12 + semitones;
  if (octave < 0 || semitones < 0 || note / 12 > kTopOctave) return 0;
  return PeriodOfNote(kNoteCodes[note % 12], static_cast<uint8_t>(note / 12));
}

void WriteNote(NoteCell& cell, uint16_t period, int sample) {
  char code = '?';
  NoteOfPeriod(period, code, cell.octave);
  cell.note = static_cast<uint8_t>(code);
  cell.period = period;
  cell.sample = static_cast<uint8_t>(sample);
}

void TypeEffectDigit(NoteCell& cell, int place, int value) {
  value &= 15;
  switch (place) {
    case 0: cell.effect = static_cast<uint8_t>(value); break;
    case 1: cell.parameter = static_cast<uint8_t>((cell.parameter & 0x0F) | (value << 4)); break;
    default: cell.parameter = static_cast<uint8_t>((cell.parameter & 0xF0) | value); break;
  }
}

void ClearField(NoteCell& cell, Field field) {
  const NoteCell empty;
  switch (field) {
    case Field::kNote:
      cell.note = empty.note;
      cell.octave = empty.octave;
      cell.period = 0;
      cell.sample = 0;
      break;
    case Field::kSample: cell.sample = 0; break;
    case Field::kEffect:
      cell.effect = 0;
      cell.parameter = 0;
      break;
  }
}

void InsertCell(Pattern& pattern, int row, int track) {
  for (int r = kRows - 1; r > row; --r) pattern.cells[r][track - 1] = pattern.cells[r - 1][track - 1];
  pattern.cells[row][track - 1] = NoteCell{};
}

void RemoveCell(Pattern& pattern, int row, int track) {
  for (int r = row; r < kRows - 1; ++r) pattern.cells[r][track - 1] = pattern.cells[r + 1][track - 1];
  pattern.cells[kRows - 1][track - 1] = NoteCell{};
}

int FirstAllocatedSample() {
  for (int slot = 1; slot <= g_song.sample_count && slot <= kSlots; ++slot) {
    if (g_song.samples[slot].allocated) return slot;
  }
  return 1;
}

NoteName NameOfPeriod(uint16_t period) {
  if (period == 0) return {"---", true};
  char code = '?';
  uint8_t octave = 0;
  NoteOfPeriod(period, code, octave);
  const int semitone = SemitoneOfCode(code);
  NoteName name;
  name.text = {kNoteLetters[semitone], kSharp[semitone] ? '#' : '-', static_cast<char>('0' + octave)};
  name.exact = code != '?' && PeriodOfNote(code, octave) == period;
  return name;
}

std::string SampleText(const NoteCell& cell) { return cell.sample == 0 ? ".." : Hex(cell.sample, 2); }

std::string EffectText(const NoteCell& cell) {
  if (cell.effect == 0 && cell.parameter == 0) return "...";
  return Hex(cell.effect, 1) + Hex(cell.parameter, 2);
}
