// The commands behind the labels of the sample and info panels: each changes one field of the
// current cell or of the slot it calls, by a prompt, or by a step for the right and middle
// buttons. The screen loop decides which key arrives here; drawing is left to the panels.
#include <string>

#include "pattern_editor/editor_state.h"
#include "pictures/pictures.h"
#include "song/periods.h"
#include "ui/dialogs.h"
#include "ui/paths.h"
#include "ui/text.h"

namespace {

constexpr int kLabelMiddle = 488;  // clicks right of it step up, at or left of it down
constexpr int kTopSemitone = 11;   // B, the last of kNoteCodes

// A handler returns false when nothing happened at all, so that nothing is redrawn either.
using Handler = bool (*)(NoteCell& cell, SampleSlot* slot);

struct Spelling {
  const char* text;
  char note;
};

// "#" and "+" are sharps, "-" a flat; flats are stored as the equal sharp.
constexpr Spelling kSpellings[] = {
    {"A", 'A'},  {"B", 'B'},  {"C", 'C'},  {"D", 'D'},  {"E", 'E'},  {"F", 'F'},
    {"G", 'G'},  {"C#", 'H'}, {"C+", 'H'}, {"D-", 'H'}, {"D#", 'I'}, {"D+", 'I'},
    {"E-", 'I'}, {"F#", 'J'}, {"F+", 'J'}, {"G-", 'J'}, {"G#", 'K'}, {"G+", 'K'},
    {"A-", 'K'}, {"A#", 'L'}, {"A+", 'L'}, {"B-", 'L'},
};

// A right or middle click (or held press) steps; a key or a left click prompts.
bool IsStep() { return g_editor.event.button == 1 || g_editor.event.button == 2; }
bool StepsUp() { return g_editor.event.x > kLabelMiddle; }

// False when the answer is empty (Esc or Enter on nothing).
bool Ask(const char* caption, uint16_t length, std::string& answer) {
  MessagePrompt(10, 25, caption);
  answer = InputText(10, 25, length);
  return !answer.empty();
}

// True when a number within low..high was typed.
bool AskNumber(const char* caption, uint16_t length, long low, long high, long& value) {
  std::string answer;
  if (!Ask(caption, length, answer)) return false;
  value = ReadWholeNumber(answer);
  return value >= low && value <= high;
}

int32_t LengthInWords(const SampleSlot& slot) { return slot.length / 2; }

void SetPeriodFromNote(NoteCell& cell) {
  cell.period = PeriodOfNote(static_cast<char>(cell.note), cell.octave);
}

int SemitoneIndex(uint8_t note) {
  for (int i = 0; i < 12; ++i) {
    if (kNoteCodes[i] == static_cast<char>(note)) return i;
  }
  return -1;
}

bool StepNote(NoteCell& cell) {
  const int index = SemitoneIndex(cell.note);
  if (index >= 0) {
    const int next = StepsUp() ? index + 1 : index - 1;
    if (next < 0 || next > kTopSemitone) return false;
    cell.note = static_cast<uint8_t>(kNoteCodes[next]);
  }
  SetPeriodFromNote(cell);
  return true;
}

bool Note(NoteCell& cell, SampleSlot*) {
  if (IsStep()) return StepNote(cell);
  std::string answer;
  if (!Ask("Enter the New Note", 2, answer)) return true;
  // A cell without a note reads as octave 9 (the name of period 0): a note typed there is in
  // the octave notes are typed in, not in that one.
  if (cell.period == 0) cell.octave = TypingOctave();
  if (const char note = NoteOfAnswer(answer)) cell.note = static_cast<uint8_t>(note);
  SetPeriodFromNote(cell);  // also for an answer that names no note
  return true;
}

bool Octave(NoteCell& cell, SampleSlot*) {
  if (IsStep()) {
    const bool up = StepsUp();
    if (up ? cell.octave >= 9 : cell.octave == 0) return true;
    cell.octave = static_cast<uint8_t>(up ? cell.octave + 1 : cell.octave - 1);
    SetPeriodFromNote(cell);
    return true;
  }
  long value = 0;
  if (AskNumber("Change the Octave of this Note", 1, 0, 9, value)) {
    cell.octave = static_cast<uint8_t>(value);
    SetPeriodFromNote(cell);
  }
  return true;
}

bool Effect(NoteCell& cell, SampleSlot*) {
  long value = 0;
  if (AskNumber("Change the Effect of this Note", 2, 0, 15, value)) {
    cell.effect = static_cast<uint8_t>(value);
  }
  return true;
}

bool Parameter(NoteCell& cell, SampleSlot*) {
  long value = 0;
  if (AskNumber("Change the Parameter of the Effect", 3, 0, 255, value)) {
    cell.parameter = static_cast<uint8_t>(value);
  }
  return true;
}

bool Frequency(NoteCell& cell, SampleSlot*) {
  long value = 0;
  if (AskNumber("Change the Frequency of this Note", 5, 0, 4095, value)) {
    cell.period = static_cast<uint16_t>(value);
    char code = '?';
    NoteOfPeriod(cell.period, code, cell.octave);
    cell.note = static_cast<uint8_t>(code);
  }
  return true;
}

// Steps never skip an empty slot and never reach 0.
void StepSampleNumber(NoteCell& cell) {
  if (StepsUp()) {
    if (cell.sample < g_song.sample_count && AllocatedSlot(cell.sample + 1)) ++cell.sample;
  } else if (cell.sample > 1 && AllocatedSlot(cell.sample - 1)) {
    --cell.sample;
  }
}

// "*" clears the cell, "*n" calls slot n; anything else is refused, because samples are
// allocated in the sample manager.
void AskSampleNumber(NoteCell& cell) {
  std::string answer;
  Ask("Enter New Sample File Code", 6, answer);
  if (answer == "*") {
    cell = NoteCell{};
  } else if (answer.size() > 1 && answer[0] == '*') {
    const long value = ReadWholeNumber(answer.substr(1));
    if (value >= 1 && value <= kSlots) cell.sample = static_cast<uint8_t>(value);
  } else {
    MessageKey(100, 100, "You Can't Allocate Samples Here");
  }
}

bool SampleNumber(NoteCell& cell, SampleSlot*) {
  if (IsStep()) {
    StepSampleNumber(cell);
  } else {
    AskSampleNumber(cell);
  }
  return true;
}

void StepPicture(SampleSlot& slot) {
  if (slot.picture == -1) {
    slot.picture = 1;
  } else if (StepsUp()) {
    if (slot.picture < PictureCount) ++slot.picture;
  } else if (slot.picture > 1) {
    --slot.picture;
  }
}

// "*" removes the picture, "*n" takes picture n (0 shows the first), a name loads the file.
void AskPicture(SampleSlot& slot) {
  std::string answer;
  if (!Ask("Enter New Picture File Name", 12, answer)) return;
  answer = UpperCase(answer);
  if (answer == "*") {
    slot.picture = -1;
  } else if (answer[0] == '*') {
    const long value = ReadWholeNumber(answer.substr(1));
    if (value >= 0 && value <= PictureCount) slot.picture = static_cast<int16_t>(value);
  } else {
    const int16_t number = LoadPicture(answer);
    if (number != 0 && number != -1) slot.picture = number;
  }
}

bool Picture(NoteCell&, SampleSlot* slot) {
  if (IsStep()) {
    StepPicture(*slot);
  } else {
    AskPicture(*slot);
  }
  return true;
}

bool Name(NoteCell&, SampleSlot* slot) {
  std::string answer;
  if (Ask("Enter New Sample Name", 22, answer)) slot->name = answer;
  return true;
}

bool Volume(NoteCell&, SampleSlot* slot) {
  long value = 0;
  if (AskNumber("Change the Volume of this Sample", 3, 0, 64, value)) {
    slot->volume = static_cast<uint8_t>(value);
  }
  return true;
}

bool LoopStart(NoteCell&, SampleSlot* slot) {
  long value = 0;
  if (AskNumber("Change the Loop Start of this Sample", 6, 0, slot->loop_end, value)) {
    slot->loop_start = static_cast<int32_t>(value);
  }
  return true;
}

bool LoopLength(NoteCell&, SampleSlot* slot) {
  long value = 0;
  if (AskNumber("Change the Loop Length of this Sample", 6, 0,
                LengthInWords(*slot) - slot->loop_start, value)) {
    slot->loop_end = slot->loop_start + static_cast<int32_t>(value);
  }
  return true;
}

bool LoopEnd(NoteCell&, SampleSlot* slot) {
  long value = 0;
  if (AskNumber("Change the Loop End of this Sample", 6, slot->loop_start,
                LengthInWords(*slot), value)) {
    slot->loop_end = static_cast<int32_t>(value);
  }
  return true;
}

bool RedrawOnly(NoteCell&, SampleSlot*) { return true; }

struct Command {
  uint8_t key;
  bool needs_sample;  // an allocated slot called by the current cell
  Handler handler;
};

constexpr Command kCommands[] = {
    {kKeyNote, false, Note},
    {kKeyOctave, false, Octave},
    {kKeyEffect, false, Effect},
    {kKeyParameter, false, Parameter},
    {kKeyFrequency, false, Frequency},
    {kKeyFileCode, false, SampleNumber},
    {kKeyPicture, true, Picture},
    {kKeyName, true, Name},
    {kKeyVolume, true, Volume},
    {kKeyLoopStart, true, LoopStart},
    {kKeyLoopLength, true, LoopLength},
    {kKeyLoopEnd, true, LoopEnd},
    {kKeyLoaded, false, RedrawOnly},
    {kKeyZoom, false, RedrawOnly},  // when zoom mode could not be switched
};

const Command* FindCommand(uint8_t key) {
  for (const Command& command : kCommands) {
    if (command.key == key) return &command;
  }
  return nullptr;
}

}  // namespace

char NoteOfAnswer(const std::string& answer) {
  std::string spelled = answer;
  if (!spelled.empty()) spelled[0] = UpperCaseChar(spelled[0]);
  for (const Spelling& spelling : kSpellings) {
    if (spelled == spelling.text) return spelling.note;
  }
  return 0;
}

void HandleCommandKey(uint8_t key) {
  if (key == kKeyInsert) {
    InsertPattern();
    return;
  }
  if (key == kKeyDelete) {
    AskDeletePattern();
    return;
  }
  const Command* command = FindCommand(key);
  if (command == nullptr) return;
  NoteCell& cell = CurrentCell();
  SampleSlot* slot = AllocatedSlot(cell.sample);
  if (command->needs_sample && slot == nullptr) return;
  if (command->handler(cell, slot)) SetAllRedraws();
}
