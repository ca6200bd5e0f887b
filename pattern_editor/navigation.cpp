// The pattern editor's plain keys: previous and next pattern, the pattern number prompt, the
// track keys, quit and the per-track or all-track scrolling; also Ins and Del. The order list
// is never touched: inserting or deleting a pattern renumbers the patterns after it.
#include <string>

#include "pattern_editor/editor_state.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/paths.h"

namespace {

struct ScrollKey {
  uint8_t key;
  uint8_t track;
  bool down;
  bool keyboard;  // a key of the keyboard's own: it always scrolls its track alone
};

constexpr ScrollKey kScrollKeys[] = {
    {',', 1, false, false}, {'.', 1, true, false},  {250, 2, false, false},
    {247, 2, true, false},  {249, 3, false, false}, {246, 3, true, false},
    {248, 4, false, false}, {245, 4, true, false},  {'[', 2, false, true},
    {']', 2, true, true},   {'{', 3, false, true},  {'}', 3, true, true},
    {'(', 4, false, true},  {')', 4, true, true},
};

const ScrollKey* FindScrollKey(uint8_t key) {
  for (const ScrollKey& scroll : kScrollKeys) {
    if (scroll.key == key) return &scroll;
  }
  return nullptr;
}

void ShowPattern(int number) {
  g_editor.pattern_number = static_cast<uint8_t>(number);
  SelectPattern(number);
  SetAllRedraws();
}

void AskPatternNumber() {
  MessagePrompt(10, 25, "Change the Pattern Number");
  const std::string answer = InputText(10, 25, 2);
  if (answer.empty()) return;
  const long value = ReadWholeNumber(answer);
  const bool valid = value >= 0 && value < g_song.pattern_count();
  ShowPattern(valid ? static_cast<int>(value) : g_editor.pattern_number);
}

// All four tracks together: only when every one of them can move.
void ScrollAllTracks(bool down) {
  bool can_move = true;
  for (uint8_t row : g_editor.track_rows) can_move = can_move && (down ? row < kLastRow : row > 0);
  if (can_move) {
    for (uint8_t& row : g_editor.track_rows) row = down ? row + 1 : row - 1;
  }
  g_editor.strip_redraw = kAllStrips;
}

// One track by itself, which becomes the current track even when it cannot move.
void ScrollOneTrack(int track, bool down) {
  uint8_t& row = RowOf(track);
  if (down && row < kLastRow) ++row;
  if (!down && row > 0) --row;
  if (track == g_editor.current_track) {
    g_editor.strip_redraw = static_cast<uint8_t>(track);
  } else {
    g_editor.strip_redraw = kAllStrips;
    g_editor.current_track = static_cast<uint8_t>(track);
  }
}

void Scroll(const ScrollKey& scroll) {
  PatternEditorState& s = g_editor;
  const EventInfo& event = s.event;
  const bool right_button = event.button == 1;
  s.redraw_panels = true;
  s.redraw_zoom = true;
  // While a scroll button is held the pointer stays in the column of the strips' controls and
  // only the strips are redrawn, which keeps the repetition quick.
  if (MouseAvailable && event.held) {
    MouseConfine(5, 80, 120, 370);
    s.scroll_held = true;
    s.redraw_panels = false;
    s.redraw_zoom = false;
  } else if (!scroll.keyboard) {
    MouseConfine(0, 0, 639, 479);
  }
  if ((MouseAvailable && !right_button) || scroll.keyboard) {
    ScrollOneTrack(scroll.track, scroll.down);
  } else {
    ScrollAllTracks(scroll.down);
  }
}

}  // namespace

void HandleNavigationKey(uint8_t key) {
  PatternEditorState& s = g_editor;
  if (const ScrollKey* scroll = FindScrollKey(key)) {
    Scroll(*scroll);
    return;
  }
  switch (key) {
    case 'L':
      ShowPattern(s.pattern_number > 0 ? s.pattern_number - 1 : 0);
      break;
    case ';':
      ShowPattern(s.pattern_number + 1 < g_song.pattern_count() ? s.pattern_number + 1
                                                                 : s.pattern_number);
      break;
    case '\'':
      AskPatternNumber();
      break;
    case '1':
    case '2':
    case '3':
    case '4':
      s.current_track = static_cast<uint8_t>(key - '0');
      SetAllRedraws();
      break;
    case 'Q':
      s.quit = true;
      break;
    case kTab:
      OpenPatternSheet();
      break;
    default:
      break;
  }
}

void InsertPattern() {
  if (g_song.pattern_count() < kMaxPatterns) {
    SelectPattern(g_editor.pattern_number);
    AddEmptyPattern();  // right after the shown pattern, which stays current
  }
  SetAllRedraws();
}

void AskDeletePattern() {
  if (g_song.pattern_count() < 2) return;
  if (AskYesNo(100, 100, "Delete this Pattern ?  Are you Sure (Y/N) ? ")) {
    DeletePattern(g_editor.pattern_number);
  }
  SetAllRedraws();
}

void DeletePattern(uint8_t& pattern_number) {
  if (g_song.pattern_count() < 2 || pattern_number >= g_song.pattern_count()) return;
  RemovePattern(pattern_number);
  // Deleting pattern 0 shows the former pattern 1; any other shows the one before it.
  if (pattern_number > 0) --pattern_number;
  SelectPattern(pattern_number);
}
