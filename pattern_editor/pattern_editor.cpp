// The pattern editor screen: entry and exit, the static layout, the hot zones, and the loop that
// redraws what its flags name and hands each event on. Navigation, the cell commands, the
// strips and the panels are in the other files of this folder.
#include "pattern_editor/pattern_editor.h"

#include <string>

#include "history/history.h"
#include "pattern_editor/editor_state.h"
#include "pattern_sheet/blocks.h"
#include "pattern_sheet/pattern_sheet.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "playback/playback.h"
#include "song/periods.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/repeat.h"
#include "ui/settings.h"
#include "ui/widgets.h"

PatternEditorState g_editor;

namespace {

constexpr uint8_t kDoubleClickHundredths = 20;

struct ZoneRow {
  uint16_t x1, y1, x2, y2;
  uint8_t extended;
  uint8_t key;
  const char* help;  // as F1 lists it
};

// In the order they are registered: a click takes the first zone that holds it, so the
// pattern number (after ">") answers only x 135..154, and Alt+D shares "Loop L" unclickably.
constexpr ZoneRow kZones[] = {
    {576, 1, 639, 15, 0, 'Q', "back to main screen"},
    {40, 100, 103, 115, 0, '1', "make a track current"},
    {40, 180, 103, 195, 0, '2', "make a track current"},
    {40, 260, 103, 275, 0, '3', "make a track current"},
    {40, 340, 103, 355, 0, '4', "make a track current"},
    {456, 50, 519, 64, 1, kKeyLoaded, "redraw"},
    {456, 65, 519, 79, 1, kKeyFileCode, "the cell's sample"},
    {456, 80, 519, 94, 1, kKeyPicture, "the sample's picture"},
    {456, 95, 519, 109, 1, kKeyName, "the sample's name"},
    {456, 125, 519, 139, 1, kKeyVolume, "the sample's volume"},
    {456, 140, 519, 154, 1, kKeyLoopStart, "the loop start"},
    {456, 155, 519, 169, 1, kKeyLoopLength, "the loop length"},
    {456, 155, 519, 169, 1, kKeyLoopEnd, "the loop end"},
    {456, 205, 519, 219, 1, kKeyNote, "the note"},
    {456, 220, 519, 234, 1, kKeyOctave, "the octave"},
    {456, 235, 519, 249, 1, kKeyEffect, "the effect"},
    {456, 250, 519, 264, 1, kKeyParameter, "the effect parameter"},
    {456, 265, 519, 279, 1, kKeyFrequency, "the period"},
    {510, 290, 573, 304, 1, kKeyZoom, "zoom on or off"},
    {110, 87, 125, 103, 0, ',', "track 1 up a row"},  // track 1 "<"
    {110, 167, 125, 183, 0, 250, "tracks 2-4 up a row"},
    {110, 247, 125, 263, 0, 249, "tracks 2-4 up a row"},
    {110, 327, 125, 343, 0, 248, "tracks 2-4 up a row"},
    {110, 113, 125, 129, 0, '.', "track 1 down a row"},  // track 1 ">"
    {110, 193, 125, 209, 0, 247, "tracks 2-4 down a row"},
    {110, 273, 125, 289, 0, 246, "tracks 2-4 down a row"},
    {110, 353, 125, 369, 0, 245, "tracks 2-4 down a row"},
    {115, 27, 130, 43, 0, 'L', "the pattern before"},
    {155, 27, 170, 43, 0, ';', "the next pattern"},
    {135, 27, 165, 43, 0, '\'', "type a pattern number"},
    {21, 43, 56, 59, 1, kKeyInsert, "insert a pattern"},
    {63, 43, 98, 59, 1, kKeyDelete, "delete this pattern"},
    // Keys that scroll tracks 2 to 4 up and down from the keyboard.
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, '[', "track 2 up a row"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, ']', "track 2 down a row"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, '{', "track 3 up a row"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, '}', "track 3 down a row"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, '(', "track 4 up a row"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, ')', "track 4 down a row"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, keys::CtrlLetter('C'), "copy the pattern"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, keys::CtrlLetter('V'), "paste over it"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, kTab, "the pattern sheet"},
};

const char* const kSampleLabels[] = {"Loaded", "F Name", "P Name", "  Name",
                                     "  Size", "Volume", "Loop S", "Loop L"};
const char* const kInfoLabels[] = {" Note", "Octave", "Effect", "Param", " Freq"};

void ConfineToScreen() { MouseConfine(0, 0, gfx::kWidth - 1, gfx::kHeight - 1); }
void ConfineToZoomPanel() { MouseConfine(450, 290, 630, 476); }

bool InZoomPanel(uint16_t x, uint16_t y) { return x >= 450 && x <= 630 && y >= 310 && y <= 476; }

void DrawPanelFrame(int label_y, const char* label, int y1, int y2) {
  DrawButtonSmall(510, label_y, label);
  DrawFrame(450, y1, 630, y2, gfx::kLightGrey, gfx::kWhite, 3);
}

void DrawBlackInside(int y1, int y2) {
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(453, y1 + 3, 627, y2 - 3);
}

void DrawStaticLayout() {
  gfx::SetColour(gfx::kWhite);
  gfx::OutText(10, 30, "Edit Pattern");
  DrawPanelFrame(25, "Sample", 45, 175);
  DrawBlackInside(45, 175);
  for (int i = 0; i < 8; ++i) DrawButtonSmall(456, 50 + 15 * i, kSampleLabels[i]);
  DrawPanelFrame(180, " Info", 200, 285);
  DrawBlackInside(200, 285);
  for (int i = 0; i < 5; ++i) DrawButtonSmall(456, 205 + 15 * i, kInfoLabels[i]);
  DrawPanelFrame(290, " Zoom", 310, 476);
  for (int t = 1; t <= kTracks; ++t) {
    DrawButtonSmall(40, 80 * t + 20, "Track" + std::to_string(t));
  }
  for (int t = 1; t <= kTracks; ++t) {
    DrawBevelButton(110, 80 * t + 7, 15, 16, 3, 0, "<");
    DrawBevelButton(110, 80 * t + 33, 15, 16, 3, 0, ">");
  }
  DrawBevelButton(115, 27, 15, 16, 3, 0, "<");
  DrawBevelButton(155, 27, 15, 16, 3, 0, ">");
  DrawBevelButton(21, 43, 35, 16, 3, 0, "Ins");
  DrawBevelButton(63, 43, 35, 16, 3, 0, "Del");
}

void RegisterZones() {
  for (const ZoneRow& zone : kZones) {
    AddHotZone(g_editor.zones, zone.x1, zone.y1, zone.x2, zone.y2, zone.extended, zone.key, zone.help);
  }
  AddHistoryZones(g_editor.zones);
  AddPlayKeyZones(g_editor.zones);
}

// An undo or redo may have taken out the pattern shown, or changed anything at all. The
// editor goes to the cell it changed, so that the user sees what was undone.
void AfterHistoryKey() {
  PatternEditorState& s = g_editor;
  const HistoryPlace place = LastHistoryPlace();
  if (place.pattern >= 0) s.pattern_number = static_cast<uint8_t>(place.pattern);
  if (place.track >= 1) {
    s.current_track = static_cast<uint8_t>(place.track);
    RowOf(place.track) = static_cast<uint8_t>(place.row);
  }
  if (s.pattern_number >= g_song.pattern_count()) {
    s.pattern_number = static_cast<uint8_t>(g_song.pattern_count() - 1);
  }
  SelectPattern(s.pattern_number);
  SetAllRedraws();
}

void Enter() {
  StopPlayback();
  g_song.saved = false;  // a visit counts as a change, whatever the user does
  MouseHide();
  DrawTitleBar();
  MouseShow();
  SetBusyPointer();
  CalibrateDoubleClick(kDoubleClickHundredths);
  ResetEditorState();
  SelectPattern(0);
  gfx::SetColour(gfx::kWhite);
  MouseHide();
  DrawStaticLayout();
  SetArrowPointer();
  RegisterZones();
}

void DrawScreen() {
  DrawTitleBar();
  gfx::SetColour(gfx::kWhite);
  DrawStaticLayout();
  SetAllRedraws();
}

void Leave() {
  StopPlayback();
  FreeHotZones(g_editor.zones);
  CalibrateDoubleClick(kDoubleClickHundredths);
  ConfineToScreen();
  DrawTitleBar();
  MouseShow();
}

bool ZoomAllowed() {
  return MouseAvailable && AllocatedSlot(g_editor.current_sample) != nullptr;
}

void SwitchZoomMode() {
  PatternEditorState& s = g_editor;
  s.zoom_mode = !s.zoom_mode;
  if (s.zoom_mode) {
    ConfineToZoomPanel();
    DrawPressedButton(510, 290, 63, 15, 2, " Zoom");
    return;
  }
  ConfineToScreen();
  DrawSamplePanel(s.current_sample);
  DrawInfoPanel(s.pattern_number, RowOf(s.current_track), s.current_track);
  DrawButtonSmall(510, 290, " Zoom");
  DrawTrackStrips(kAllStrips);
}

void DrawWhatIsMarked() {
  PatternEditorState& s = g_editor;
  NoteCell& cell = CurrentCell();
  s.current_sample = cell.sample;
  if (s.redraw_panels) {
    if (!g_settings.notes_at_load) {
      char code = '?';
      NoteOfPeriod(cell.period, code, cell.octave);
      cell.note = static_cast<uint8_t>(code);
    }
    s.redraw_panels = false;
    DrawSamplePanel(s.current_sample);
    DrawInfoPanel(s.pattern_number, RowOf(s.current_track), s.current_track);
    DrawPatternNumberLine();
  }
  if (s.redraw_zoom) {
    s.redraw_zoom = false;
    DrawZoomPanel(s.pattern_number, RowOf(s.current_track), s.current_track);
  }
  if (s.strip_redraw != 0) DrawTrackStrips(s.strip_redraw);
}

// A click or held button that no zone holds: the zoom panel's gauges.
void HandleZoomClick() {
  PatternEditorState& s = g_editor;
  ZoomClick(s.event.x, s.event.y, s.event.button == 1);
  s.redraw_zoom = true;
  if (!s.zoom_mode) {
    s.redraw_panels = true;
    s.strip_redraw = kAllStrips;
  }
}

// A held scroll button is let go: the pointer is free again and the panels catch up with the
// cell the strips now show.
void EndScrollHold() {
  PatternEditorState& s = g_editor;
  if (!s.scroll_held) return;
  s.scroll_held = false;
  if (s.zoom_mode) {
    ConfineToZoomPanel();
  } else {
    ConfineToScreen();
  }
  s.redraw_panels = true;
  s.redraw_zoom = true;
}

bool IsScrollButton(uint8_t key) {
  return key == ',' || key == '.' || (key >= 245 && key <= 250);
}

// The scroll buttons and the pattern arrows repeat while held; a bar of the zoom panel follows
// the pointer; everything else acts once per press, the labels' right-button steps too.
HeldButton HeldKind(uint8_t key, const EventInfo& event) {
  if (key == kNoKey) {
    return InZoomPanel(event.x, event.y) ? HeldButton::kFollow : HeldButton::kOnce;
  }
  if (event.extended) return HeldButton::kOnce;
  return IsScrollButton(key) || key == 'L' || key == ';' ? HeldButton::kRepeat
                                                          : HeldButton::kOnce;
}

// F5 to F8 and the mute keys; false for every other key.
bool HandlePlayKey(uint8_t key) {
  switch (key) {
    case kKeyPlaySong: PlaySong(0); return true;
    case kKeyPlayPattern: PlayPattern(g_editor.pattern_number); return true;
    case kKeyPlaySample: {
      const NoteCell& cell = CurrentCell();
      PlaySample(cell.sample, cell.period);
      return true;
    }
    case kKeyStop: StopKey(); return true;
    default: return HandleMuteKey(key);
  }
}

// Ctrl+C and Ctrl+V: the whole shown pattern to and from the clipboard the pattern sheet uses.
bool HandleClipboardKey(uint8_t key) {
  BlockResult result;
  if (key == keys::CtrlLetter('C')) {
    result = CopyBlock(g_editor.pattern_number, PatternBlock());
  } else if (key == keys::CtrlLetter('V')) {
    result = PasteClipboard(g_editor.pattern_number, 0, 1);
    SetAllRedraws();
  } else {
    return false;
  }
  if (!result.message.empty()) ShowNote(result.message);
  return true;
}

void HandleEvent(uint8_t key) {
  PatternEditorState& s = g_editor;
  const EventInfo& event = s.event;
  if (!event.held) EndScrollHold();
  if (event.extended && !event.held && HandlePlayKey(key)) return;
  // Switching off is always allowed, so a cell that lost its sample cannot trap the pointer.
  if (event.extended && key == kKeyZoom && (s.zoom_mode || ZoomAllowed())) {
    SwitchZoomMode();
    return;
  }
  if (key == kNoKey) {
    if (event.button != 3) HandleZoomClick();
    return;
  }
  if (event.extended && key == kKeyLoopLength && event.button == 1) key = kKeyLoopEnd;
  if (event.extended) {
    HandleCommandKey(key);
  } else if (!HandleClipboardKey(key)) {
    HandleNavigationKey(key);
  }
}

void RunOnePass() {
  PatternEditorState& s = g_editor;
  DrawWhatIsMarked();
  MouseShow();
  SetArrowPointer();
  const uint8_t key = PollEvent(s.zones, s.event);
  MouseHide();
  PlaceHistoryLine(kFootOfScreen);
  if (ActNow(s.event, HeldKind(key, s.event))) {
    BeginAction(s.event.held);
    if (HandleHistoryKey(key, s.event)) {
      AfterHistoryKey();
    } else {
      HandleEvent(key);
    }
    EndAction();
  }
  if (s.scroll_held && !MouseButtonDown()) EndScrollHold();
}

}  // namespace

void ResetEditorState() {
  FreeHotZones(g_editor.zones);
  g_editor = PatternEditorState{};
}

void SetAllRedraws() {
  g_editor.redraw_panels = true;
  g_editor.redraw_zoom = true;
  g_editor.strip_redraw = kAllStrips;
}

uint8_t& RowOf(int track) { return g_editor.track_rows[track - 1]; }

NoteCell& CellAt(int pattern, int row, int track) {
  SelectPattern(pattern);
  return CurrentPattern()->cells[row][track - 1];
}

NoteCell& CurrentCell() {
  const PatternEditorState& s = g_editor;
  return CellAt(s.pattern_number, s.track_rows[s.current_track - 1], s.current_track);
}

SampleSlot* SlotOf(int sample) {
  if (sample < 1 || sample > kSlots) return nullptr;
  return &g_song.samples[sample];
}

SampleSlot* AllocatedSlot(int sample) {
  SampleSlot* slot = SlotOf(sample);
  return slot != nullptr && slot->allocated ? slot : nullptr;
}

void DrawPatternNumberLine() {
  const int number = g_editor.pattern_number;
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(135, 31, 149, 38);
  gfx::Bar(180, 31, 220, 38);
  gfx::SetColour(gfx::kWhite);
  gfx::OutText(number < 10 ? 139 : 135, 31, std::to_string(number));
  gfx::OutText(180, 31, "(" + std::to_string(g_song.pattern_count() - 1) + ")");
}

void RunPatternEditor() {
  if (g_song.pattern_count() == 0) return;  // a song in memory always has a pattern
  Enter();
  while (!g_editor.quit) RunOnePass();
  Leave();
}

void PatternEditor() { RunPatternEditor(); }

void OpenPatternSheet() {
  PatternEditorState& s = g_editor;
  if (s.zoom_mode) SwitchZoomMode();  // the pointer may not stay held in the zoom panel
  MouseShow();  // the sheet shows the pointer while it waits, as a screen entered from the main one
  const SheetPlace left = RunPatternSheet({s.pattern_number, RowOf(s.current_track), s.current_track});
  MouseHide();
  s.pattern_number = static_cast<uint8_t>(left.pattern);
  s.current_track = static_cast<uint8_t>(left.track);
  RowOf(left.track) = static_cast<uint8_t>(left.row);
  SelectPattern(s.pattern_number);
  DrawScreen();
}
