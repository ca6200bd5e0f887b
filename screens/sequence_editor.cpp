// The sequence editor: nine positions of the order list as boxes, a panel for the position
// under the cursor, and steps and prompts for the pattern number there and the song length.
// Every change goes straight into the song; the main file screen redraws when this returns.
#include <cstdio>
#include <string>

#include "history/history.h"
#include "pattern_sheet/pattern_sheet.h"
#include "pictures/pictures.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "playback/playback.h"
#include "screens/screens.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/paths.h"
#include "ui/repeat.h"
#include "ui/settings.h"
#include "ui/widgets.h"

namespace {

constexpr int kBoxes = 9;
constexpr int kLastPosition = kOrderPositions - 1;
constexpr int kHalfOfLabels = 440;  // clicks right of this step up, at or left of it down

struct SequenceEditorState {
  int cursor = 0;
  bool quit = false;
  HotZoneList zones;
};

struct ZoneSpec {
  uint16_t x1, y1, x2, y2;
  uint8_t key;
  const char* help;  // as F1 lists it
};

// In the order they are registered; none of the keys is extended.
constexpr ZoneSpec kZones[] = {
    {410, 296, 471, 311, 'B', "type the pattern no."},  // "Pat No": at the cursor
    {410, 316, 471, 331, 'P', "redraw"},                // "Pat Nm"
    {410, 336, 471, 351, 'C', "redraw"},                // "Pic Nm"
    {410, 356, 471, 371, 'T', "type the song length"},  // "Total"
    {60, 97, 75, 113, ',', "cursor left"},              // "<"
    {60, 123, 75, 139, '.', "cursor right"},            // ">"
    {577, 1, 635, 15, 'Q', "back to main screen"},     // the title bar's " Quit"
    {110, 75, 130, 92, '+', "pattern number up"},       // also without its button
    {110, 145, 130, 162, '-', "pattern number down"},   // also without its button
};

int PatternCount() { return g_song.pattern_count(); }
int HighestPattern() { return PatternCount() - 1; }
uint8_t& EntryAt(int position) { return g_song.order.entries[position]; }

// The pattern a number names, or the last one when the number is past the end.
const Pattern* PatternShown(int number) {
  const Pattern* pattern = PatternAt(number);
  if (pattern == nullptr && PatternCount() > 0) pattern = PatternAt(HighestPattern());
  return pattern;
}

std::string RightAligned(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

void DrawStaticLayout() {
  MouseHide();
  DrawTitleBar();
  gfx::SetColour(gfx::kWhite);
  gfx::OutText(10, 30, "Sequence Edit");
  DrawBevelButton(450, 250, 100, 17, 3, 0, "Sequence");
  DrawBevelButton(60, 97, 15, 16, 3, 0, "<");
  DrawBevelButton(60, 123, 15, 16, 3, 0, ">");
  if (g_settings.extra_buttons) {
    DrawBevelButton(110, 75, 20, 17, 3, 0, std::string(1, '\x18'));
    DrawBevelButton(110, 145, 20, 17, 3, 0, std::string(1, '\x19'));
  }
  DrawFrame(400, 280, 600, 390, 7, 15, 3);
  DrawButtonSmall(410, 296, "Pat No");
  DrawButtonSmall(410, 316, "Pat Nm");
  DrawButtonSmall(410, 336, "Pic Nm");
  DrawButtonSmall(410, 356, "Total");
}

void DrawPanelValues(const SequenceEditorState& state) {
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(480, 300, 592, 368);
  gfx::SetColour(gfx::kWhite);
  const int number = EntryAt(state.cursor);
  gfx::OutText(480, 300,
               RightAligned(number, 3) + " (" + std::to_string(HighestPattern()) + ")");
  if (const Pattern* pattern = PatternShown(number)) {
    gfx::OutText(480, 320, pattern->name.str().substr(0, 14));
    gfx::OutText(480, 340, PictureName(pattern->picture).substr(0, 14));
  }
  gfx::OutText(480, 360, std::to_string(g_song.order.length));
}

void DrawPositionIndicator(const SequenceEditorState& state) {
  gfx::SetColour(gfx::kLightBlue);
  gfx::Circle(30, 117, 16);
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(19, 114, 42, 122);
  const std::string number = std::to_string(state.cursor);
  const int x = number.size() >= 3 ? 19 : number.size() == 2 ? 23 : 27;
  gfx::SetColour(gfx::kRed);
  gfx::OutText(x, 114, number);
}

void DrawPositionBox(int box, int position) {
  const int x1 = 95 + 60 * box;
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(x1, 97, x1 + 50, 137);
  if (position >= g_song.order.length) return;
  DrawFrame(x1, 97, x1 + 50, 137, 1, 0, 2);
  const int number = EntryAt(position);
  if (number >= PatternCount()) {
    gfx::SetColour(gfx::kLightRed);
    gfx::OutText(110 + 60 * box, 108, "Bad");
    gfx::OutText(106 + 60 * box, 120, "Call");
    return;
  }
  const Pattern* pattern = PatternAt(number);
  if (pattern != nullptr && pattern->picture != -1) {
    DrawPicture(102 + 60 * box, 105, pattern->picture);
    return;
  }
  gfx::SetColour(gfx::kWhite);
  gfx::OutText((number < 10 ? 117 : 113) + 60 * box, 115, std::to_string(number));
}

void DrawPositions(const SequenceEditorState& state) {
  DrawPositionIndicator(state);
  for (int box = 0; box < kBoxes; ++box) DrawPositionBox(box, state.cursor + box);
}

// The step keys act on presses and on every event of a held button.
void HandleStepKey(SequenceEditorState& state, uint8_t key) {
  uint8_t& entry = EntryAt(state.cursor);
  switch (key) {
    case ',':
      if (state.cursor > 0) --state.cursor;
      break;
    case '.':
      if (state.cursor < g_song.order.length && state.cursor < kLastPosition) ++state.cursor;
      break;
    case '+':
      if (entry < HighestPattern()) ++entry;
      break;
    case '-':
      if (entry > 0) --entry;
      break;
    default:
      break;
  }
}

// Reads a number at a prompt; false on an empty answer.
bool AskNumber(const std::string& caption, uint16_t max_length, long& value) {
  MessagePrompt(10, 25, caption);
  const std::string answer = InputText(10, 25, max_length);
  if (answer.empty()) return false;
  value = ReadWholeNumber(answer);
  return true;
}

bool IsPromptEvent(const EventInfo& info) { return info.button == 0 || info.button == 3; }
int StepOfClick(const EventInfo& info) { return info.x > kHalfOfLabels ? 1 : -1; }

void HandlePatternNumber(const SequenceEditorState& state, const EventInfo& info) {
  uint8_t& entry = EntryAt(state.cursor);
  if (IsPromptEvent(info)) {
    long value = 0;
    if (AskNumber("Enter the New Pattern Number", 2, value) && value >= 0 &&
        value < PatternCount()) {
      entry = static_cast<uint8_t>(value);
    }
    return;
  }
  if (StepOfClick(info) > 0) {
    if (entry < HighestPattern()) ++entry;
  } else if (entry > 0) {
    --entry;
  }
}

void HandleLength(const EventInfo& info) {
  uint8_t& length = g_song.order.length;
  if (IsPromptEvent(info)) {
    long value = 0;
    if (AskNumber("Enter the New Total Number of Sequences", 3, value) && value >= 1 &&
        value <= kOrderPositions) {
      length = static_cast<uint8_t>(value);
    }
    return;
  }
  if (StepOfClick(info) > 0) {
    if (length < kOrderPositions) ++length;
  } else if (length > 1) {
    --length;
  }
}

void HandleInsert(const SequenceEditorState& state) {
  const int pattern = EntryAt(state.cursor);
  if (!InsertPosition(state.cursor)) {
    MessageKey(100, 100, "The Song has 128 Positions, the Most it Can Hold.");
    return;
  }
  NameAction("insert position " + std::to_string(state.cursor) + " (pattern " +
             std::to_string(pattern) + ")");
}

void HandleDelete(const SequenceEditorState& state) {
  const int pattern = EntryAt(state.cursor);
  if (DeletePosition(state.cursor)) {
    NameAction("delete position " + std::to_string(state.cursor) + " (pattern " +
               std::to_string(pattern) + ")");
  }
}

// Tab: the pattern at the cursor in the pattern sheet, as Tab does in the pattern editor; the
// screen comes back as it was. A position that calls no pattern opens nothing.
void OpenPatternSheet(const SequenceEditorState& state) {
  const int number = EntryAt(state.cursor);
  if (number >= PatternCount()) return;
  MouseShow();
  RunPatternSheet({number, 0, 1});
  MouseHide();
  DrawStaticLayout();
}

void HandlePlayKey(const SequenceEditorState& state, uint8_t key) {
  switch (key) {
    case kKeyPlaySong: PlaySong(state.cursor); break;
    case kKeyPlayPattern: PlayPattern(EntryAt(state.cursor)); break;
    case kKeyStop: StopKey(); break;
    default: HandleMuteKey(key); break;
  }
}

void HandleEvent(SequenceEditorState& state, uint8_t key, const EventInfo& info) {
  if (info.extended && !info.held) HandlePlayKey(state, key);
  if (!info.extended) HandleStepKey(state, key);
  if (info.extended && key == keys::kInsert) HandleInsert(state);
  if (info.extended && key == keys::kDelete) HandleDelete(state);
  if (!info.extended && key == kTab) OpenPatternSheet(state);
  if (info.extended || info.held) return;
  switch (key) {
    case 'Q':
      state.quit = true;
      break;
    case 'B':
      HandlePatternNumber(state, info);
      break;
    case 'T':
      HandleLength(info);
      break;
    default:
      break;  // "P", "C" and unmatched events only redraw
  }
}

// The arrows step while held; the labels and Quit act once per press.
HeldButton HeldKind(uint8_t key, const EventInfo& info) {
  const bool step = !info.extended && (key == ',' || key == '.' || key == '+' || key == '-');
  return step ? HeldButton::kRepeat : HeldButton::kOnce;
}

void RegisterZones(SequenceEditorState& state) {
  for (const ZoneSpec& zone : kZones) {
    AddHotZone(state.zones, zone.x1, zone.y1, zone.x2, zone.y2, 0, zone.key, zone.help);
  }
  AddHotZone(state.zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1, keys::kInsert,
             "insert a position");
  AddHotZone(state.zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1, keys::kDelete,
             "delete the position");
  AddHotZone(state.zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, kTab,
             "open in the sheet");
  AddHistoryZones(state.zones);
  AddPlayKeyZones(state.zones);
}

}  // namespace

void SequenceEditor() {
  StopPlayback();
  g_song.saved = false;
  SequenceEditorState state;
  DrawStaticLayout();
  RegisterZones(state);
  SetArrowPointer();
  EventInfo info;
  while (!state.quit) {
    DrawPanelValues(state);
    DrawPositions(state);
    MouseShow();
    const uint8_t key = PollEvent(state.zones, info);
    MouseHide();
    PlaceHistoryLine(kFootOfScreen);
    if (!ActNow(info, HeldKind(key, info))) continue;
    BeginAction(info.held);
    if (HandleHistoryKey(key, info)) {
      // The cursor goes to the entry taken back, so that the user sees it.
      if (LastHistoryPlace().position >= 0) state.cursor = LastHistoryPlace().position;
    } else {
      HandleEvent(state, key, info);
    }
    EndAction();
  }
  FreeHotZones(state.zones);
  StopPlayback();
  MouseShow();
}
