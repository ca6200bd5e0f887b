// The sample editor's screen loop: drawing the wave, the loop and the numbers, and wiring keys
// and the mouse to the view, the selection and the operations. Each operation becomes the
// slot's new sample file through SampleFiles, one step in the song's history.
#include "sample_editor/sample_editor.h"

#include <algorithm>
#include <cstdio>

#include "history/history.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "playback/playback.h"
#include "sample_editor/wave_edits.h"
#include "song/periods.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/repeat.h"
#include "ui/widgets.h"

namespace {

// The wave's box, one column per pixel, and the scroll bar under it.
constexpr int kWaveLeft = 10;
constexpr int kWaveRight = 629;
// Both edge pixels count, so the box holds 629 - 10 + 1 = 620 columns. Every conversion between
// bytes and pixels goes through this number.
constexpr int kColumns = kWaveRight - kWaveLeft + 1;
constexpr int kWaveTop = 30;
constexpr int kWaveBottom = 285;
constexpr int kBarTop = 292;
constexpr int kBarBottom = 302;
constexpr int kNumbersTop = 312;

// These codes stand in for a key when the mouse acts on an area. HandleKey tests them before it
// looks at extended keys and characters.
constexpr uint8_t kWaveZone = 200;
constexpr uint8_t kBarZone = 201;
constexpr uint8_t kQuit = 'Q';

std::vector<int8_t> clipboard;  // for the run, across visits and slots

enum class Drag { kNone, kSelect, kLoopStart, kLoopEnd, kBar };

// All positions here are byte offsets into wave, the editor's working copy of the slot's sample.
// ClampView brings the view, the cursor and the selection back into range, so call it after
// anything that moves the view or changes the wave's size.
struct EditorState {
  int slot = 1;
  const SampleFiles* files = nullptr;
  wave::Wave wave;
  int32_t cursor = 0;
  // The end of the selection that stays put while the cursor moves the other one.
  int32_t anchor = 0;
  // Half open: begin is in it, end is not. An empty one stands for the whole sample.
  wave::Range selection;
  int32_t view_start = 0;
  int32_t view_bytes = 1;  // bytes across the box
  Drag drag = Drag::kNone;
  // Asks for the title bar and the key list as well, on a cleared screen, as after a message box;
  // redraw alone repaints the wave, the scroll bar and the numbers.
  bool redraw_all = true;
  bool redraw = true;
  bool quit = false;
  HotZoneList zones;
};

// --- the sample and the view ---

bool ReadWave(EditorState& s) {
  // False when the slot holds no sample or its bytes cannot be read. The slot keeps its loop in
  // words and the wave in bytes, hence the doubling: words 100 to 500 become bytes 200 to 1000.
  // The limit is the size rounded down to even, so a loop that runs past a sample of 1001 bytes
  // ends at 1000.
  const SampleSlot& slot = g_song.samples[s.slot];
  if (!slot.allocated || slot.length < 1) return false;
  if (!s.files->read(s.slot, s.wave.bytes)) return false;
  const int32_t limit = s.wave.Size() & ~1;
  s.wave.loop_start = std::min(2 * slot.loop_start, limit);
  s.wave.loop_end = std::min(2 * slot.loop_end, limit);
  if (!s.wave.Looped()) wave::ClearLoop(s.wave);
  return true;
}

// The width is settled first, because the range allowed for view_start depends on it. In a sample
// of 1000 bytes a view of 4 bytes is widened to 16, and its start can then be at most 984. A
// sample shorter than 16 bytes is shown whole. Counting an empty wave as one byte keeps the lower
// bound of each clamp from passing the upper one.
void ClampView(EditorState& s) {
  const int32_t size = std::max(s.wave.Size(), 1);
  s.view_bytes = std::clamp(s.view_bytes, std::min(size, 16), size);
  s.view_start = std::clamp(s.view_start, 0, size - s.view_bytes);
  s.cursor = std::clamp(s.cursor, 0, s.wave.Size());
  s.selection.begin = std::clamp(s.selection.begin, 0, s.wave.Size());
  s.selection.end = std::clamp(s.selection.end, 0, s.wave.Size());
}

// Rounds down: with 6200 bytes shown from 1000, column 31 is byte 1000 + 310 = 1310. The product
// is taken in 64 bits because 620 times a view of a few million bytes overflows 32.
int32_t ByteAtColumn(const EditorState& s, int column) {
  return s.view_start + static_cast<int32_t>(int64_t{column} * s.view_bytes / kColumns);
}

// The result may equal the size, one past the last byte, so that a selection or a loop can reach
// the sample's end. It is a position, not an index that can be read without a check.
int32_t ByteAtX(const EditorState& s, int x) {
  return std::clamp(ByteAtColumn(s, x - kWaveLeft), 0, s.wave.Size());
}

// The x of a byte position, or -1 outside the view.
int XOfByte(const EditorState& s, int32_t position) {
  // The position just after the last byte shown counts as visible, so a loop end at the sample's
  // end still gets its marker. It works out as column 620 and is held to 619, the last one.
  if (position < s.view_start || position > s.view_start + s.view_bytes) return -1;
  const int64_t column = int64_t{position - s.view_start} * kColumns / s.view_bytes;
  return kWaveLeft + static_cast<int>(std::min<int64_t>(column, kColumns - 1));
}

// Zooms by the factor (2: in, 0.5: out) keeping the byte under x where it is.
void Zoom(EditorState& s, double factor, int x) {
  // With 1000 bytes shown from 0 and x at column 310, byte 500 is pinned. Zooming in leaves 500
  // bytes, of which 250 lie left of that column, so the view starts at 250. The first clamp must
  // come before the start is worked out, since it may change the width; the second keeps the view
  // inside the sample, and near the ends the pinned byte may shift.
  const int32_t pinned = ByteAtX(s, x);
  s.view_bytes = static_cast<int32_t>(s.view_bytes / factor);
  ClampView(s);
  s.view_start = pinned - static_cast<int32_t>(int64_t{x - kWaveLeft} * s.view_bytes / kColumns);
  ClampView(s);
  s.redraw = true;
}

// Around the pointer when it is over the wave, else around the cursor.
int ZoomX(const EditorState& s, const EventInfo& info) {
  if (info.x >= kWaveLeft && info.x <= kWaveRight && info.y >= kWaveTop && info.y <= kWaveBottom) {
    return info.x;
  }
  const int x = XOfByte(s, s.cursor);
  // A cursor outside the view has no x, so the middle of the box is used.
  return x < 0 ? (kWaveLeft + kWaveRight) / 2 : x;
}

// The wheel turns where the pointer is, which a key event does not carry.
int WheelZoomX(const EditorState& s) {
  uint16_t x = 0, y = 0;
  uint8_t buttons = 0;
  input::MouseState(x, y, buttons);
  EventInfo at;
  at.x = x;
  at.y = y;
  return ZoomX(s, at);
}

// Moves by an eighth of the view, 500 bytes when 4000 are shown, and by at least one byte so that
// a narrow view still moves.
void Scroll(EditorState& s, int direction) {
  s.view_start += direction * std::max(s.view_bytes / 8, 1);
  ClampView(s);
  s.redraw = true;
}

// --- drawing ---

int YOfValue(int value) {
  // Multiplying before dividing keeps the precision. The middle is row 157, so 127 lands on row 31
  // and -128 on row 284, both inside the box of 30 to 285.
  const int middle = (kWaveTop + kWaveBottom) / 2;
  return middle - value * (kWaveBottom - kWaveTop) / 2 / 128;
}

bool InRange(int32_t position, wave::Range range) {
  return position >= range.begin && position < range.end;
}

// Each column is one vertical line from the highest to the lowest of its bytes, so a short peak
// still shows when hundreds of bytes share a pixel.
void DrawColumns(const EditorState& s) {
  const std::vector<int8_t>& bytes = s.wave.bytes;
  const wave::Range loop{s.wave.loop_start, s.wave.loop_end};
  for (int column = 0; column < kColumns; ++column) {
    const int32_t first = ByteAtColumn(s, column);
    // Zoomed in past one byte per column, neighbouring columns start at the same byte; the + 1
    // gives each of them at least that byte to draw.
    const int32_t last = std::max(first + 1, ByteAtColumn(s, column + 1));
    if (first >= s.wave.Size()) break;
    const int x = kWaveLeft + column;
    // The column's first byte decides the background. The selection is tested last, so it covers
    // the loop's colour where they overlap.
    uint8_t back = gfx::kBlack;
    if (s.wave.Looped() && InRange(first, loop)) back = gfx::kBlue;
    if (InRange(first, s.selection)) back = gfx::kDarkGrey;
    if (back != gfx::kBlack) {
      gfx::SetColour(back);
      gfx::Line(x, kWaveTop, x, kWaveBottom);
    }
    // From the byte before the column, so that the line runs on from the column before.
    const int32_t from = std::max(first - 1, 0);
    // Each starts at the far end of the other's range, so the first byte read replaces both.
    int lowest = 127;
    int highest = -128;
    for (int32_t k = from; k < std::min(last, s.wave.Size()); ++k) {
      lowest = std::min<int>(lowest, bytes[k]);
      highest = std::max<int>(highest, bytes[k]);
    }
    gfx::SetColour(gfx::kLightGreen);
    gfx::Line(x, YOfValue(highest), x, YOfValue(lowest));
  }
}

void DrawMarker(const EditorState& s, int32_t position, uint8_t colour, const char* label) {
  const int x = XOfByte(s, position);
  if (x < 0) return;
  gfx::SetColour(colour);
  gfx::Line(x, kWaveTop, x, kWaveBottom);
  gfx::OutText(std::min(x + 2, kWaveRight - 8), kWaveTop + 2, label);
}

// The order matters: the columns paint backgrounds over the full height, so the zero line and the
// markers must follow them. The cursor comes after the loop markers and stays visible when it
// stands on one.
void DrawWave(const EditorState& s) {
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(kWaveLeft, kWaveTop, kWaveRight, kWaveBottom);
  DrawColumns(s);
  gfx::SetColour(gfx::kDarkGrey);
  gfx::Line(kWaveLeft, YOfValue(0), kWaveRight, YOfValue(0));
  if (s.wave.Looped()) {
    DrawMarker(s, s.wave.loop_start, gfx::kYellow, "S");
    DrawMarker(s, s.wave.loop_end, gfx::kYellow, "E");
  }
  DrawMarker(s, s.cursor, gfx::kWhite, "");
  gfx::SetColour(gfx::kLightGrey);
  gfx::Rectangle(kWaveLeft - 1, kWaveTop - 1, kWaveRight + 1, kWaveBottom + 1);
}

// In a sample of 62000 bytes, 6200 shown from 31000 give a thumb 62 pixels wide starting at x 320.
// It is never narrower than 4 pixels before the cut at the right edge, so it can be seen at deep
// zoom.
void DrawScrollBar(const EditorState& s) {
  gfx::SetFillColour(gfx::kDarkGrey);
  gfx::Bar(kWaveLeft, kBarTop, kWaveRight, kBarBottom);
  const int64_t size = std::max(s.wave.Size(), 1);
  const int left = kWaveLeft + static_cast<int>(s.view_start * kColumns / size);
  const int width = std::max(4, static_cast<int>(int64_t{s.view_bytes} * kColumns / size));
  gfx::SetFillColour(gfx::kLightGrey);
  gfx::Bar(left, kBarTop + 1, std::min(left + width - 1, kWaveRight), kBarBottom - 1);
}

std::string BytesAndWords(int32_t bytes) {
  return std::to_string(bytes) + " bytes (" + std::to_string(bytes / 2) + " words)";
}

// Both branches of each choice add exactly one line, so there are five every time and the cleared
// strip always covers what the last draw left. A further line has to stay above the key list at
// 392.
void DrawNumbers(const EditorState& s) {
  const SampleSlot& slot = g_song.samples[s.slot];
  std::vector<std::string> lines;
  lines.push_back("Sample " + std::to_string(s.slot) + ": " + slot.name.str());
  lines.push_back("Length " + BytesAndWords(s.wave.Size()));
  if (s.wave.Looped()) {
    lines.push_back("Loop start " + BytesAndWords(s.wave.loop_start) + ", length " +
                    BytesAndWords(s.wave.loop_end - s.wave.loop_start));
  } else {
    lines.push_back("No loop");
  }
  if (s.selection.Empty()) {
    lines.push_back("No selection (the whole sample)   Cursor " + std::to_string(s.cursor));
  } else {
    lines.push_back("Selection " + std::to_string(s.selection.begin) + " - " +
                    std::to_string(s.selection.end) + " (" +
                    std::to_string(s.selection.Length()) + " bytes)   Cursor " +
                    std::to_string(s.cursor));
  }
  lines.push_back("Shown " + std::to_string(s.view_start) + " - " +
                  std::to_string(s.view_start + s.view_bytes));
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(0, kNumbersTop, 639, kNumbersTop + 12 * static_cast<int>(lines.size()));
  gfx::SetColour(gfx::kWhite);
  for (size_t k = 0; k < lines.size(); ++k) {
    gfx::OutText(10, kNumbersTop + 12 * static_cast<int>(k), lines[k]);
  }
}

void DrawKeys() {
  constexpr const char* kLines[] = {
      "Drag: select  Shift+Left/Right: extend  Ctrl+A: all  +/-: zoom  0: whole",
      "Left/Right: scroll  L: loop the selection  K: no loop  F7/Shift+F7: play",
      "Ctrl+X/C/V: cut/copy/paste  Del: silence  C: crop  R: reverse  N: normalise",
      "I/O: fade in/out  U/D: 1 dB up/down  H: halve rate  2: double rate  Esc: back",
  };
  gfx::SetColour(gfx::kLightGrey);
  for (int k = 0; k < 4; ++k) gfx::OutText(10, 392 + 12 * k, kLines[k]);
}

// The full repaint clears the screen, so it must also set redraw; otherwise the wave would stay
// blank until the next change.
void Draw(EditorState& s) {
  if (s.redraw_all) {
    gfx::ClearScreen();
    DrawTitleBar();
    DrawKeys();
    PlaceHistoryLine(kFootOfScreen);
    DrawHistoryLine();
    s.redraw_all = false;
    s.redraw = true;
  }
  if (!s.redraw) return;
  DrawWave(s);
  DrawScrollBar(s);
  DrawNumbers(s);
  s.redraw = false;
}

// --- changing the slot ---

void WriteLoop(SampleSlot& slot, const wave::Wave& w) {
  // Back from bytes to words: 200 to 1000 is stored as 100 to 500. An unlooped wave rewrites the
  // slot only when the slot still holds a loop longer than one word, so other ways of writing "no
  // loop" are left as they were.
  if (w.Looped()) {
    slot.loop_start = w.loop_start / 2;
    slot.loop_end = w.loop_end / 2;
  } else if (slot.loop_end - slot.loop_start > 1) {
    slot.loop_start = 0;
    slot.loop_end = 1;  // a module's "no loop": one word
  }
}

// Makes the edited wave the slot's: new bytes go into a new sample file of the editor's.
void Commit(EditorState& s, const wave::Wave& edited, const std::string& what) {
  // Edits reach the slot only through here. A change of the loop alone leaves the bytes equal and
  // writes no file. When the write fails, the function returns before the slot, the saved flag or
  // the working copy is touched. The length is stored in bytes, unlike the loop.
  SampleSlot& slot = g_song.samples[s.slot];
  if (edited.bytes != s.wave.bytes) {
    std::string path;
    if (!s.files->write_new(slot.name.str(), edited.bytes, path)) {
      MessageKey(100, 200, "WARNING.  Cannot write " + path + ".  Sample Not Changed.");
      s.redraw_all = true;
      return;
    }
    s.files->replace(s.slot, path);
    slot.length = edited.Size();
  }
  WriteLoop(slot, edited);
  g_song.saved = false;
  NameAction(what + " in sample " + std::to_string(s.slot));
  // The working copy must match the slot again, because the next Commit compares against it to
  // decide whether a new file is needed.
  s.wave = edited;
  ClampView(s);
  s.redraw = true;
}

void Refuse(EditorState& s, const std::string& reason) {
  MessageKey(100, 200, reason);
  s.redraw_all = true;
}

using Operation = std::function<std::string(wave::Wave&)>;

// The operation works on a copy and returns the reason it refuses, or an empty string when it
// succeeded. After a refusal the copy is dropped and the sample stays as it was.
void Apply(EditorState& s, const std::string& what, const Operation& operation) {
  wave::Wave edited = s.wave;
  if (const std::string refusal = operation(edited); !refusal.empty()) {
    Refuse(s, refusal);
    return;
  }
  Commit(s, edited, what);
}

// Operations that leave the selection on what they changed keep it; the others end it.
void ApplyAndDeselect(EditorState& s, const std::string& what, const Operation& operation) {
  // Only a changed size drops the selection, as its offsets no longer mean the same bytes. After a
  // refusal or a failed write the size is the same, and the selection survives for another try.
  const size_t before = s.wave.bytes.size();
  Apply(s, what, operation);
  if (s.wave.bytes.size() != before) s.selection = {};
  ClampView(s);
}

// --- keys ---

void SetCursor(EditorState& s, int32_t position) {
  s.cursor = std::clamp(position, 0, s.wave.Size());
  s.redraw = true;
}

void Extend(EditorState& s, int direction) {
  // A new selection is anchored at the cursor; later steps leave the anchor alone, so going back
  // shrinks it. With 6200 bytes shown a step is 10: from 100, two steps right select 100 to 120,
  // and one left makes that 100 to 110.
  if (s.selection.Empty()) s.anchor = s.cursor;
  const int32_t step = std::max(s.view_bytes / kColumns, 1);
  SetCursor(s, s.cursor + direction * step);
  // The cursor may stand on either side of the anchor, so the two are sorted to keep begin at or
  // below end.
  s.selection = {std::min(s.anchor, s.cursor), std::max(s.anchor, s.cursor)};
}

void PlaySelection(const EditorState& s) {
  // Plays from the working copy, not from the sample file. The signed bytes keep their bit
  // patterns when copied as unsigned ones, and the note is the one F7 uses here, so both keys
  // sound at the same pitch.
  const wave::Range range = wave::Target(s.wave, s.selection);
  std::vector<uint8_t> bytes(s.wave.bytes.begin() + range.begin, s.wave.bytes.begin() + range.end);
  const SampleSlot& slot = g_song.samples[s.slot];
  PlaySampleBytes(bytes, slot.volume, slot.finetune, PeriodOfNote('C', 3));
}

bool HandleExtended(EditorState& s, uint8_t key) {
  switch (key) {
    case kKeyPlaySample: PlaySample(s.slot, PeriodOfNote('C', 3)); return true;
    // The shifted function keys have consecutive codes, so six past Shift+F1 is Shift+F7.
    case keys::kShiftF1 + 6: PlaySelection(s); return true;
    case kKeyStop: StopKey(); return true;
    case keys::kWheelUp: Zoom(s, 2.0, WheelZoomX(s)); return true;
    case keys::kWheelDown: Zoom(s, 0.5, WheelZoomX(s)); return true;
    case keys::kLeft: Scroll(s, -1); return true;
    case keys::kRight: Scroll(s, 1); return true;
    case keys::kShiftLeft: Extend(s, -1); return true;
    case keys::kShiftRight: Extend(s, 1); return true;
    case keys::kDelete:
      Apply(s, "silence", [&](wave::Wave& w) { return wave::Silence(w, s.selection); });
      return true;
    default: return HandleMuteKey(key);
  }
}

void HandleOperationKey(EditorState& s, uint8_t key) {
  // The lambdas refer to this copy and run before Apply returns, so they see the selection as it
  // was when the key came.
  const wave::Range sel = s.selection;
  switch (key) {
    case keys::CtrlLetter('X'):
      ApplyAndDeselect(s, "cut", [&](wave::Wave& w) { return wave::Cut(w, sel, clipboard); });
      break;
    case keys::CtrlLetter('C'):
      // Copying changes nothing in the song, so it bypasses Apply and leaves no step in the
      // history.
      wave::Copy(s.wave, sel, clipboard);
      ShowNote("copied " + std::to_string(clipboard.size()) + " bytes");
      break;
    case keys::CtrlLetter('V'):
      ApplyAndDeselect(s, "paste",
                       [&](wave::Wave& w) { return wave::Paste(w, s.cursor, clipboard); });
      break;
    case 'C': ApplyAndDeselect(s, "crop", [&](wave::Wave& w) { return wave::Crop(w, sel); }); break;
    case 'R': Apply(s, "reverse", [&](wave::Wave& w) { return wave::Reverse(w, sel); }); break;
    case 'N': Apply(s, "normalise", [&](wave::Wave& w) { return wave::Normalise(w, sel); }); break;
    case 'I': Apply(s, "fade in", [&](wave::Wave& w) { return wave::FadeIn(w, sel); }); break;
    case 'O': Apply(s, "fade out", [&](wave::Wave& w) { return wave::FadeOut(w, sel); }); break;
    case 'U':
      Apply(s, "1 dB up", [&](wave::Wave& w) { return wave::Volume(w, sel, wave::Step::kUp); });
      break;
    case 'D':
      Apply(s, "1 dB down", [&](wave::Wave& w) { return wave::Volume(w, sel, wave::Step::kDown); });
      break;
    case 'H':
      ApplyAndDeselect(s, "halve rate", [&](wave::Wave& w) { return wave::HalveRate(w, sel); });
      break;
    case '2':
      ApplyAndDeselect(s, "double rate", [&](wave::Wave& w) { return wave::DoubleRate(w, sel); });
      break;
    case 'L': Apply(s, "loop", [&](wave::Wave& w) { return wave::LoopSelection(w, sel); }); break;
    case 'K':
      // Without a loop there is nothing to clear, and skipping Apply avoids marking the song as
      // changed.
      if (s.wave.Looped()) {
        Apply(s, "no loop", [](wave::Wave& w) { wave::ClearLoop(w); return std::string(); });
      }
      break;
    default: break;
  }
}

// --- the mouse ---

void PressWave(EditorState& s, int x) {
  const int32_t position = ByteAtX(s, x);
  // A press within 2 pixels of a loop marker grabs it; the start is tested first and wins when
  // both are that near. A marker out of view has x -1, and the box begins at 10, so it can't be
  // grabbed by mistake.
  if (s.wave.Looped() && std::abs(x - XOfByte(s, s.wave.loop_start)) <= 2) {
    s.drag = Drag::kLoopStart;
  } else if (s.wave.Looped() && std::abs(x - XOfByte(s, s.wave.loop_end)) <= 2) {
    s.drag = Drag::kLoopEnd;
  } else {
    s.drag = Drag::kSelect;
    s.anchor = position;
    s.selection = {};
    SetCursor(s, position);
  }
}

void DragLoopMarker(EditorState& s, int32_t position) {
  // Loop ends stay on even bytes, so halving them into words loses nothing, and at least 4 bytes
  // apart. In a loop of 100 to 200, a start dragged to 199 becomes 198 and is then held at 196.
  wave::Wave edited = s.wave;
  const int32_t even = std::min(position & ~1, s.wave.Size() & ~1);
  if (s.drag == Drag::kLoopStart) edited.loop_start = std::min(even, edited.loop_end - 4);
  if (s.drag == Drag::kLoopEnd) edited.loop_end = std::max(even, edited.loop_start + 4);
  // While the button is held this runs again and again; committing only a real move keeps a still
  // pointer from changing the song.
  if (edited.loop_start != s.wave.loop_start || edited.loop_end != s.wave.loop_end) {
    Commit(s, edited, "loop");
  }
}

// PressWave chose what is being dragged, and that choice holds until the next press, even if the
// pointer crosses a marker on the way.
void HoldWave(EditorState& s, int x) {
  const int32_t position = ByteAtX(s, x);
  if (s.drag == Drag::kSelect) {
    SetCursor(s, position);
    s.selection = {std::min(s.anchor, position), std::max(s.anchor, position)};
  } else if (s.drag == Drag::kLoopStart || s.drag == Drag::kLoopEnd) {
    DragLoopMarker(s, position);
  }
}

// Centres the view on the place pointed at. In a sample of 62000 bytes with 6200 shown, x 320 is
// byte 31000 and the view starts at 27900.
void HandleBar(EditorState& s, int x) {
  const int64_t size = std::max(s.wave.Size(), 1);
  s.view_start = static_cast<int32_t>((x - kWaveLeft) * size / kColumns) - s.view_bytes / 2;
  ClampView(s);
  s.redraw = true;
}

void HandleKey(EditorState& s, uint8_t key, const EventInfo& info) {
  // Undo and redo can change the slot behind the working copy, so it is read again. If the slot
  // then has no sample left to show, the editor closes.
  if (HandleHistoryKey(key, info)) {
    if (!ReadWave(s)) s.quit = true;
    ClampView(s);
    s.redraw = true;
    return;
  }
  if (key == kWaveZone) {
    if (info.held) HoldWave(s, info.x); else PressWave(s, info.x);
    return;
  }
  if (key == kBarZone) return HandleBar(s, info.x);
  if (info.extended) {
    HandleExtended(s, key);
    return;
  }
  switch (key) {
    case kEsc:
    case kQuit: s.quit = true; return;
    case '+': Zoom(s, 2.0, ZoomX(s, info)); return;
    case '-': Zoom(s, 0.5, ZoomX(s, info)); return;
    case '0':
      s.view_start = 0;
      s.view_bytes = s.wave.Size();
      ClampView(s);
      s.redraw = true;
      return;
    case keys::CtrlLetter('A'):
      s.selection = {0, s.wave.Size()};
      s.redraw = true;
      return;
    default: HandleOperationKey(s, key); return;
  }
}

// The keys without an area, with what they do for the F1 list.
struct KeyEntry {
  uint8_t extended;
  uint8_t key;
  const char* help;
};
// The characters and codes must match the cases in HandleKey, HandleExtended and
// HandleOperationKey. The exception is '=', which SampleEditor turns into '+' beforehand.
constexpr KeyEntry kKeyTable[] = {
    {0, kEsc, "back"},
    {0, '+', "zoom in"},
    {0, '-', "zoom out"},
    {0, '0', "the whole sample"},
    {0, '=', "zoom in"},
    {1, keys::kWheelUp, "zoom in at pointer"},
    {1, keys::kWheelDown, "zoom out at pointer"},
    {1, keys::kLeft, "scroll left"},
    {1, keys::kRight, "scroll right"},
    {1, keys::kShiftLeft, "extend selection"},
    {1, keys::kShiftRight, "extend selection"},
    {0, keys::CtrlLetter('A'), "select all"},
    {0, 'L', "loop the selection"},
    {0, 'K', "no loop"},
    {1, keys::kShiftF1 + 6, "play the selection"},
    {0, keys::CtrlLetter('X'), "cut"},
    {0, keys::CtrlLetter('C'), "copy"},
    {0, keys::CtrlLetter('V'), "paste at the cursor"},
    {1, keys::kDelete, "silence"},
    {0, 'C', "crop to the selection"},
    {0, 'R', "reverse"},
    {0, 'N', "normalise"},
    {0, 'I', "fade in"},
    {0, 'O', "fade out"},
    {0, 'U', "1 dB up"},
    {0, 'D', "1 dB down"},
    {0, 'H', "halve the rate"},
    {0, '2', "double the rate"},
};

// Adds to the list without emptying it, so each call needs its own FreeHotZones before the next.
void RegisterZones(EditorState& s) {
  HotZoneList& zones = s.zones;
  AddHotZone(zones, 577, 1, 635, 15, 0, kQuit, "back");
  AddHotZone(zones, kWaveLeft, kWaveTop, kWaveRight, kWaveBottom, 0, kWaveZone,
             "select, move loop");
  AddHotZone(zones, kWaveLeft, kBarTop, kWaveRight, kBarBottom, 0, kBarZone, "scroll");
  for (const KeyEntry& entry : kKeyTable) {
    AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, entry.extended, entry.key,
               entry.help);
  }
  AddHistoryZones(zones);
  AddPlayKeyZones(zones);
}

// Dragging needs a stream of events while the button is down; for anything else a held button must
// act once, or a single press could cut or fade repeatedly.
HeldButton HeldKind(uint8_t key) {
  return key == kWaveZone || key == kBarZone ? HeldButton::kFollow : HeldButton::kOnce;
}

}  // namespace

// Returns at once, without drawing or stopping playback, when the slot has no readable sample.
// Only a pointer to files is kept, so it must live until the editor closes.
void SampleEditor(int slot, const SampleFiles& files) {
  EditorState s;
  s.slot = slot;
  s.files = &files;
  if (!ReadWave(s)) return;
  s.view_bytes = s.wave.Size();
  ClampView(s);
  StopPlayback();
  EventInfo info;
  while (!s.quit) {
    Draw(s);
    RegisterZones(s);
    MouseShow();
    uint8_t key = WaitEvent(s.zones, info);
    if (key == '=') key = '+';  // + without Shift on a US keyboard
    FlushKeyboard();
    // Even when the event is not acted on, the zones have to be freed, since the next pass
    // registers them all again.
    if (!ActNow(info, HeldKind(key))) {
      MouseHide();
      FreeHotZones(s.zones);
      continue;
    }
    MouseHide();
    PlaceHistoryLine(kFootOfScreen);
    // Everything HandleKey changes falls between BeginAction and EndAction, and Commit names the
    // action in that span.
    BeginAction(info.held);
    HandleKey(s, key, info);
    EndAction();
    FreeHotZones(s.zones);
  }
  StopPlayback();
}
