// The values of the sample panel (the slot the current cell calls) and the info panel (the
// cell itself), written beside the labels that the screen drew once. Odd cells and slots are
// shown as they are, never refused.
#include <string>
#include <vector>

#include "pattern_editor/editor_state.h"
#include "pictures/pictures.h"
#include "platform/graphics.h"
#include "ui/paths.h"

namespace {

// Also the left edge of the bars that clear both panels, so clearing never touches the labels left
// of it.
constexpr int kValueX = 530;
constexpr std::size_t kValueWidth = 12;  // characters between x 530 and the frame

const char* const kEffectNames[16] = {
    "Arpeggiation", "Slide Up",     "Slide Down",   "Slde to Note", "Vibrato",  "Bad Call",
    "Bad Call",     "Bad Call",     "Bad Call",     "Bad Call",     "Volume Slide",
    "Postion Jump", "Set Volume",   "Pattrn Break", "Bad Call",     "Set Speed",
};

// Shorter text comes back whole, and an empty one stays empty.
std::string Cut(const std::string& text) { return text.substr(0, kValueWidth); }

// High four bits first: 55 (hex 37) gives "3 - 7".
std::string Nibbles(uint8_t parameter) {
  return std::to_string(parameter >> 4) + " - " + std::to_string(parameter & 15);
}

// The highest value itself is still valid: with 64, 64 shows as a number and 65 as "Bad Value".
std::string UpTo(uint8_t parameter, uint8_t highest) {
  return parameter > highest ? "Bad Value" : std::to_string(parameter);
}

// The high four bits slide up, the low four down, and both at once is invalid: 80 gives "Up 5", 5
// gives "Down 5", 0 gives "Up 0".
std::string VolumeSlide(uint8_t parameter) {
  const int up = parameter >> 4;
  const int down = parameter & 15;
  if (up != 0 && down != 0) return "Bad Value";
  if (down != 0) return "Down " + std::to_string(down);
  return "Up " + std::to_string(up);
}

// An extract file's name with its first "." shown as ",", telling it from a user's file.
std::string ExtractFileText(const std::string& path) {
  if (path.empty()) return "";
  std::string text = FilePart(path);
  const std::size_t dot = text.find('.');
  if (dot != std::string::npos) text[dot] = ',';
  return text;
}

// When both ends don't fit, the start stands alone, because cutting "100000-120000" at 12
// characters would show a wrong end, 12000.
std::string LoopText(const SampleSlot& slot) {
  const std::string both = std::to_string(slot.loop_start) + "-" + std::to_string(slot.loop_end);
  return both.size() > kValueWidth ? std::to_string(slot.loop_start) : both;
}

// The step of 15 matches the spacing of the labels, so each line's place in the list decides which
// label it stands beside.
void WriteLines(int y, const std::vector<std::string>& lines) {
  gfx::SetColour(gfx::kWhite);
  for (const std::string& line : lines) {
    gfx::OutText(kValueX, y, line);
    y += 15;
  }
}

}  // namespace

std::string EffectName(uint8_t effect) { return effect < 16 ? kEffectNames[effect] : "Bad Call"; }

// The default covers 5 to 9, 14 and everything above 15, the same effects that EffectName calls
// "Bad Call".
std::string ParameterText(uint8_t effect, uint8_t parameter) {
  switch (effect) {
    case 0:
    case 4:
      return Nibbles(parameter);
    case 1:
    case 2:
    case 3:
    case 11:
      return std::to_string(parameter);
    case 10:
      return VolumeSlide(parameter);
    case 12:
      return UpTo(parameter, 64);
    case 13:
      return "[None]";
    case 15:
      return UpTo(parameter, 31);
    default:
      return "Bad Call";
  }
}

// Sharps are stored as the single letters H to L; any other code is shown as it is, padded to two
// characters.
std::string NoteText(uint8_t note) {
  switch (note) {
    case 'H': return "C#";
    case 'I': return "D#";
    case 'J': return "F#";
    case 'K': return "G#";
    case 'L': return "A#";
    default: return std::string(1, static_cast<char>(note)) + " ";
  }
}

std::string OctaveText(uint8_t octave) {
  const std::string number = std::to_string(octave);
  if (octave >= 10) return number;
  if (octave == 1) return number + "st";
  if (octave == 2) return number + "nd";
  if (octave == 3) return number + "rd";
  return number + "th";
}

// Only a number outside 1..kSlots gives "[None]"; a slot that isn't allocated still lists its
// fields.
std::vector<std::string> SamplePanelLines(int sample) {
  const SampleSlot* slot = SlotOf(sample);
  if (slot == nullptr) return {"[None]"};
  const std::string loaded = !slot->allocated ? "Not Allcd" : slot->data != nullptr ? "Yes" : "No";
  const std::string file = !slot->file_name.empty()
                               ? FilePart(slot->file_name)
                               : ExtractFileText(g_song.extract_files[sample]);
  // Keep this order in step with kSampleLabels. Size is the stored length, while the loop prompts
  // limit loop points to half of it: a length of 1000 allows a loop end up to 500.
  return {
      loaded,
      Cut(file),
      Cut(PictureName(slot->picture)),
      Cut(slot->name),
      std::to_string(slot->length),
      std::to_string(slot->volume),
      LoopText(*slot),
      std::to_string(slot->loop_end - slot->loop_start),
  };
}

std::vector<std::string> InfoPanelLines(const NoteCell& cell) {
  return {
      Cut(NoteText(cell.note)),
      Cut(OctaveText(cell.octave)),
      Cut(EffectName(cell.effect)),
      Cut(ParameterText(cell.effect, cell.parameter)),
      Cut(std::to_string(cell.period)),
  };
}

// The bar wipes the whole value column first, since "[None]" would otherwise leave seven old lines
// below it.
void DrawSamplePanel(int sample) {
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(kValueX, 48, 627, 172);
  WriteLines(54, SamplePanelLines(sample));
}

// CellAt also selects the pattern, so drawing changes which pattern is current.
void DrawInfoPanel(int pattern, int row, int track) {
  const NoteCell& cell = CellAt(pattern, row, track);
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(kValueX, 203, 627, 282);
  WriteLines(209, InfoPanelLines(cell));
}
