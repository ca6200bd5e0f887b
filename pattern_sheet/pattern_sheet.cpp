// The pattern sheet's loop: entry and exit, the key table that binds every key to its action
// in the fields it applies in, the cursor's moves, and following the play position.
#include "pattern_sheet/pattern_sheet.h"

#include <algorithm>

#include "history/history.h"
#include "pattern_sheet/sheet_state.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "playback/playback.h"
#include "song/periods.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/repeat.h"

// The state the key actions, the drawing and the loop share. Actions return nothing: they change
// the cursor, the song or the message here, and the next pass draws the result. Edit step and
// recording are not reset by Enter, so they last from one visit to the next.
SheetState g_sheet;

namespace {

constexpr uint8_t kQuitClick = 251;  // the title bar's " Quit", a click only: typed, Q is a note
constexpr uint8_t kBackspace = 8;
constexpr int kPageRows = 16;

// Which field a key applies in.
enum class Where : uint8_t { kAny, kNote, kHex };

// One key in one kind of field. Dispatch matches extended, key and where together, so the same key
// may appear twice, as '2' does for the piano and for hex digits. The action is handed the key,
// which lets one function serve several entries.
struct SheetKey {
  uint8_t extended;
  uint8_t key;
  Where where;
  void (*action)(uint8_t key);
  const char* help;  // as F1 lists it
};

SheetCursor& Cursor() { return g_sheet.cursor; }

// Selects the cursor's pattern on every access, because cursor moves change only the number in
// g_sheet and not the song's current pattern.
Pattern& ShownPattern() {
  SelectPattern(Cursor().pattern);
  return *CurrentPattern();
}

// Tracks count from 1, the columns of cells from 0.
NoteCell& CursorCell() { return ShownPattern().cells[Cursor().row][Cursor().track - 1]; }

// --- moving ---

// Every move of the cursor starts a field afresh, and a cursor key stops following the song
// and ends the marking of a block.
void Moved() {
  EndMarking();
  Cursor().digit = 0;
  Cursor().first_digit = -1;
  g_sheet.following = false;
}

// Wraps at both ends: row -1 becomes 63 and row 64 becomes 0. Adding kRows before the second
// remainder is needed because % keeps the sign of a negative row.
void GoToRow(int row) { Cursor().row = (row % kRows + kRows) % kRows; }

// The advance after an entry. Unlike Moved() it keeps the marking and the following as they are.
// From row 62 with a step of 4 it goes to row 2; with a step of 0 it stays, but the digits still
// start afresh.
void StepDown() {
  GoToRow(Cursor().row + g_sheet.edit_step);
  Cursor().digit = 0;
  Cursor().first_digit = -1;
}

void RowUp(uint8_t) { Moved(); GoToRow(Cursor().row - 1); }
void RowDown(uint8_t) { Moved(); GoToRow(Cursor().row + 1); }
// Pages stop at the first and last row, whereas single rows wrap through GoToRow.
void PageUp(uint8_t) { Moved(); Cursor().row = std::max(Cursor().row - kPageRows, 0); }
void PageDown(uint8_t) { Moved(); Cursor().row = std::min(Cursor().row + kPageRows, kRows - 1); }
void FirstRow(uint8_t) { Moved(); Cursor().row = 0; }
void LastRow(uint8_t) { Moved(); Cursor().row = kRows - 1; }

// Works on track - 1 so that the remainder wraps properly: from track 1, by -1 gives (0 - 1 + 4) %
// 4 + 1 = 4. Adding kTracks once is enough for the steps of 1 and -1 used here.
void NextTrack(int by) { Cursor().track = (Cursor().track - 1 + by + kTracks) % kTracks + 1; }

void FieldRight(uint8_t) {
  Moved();
  SheetCursor& c = Cursor();
  if (c.field == Field::kEffect) {
    c.field = Field::kNote;
    NextTrack(1);
  } else {
    // Counts on the order of the Field values: kNote must stay the first and kEffect the last, or
    // the cast would give a value that is no field.
    c.field = static_cast<Field>(static_cast<int>(c.field) + 1);
  }
}

void FieldLeft(uint8_t) {
  Moved();
  SheetCursor& c = Cursor();
  if (c.field == Field::kNote) {
    c.field = Field::kEffect;
    NextTrack(-1);
  } else {
    c.field = static_cast<Field>(static_cast<int>(c.field) - 1);
  }
}

void TrackRight(uint8_t) { Moved(); Cursor().field = Field::kNote; NextTrack(1); }
void TrackLeft(uint8_t) { Moved(); Cursor().field = Field::kNote; NextTrack(-1); }

void PreviousPattern(uint8_t) {
  Moved();
  if (Cursor().pattern > 0) --Cursor().pattern;
}

void NextPattern(uint8_t) {
  Moved();
  // Stops at the last pattern and doesn't wrap. Row, track and field are kept.
  if (Cursor().pattern + 1 < g_song.pattern_count()) ++Cursor().pattern;
}

// --- settings of the sheet ---

void OctaveDown(uint8_t) { if (TypingOctave() > 0) SetTypingOctave(TypingOctave() - 1); }
void OctaveUp(uint8_t) { if (TypingOctave() < kMaxOctave) SetTypingOctave(TypingOctave() + 1); }
// A step of 0 is allowed and keeps the cursor on its row while typing.
void StepLess(uint8_t) { g_sheet.edit_step = std::max(g_sheet.edit_step - 1, 0); }
void StepMore(uint8_t) { g_sheet.edit_step = std::min(g_sheet.edit_step + 1, kMaxEditStep); }
void SwitchRecording(uint8_t) { g_sheet.recording = !g_sheet.recording; }

// --- notes ---

// The semitone above C of the current octave that a piano key plays: the lower row of letters
// the octave itself, the row above it (with the digits between) the next, I 9 O 0 P on.
int SemitonesOfKey(uint8_t key) {
  static constexpr char kPiano[] = "ZSXDCVGBHNJMQ2W3ER5T6Y7UI9O0P";
  // The index in the string is the semitone, so the order of the letters matters: Z is 0, M is 11,
  // Q is 12 and P is 28.
  for (int i = 0; kPiano[i] != '\0'; ++i) {
    if (kPiano[i] == static_cast<char>(key)) return i;
  }
  return -1;
}

// A negative pattern in the play position means that no song or pattern is playing.
bool SongPlays() { return CurrentPlayPosition().pattern >= 0; }

// The note sounds once the sheet shows it: starting the sound takes longer than drawing.
void Preview(int sample, uint16_t period) {
  // No preview over a playing song. Otherwise the note is only noted down here, and RunOnePass
  // plays it after the next drawing.
  if (SongPlays()) return;
  g_sheet.preview_sample = sample;
  g_sheet.preview_period = period;
}

void TypeNote(uint8_t key) {
  // The second octave of keys can run past the table: with typing octave 8, E is 8 * 12 + 16 =
  // 112, still octave 9, but P is 124 and gives 0. A key that is not on the piano gives -1
  // semitones and also ends as 0.
  const uint16_t period = PeriodOfTypedNote(TypingOctave(), SemitonesOfKey(key));
  if (period == 0) return;  // above the table's highest octave
  const int sample = g_sheet.current_sample;
  Preview(sample, period);
  // With recording off the piano is for listening only: no cell is written and the cursor stays.
  if (!g_sheet.recording) return;
  WriteNote(CursorCell(), period, sample);
  StepDown();
}

// --- hex fields ---

int HexValue(uint8_t key) {
  // Expects '0' to '9' or a capital 'A' to 'F', the keys bound to TypeDigit.
  if (key >= '0' && key <= '9') return key - '0';
  return key - 'A' + 10;
}

void TypeSampleDigit(int value) {
  SheetCursor& c = Cursor();
  // The first digit waits in the cursor and leaves the cell alone until the second one comes.
  // Typing 1 and then F gives 1 * 16 + 15 = 31, shown as 1F. Any move in between drops the waiting
  // digit.
  if (c.first_digit < 0) {
    c.first_digit = value;
    c.digit = 1;
    return;
  }
  const int sample = c.first_digit * 16 + value;
  c.first_digit = -1;
  c.digit = 0;
  // A refused number leaves the cell and the row as they were, ready for two new digits. Sample 00
  // is refused too; clearing the field is how a cell loses its sample.
  if (sample == 0 || sample > g_song.sample_count) {
    char text[64];
    std::snprintf(text, sizeof text, "No sample %02X: this song's samples are 01 to %02X", sample,
                  g_song.sample_count);
    g_sheet.message = text;
    return;
  }
  CursorCell().sample = static_cast<uint8_t>(sample);
  // The number typed also becomes the sample for the notes typed after it.
  g_sheet.current_sample = sample;
  StepDown();
}

void TypeDigit(uint8_t key) {
  SheetCursor& c = Cursor();
  if (c.field == Field::kSample) {
    TypeSampleDigit(HexValue(key));
    return;
  }
  // Each digit goes into the cell at once: place 0 is the effect, 1 and 2 the high and low half of
  // the parameter. Typing C, 4, 0 passes through effect C, then parameter 4x, then 40.
  TypeEffectDigit(CursorCell(), c.digit, HexValue(key));
  // After the third digit StepDown also sets the place back to 0; until then the cursor stays on
  // the cell.
  if (++c.digit == 3) StepDown();
}

// --- cells ---

void DeleteField(uint8_t) {
  // A marked block takes precedence over the field, and then the cursor doesn't step down.
  if (ClearMarkedBlock()) return;
  ClearField(CursorCell(), Cursor().field);
  StepDown();
}

// Shifts this one track from the cursor down by a row, so its cell in row 63 is lost; the other
// tracks stay.
void InsertAtCursor(uint8_t) { InsertCell(ShownPattern(), Cursor().row, Cursor().track); }
void RemoveAtCursor(uint8_t) { RemoveCell(ShownPattern(), Cursor().row, Cursor().track); }

// --- playing ---

void PlayFollowing(uint8_t key) {
  switch (key) {
    case kKeyPlaySong: PlaySong(0); break;
    case kKeyPlayPattern: PlayPattern(Cursor().pattern); break;
    default: PlayPatternFrom(Cursor().pattern, Cursor().row); break;
  }
  // Asked after the start, so a request that got nothing playing doesn't leave the sheet
  // following.
  g_sheet.following = SongPlays();
}

void PlayCellSample(uint8_t) {
  const NoteCell& cell = CursorCell();
  // A cell without a sample number is played with the sample now used for typing.
  PlaySample(cell.sample != 0 ? cell.sample : g_sheet.current_sample, cell.period);
}

void Stop(uint8_t) {
  StopKey();
  g_sheet.following = false;
}

void Leave(uint8_t) { g_sheet.quit = true; }

void MuteOrSolo(uint8_t key) { HandleMuteKey(key); }

// Every key of the sheet, and the fields it applies in. A key that is in none of them does
// nothing.
const SheetKey kKeys[] = {
    {0, kEsc, Where::kAny, Leave, "back to the editor"},
    {1, keys::kUp, Where::kAny, RowUp, "the row above"},
    {1, keys::kDown, Where::kAny, RowDown, "the row below"},
    {1, keys::kPageUp, Where::kAny, PageUp, "16 rows up"},
    {1, keys::kPageDown, Where::kAny, PageDown, "16 rows down"},
    {1, keys::kHome, Where::kAny, FirstRow, "row 0"},
    {1, keys::kEnd, Where::kAny, LastRow, "row 63"},
    {1, keys::kLeft, Where::kAny, FieldLeft, "field to the left"},
    {1, keys::kRight, Where::kAny, FieldRight, "field to the right"},
    {0, kTab, Where::kAny, TrackRight, "the next track"},
    {1, keys::kShiftTab, Where::kAny, TrackLeft, "the track before"},
    {1, keys::kCtrlLeft, Where::kAny, PreviousPattern, "the pattern before"},
    {1, keys::kCtrlRight, Where::kAny, NextPattern, "the next pattern"},
    {1, keys::kF1 + 1, Where::kAny, OctaveDown, "octave down"},  // F2
    {1, keys::kF1 + 2, Where::kAny, OctaveUp, "octave up"},    // F3
    {1, keys::kF1 + 8, Where::kAny, StepLess, "edit step down"},    // F9
    {1, keys::kF1 + 9, Where::kAny, StepMore, "edit step up"},    // F10
    {0, ' ', Where::kAny, SwitchRecording, "recording on or off"},
    {1, keys::kDelete, Where::kAny, DeleteField, "clear the field"},
    {1, keys::kInsert, Where::kAny, InsertAtCursor, "insert a cell"},
    {0, kBackspace, Where::kAny, RemoveAtCursor, "remove the cell"},
    {1, keys::kShiftUp, Where::kAny, MarkWithCursor, "mark a block"},
    {1, keys::kShiftDown, Where::kAny, MarkWithCursor, "mark a block"},
    {1, keys::kShiftLeft, Where::kAny, MarkWithCursor, "mark a block"},
    {1, keys::kShiftRight, Where::kAny, MarkWithCursor, "mark a block"},
    {1, keys::kShiftPageUp, Where::kAny, MarkWithCursor, "mark a block"},
    {1, keys::kShiftPageDown, Where::kAny, MarkWithCursor, "mark a block"},
    {1, keys::kShiftHome, Where::kAny, MarkWithCursor, "mark a block"},
    {1, keys::kShiftEnd, Where::kAny, MarkWithCursor, "mark a block"},
    {0, keys::CtrlLetter('A'), Where::kAny, MarkTrackThenPattern, "mark track, pattern"},
    {0, keys::CtrlLetter('C'), Where::kAny, CopyKey, "copy the block"},
    {0, keys::CtrlLetter('X'), Where::kAny, CutKey, "cut the block"},
    {0, keys::CtrlLetter('V'), Where::kAny, PasteKey, "paste at the cursor"},
    {0, keys::CtrlLetter('D'), Where::kAny, DuplicateKey, "duplicate the pattern"},
    {1, keys::kAltUp, Where::kAny, TransposeKey, "transpose the block"},
    {1, keys::kAltDown, Where::kAny, TransposeKey, "transpose the block"},
    {1, keys::kAltPageUp, Where::kAny, TransposeKey, "transpose the block"},
    {1, keys::kAltPageDown, Where::kAny, TransposeKey, "transpose the block"},
    {1, kKeyPlaySong, Where::kAny, PlayFollowing, "play, following it"},
    {1, kKeyPlayPattern, Where::kAny, PlayFollowing, "play, following it"},
    {1, keys::kShiftF1 + 5, Where::kAny, PlayFollowing, "play, following it"},  // Shift+F6
    {1, kKeyPlaySample, Where::kAny, PlayCellSample, "play its sample"},
    {1, kKeyStop, Where::kAny, Stop, "stop playing"},
    {1, keys::kCtrl1, Where::kAny, MuteOrSolo, "mute a track (again)"},      {1, keys::kCtrl1 + 1, Where::kAny, MuteOrSolo, "mute a track (again)"},
    {1, keys::kCtrl1 + 2, Where::kAny, MuteOrSolo, "mute a track (again)"},  {1, keys::kCtrl1 + 3, Where::kAny, MuteOrSolo, "mute a track (again)"},
    {1, keys::kCtrlShift1, Where::kAny, MuteOrSolo, "solo a track (again)"},
    {1, keys::kCtrlShift1 + 1, Where::kAny, MuteOrSolo, "solo a track (again)"},
    {1, keys::kCtrlShift1 + 2, Where::kAny, MuteOrSolo, "solo a track (again)"},
    {1, keys::kCtrlShift1 + 3, Where::kAny, MuteOrSolo, "solo a track (again)"},
    // The piano, then the hex digits; where they share a key the field decides.
    {0, 'Z', Where::kNote, TypeNote, "piano: type a note"}, {0, 'S', Where::kNote, TypeNote, "piano: type a note"},
    {0, 'X', Where::kNote, TypeNote, "piano: type a note"}, {0, 'D', Where::kNote, TypeNote, "piano: type a note"},
    {0, 'C', Where::kNote, TypeNote, "piano: type a note"}, {0, 'V', Where::kNote, TypeNote, "piano: type a note"},
    {0, 'G', Where::kNote, TypeNote, "piano: type a note"}, {0, 'B', Where::kNote, TypeNote, "piano: type a note"},
    {0, 'H', Where::kNote, TypeNote, "piano: type a note"}, {0, 'N', Where::kNote, TypeNote, "piano: type a note"},
    {0, 'J', Where::kNote, TypeNote, "piano: type a note"}, {0, 'M', Where::kNote, TypeNote, "piano: type a note"},
    {0, 'Q', Where::kNote, TypeNote, "piano: type a note"}, {0, '2', Where::kNote, TypeNote, "piano: type a note"},
    {0, 'W', Where::kNote, TypeNote, "piano: type a note"}, {0, '3', Where::kNote, TypeNote, "piano: type a note"},
    {0, 'E', Where::kNote, TypeNote, "piano: type a note"}, {0, 'R', Where::kNote, TypeNote, "piano: type a note"},
    {0, '5', Where::kNote, TypeNote, "piano: type a note"}, {0, 'T', Where::kNote, TypeNote, "piano: type a note"},
    {0, '6', Where::kNote, TypeNote, "piano: type a note"}, {0, 'Y', Where::kNote, TypeNote, "piano: type a note"},
    {0, '7', Where::kNote, TypeNote, "piano: type a note"}, {0, 'U', Where::kNote, TypeNote, "piano: type a note"},
    {0, 'I', Where::kNote, TypeNote, "piano: type a note"}, {0, '9', Where::kNote, TypeNote, "piano: type a note"},
    {0, 'O', Where::kNote, TypeNote, "piano: type a note"}, {0, '0', Where::kNote, TypeNote, "piano: type a note"},
    {0, 'P', Where::kNote, TypeNote, "piano: type a note"},
    {0, '0', Where::kHex, TypeDigit, "type a hex digit"}, {0, '1', Where::kHex, TypeDigit, "type a hex digit"},
    {0, '2', Where::kHex, TypeDigit, "type a hex digit"}, {0, '3', Where::kHex, TypeDigit, "type a hex digit"},
    {0, '4', Where::kHex, TypeDigit, "type a hex digit"}, {0, '5', Where::kHex, TypeDigit, "type a hex digit"},
    {0, '6', Where::kHex, TypeDigit, "type a hex digit"}, {0, '7', Where::kHex, TypeDigit, "type a hex digit"},
    {0, '8', Where::kHex, TypeDigit, "type a hex digit"}, {0, '9', Where::kHex, TypeDigit, "type a hex digit"},
    {0, 'A', Where::kHex, TypeDigit, "type a hex digit"}, {0, 'B', Where::kHex, TypeDigit, "type a hex digit"},
    {0, 'C', Where::kHex, TypeDigit, "type a hex digit"}, {0, 'D', Where::kHex, TypeDigit, "type a hex digit"},
    {0, 'E', Where::kHex, TypeDigit, "type a hex digit"}, {0, 'F', Where::kHex, TypeDigit, "type a hex digit"},
};

// The sample and effect fields both count as hex, so TypeDigit has to tell them apart itself.
bool Applies(Where where) {
  switch (where) {
    case Where::kAny: return true;
    case Where::kNote: return Cursor().field == Field::kNote;
    case Where::kHex: return Cursor().field != Field::kNote;
  }
  return false;
}

void Dispatch(uint8_t key, const EventInfo& event) {
  const uint8_t extended = event.extended ? 1 : 0;
  if (key == kQuitClick && event.button != 3) {
    g_sheet.quit = true;
    return;
  }
  // The first entry that fits is the only one run. In a note field 'D' reaches the piano, in the
  // other two it types a digit. A key that fits none falls through without effect.
  for (const SheetKey& entry : kKeys) {
    if (entry.extended == extended && entry.key == key && Applies(entry.where)) {
      entry.action(key);
      return;
    }
  }
}

void RegisterZones() {
  HotZoneList& zones = g_sheet.zones;
  AddHotZone(zones, 576, 1, 639, 15, 0, kQuitClick, "back to the editor");
  for (const SheetKey& entry : kKeys) {
    // Keys have no place on the screen, so their zones lie off it and serve for the key and its
    // help. The zones ignore the field, which Dispatch checks when the key arrives.
    AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, entry.extended, entry.key,
               entry.help);
  }
  AddHistoryZones(zones);
}

// An undo or redo goes to the cell it changed, on a pattern that still exists.
void AfterHistoryKey() {
  SheetCursor& c = Cursor();
  const HistoryPlace place = LastHistoryPlace();
  if (place.pattern >= 0) c.pattern = place.pattern;
  if (place.track >= 1) {
    c.track = place.track;
    c.row = place.row;
  }
  // Clamped after the jump, because undoing a duplicate can take away the very pattern the cursor
  // is on. The clamp needs at least one pattern in the song.
  c.pattern = std::clamp(c.pattern, 0, g_song.pattern_count() - 1);
  // Drops the marking, any half-typed number and the following, so that the cursor stays on the
  // cell just restored.
  Moved();
}

// While following, the cursor is where the song plays; called from the waits as it plays.
void Follow() {
  if (!g_sheet.following) return;
  const PlayPosition at = CurrentPlayPosition();
  // Skips a position that is not playing or lies outside the song, since the cursor's pattern is
  // used to reach cells.
  if (at.pattern < 0 || at.pattern >= g_song.pattern_count() || at.row < 0) return;
  // Draws only when the row or pattern is a new one, however often the wait calls this.
  if (at.pattern == Cursor().pattern && at.row == Cursor().row) return;
  Cursor().pattern = at.pattern;
  Cursor().row = at.row;
  DrawSheet();
}

// Sets up a visit. The old zones are freed before new ones are registered, and quit is cleared
// because the last visit left it true, which would end the loop before its first pass.
void Enter(const SheetPlace& start) {
  SheetState& s = g_sheet;
  FreeHotZones(s.zones);
  s.cursor = SheetCursor{};
  // The starting place comes from outside and may not fit the song, so each part is brought into
  // range: row 80 becomes 63 and track 0 becomes 1.
  s.cursor.pattern = std::clamp(start.pattern, 0, g_song.pattern_count() - 1);
  s.cursor.row = std::clamp(start.row, 0, kRows - 1);
  s.cursor.track = std::clamp(start.track, 1, kTracks);
  s.current_sample = FirstAllocatedSample();
  s.following = false;
  s.marking = Marking{};
  s.quit = false;
  s.message.clear();
  s.preview_sample = 0;
  s.event = EventInfo{};
  StopPlayback();
  DrawSheetLayout();
  SetArrowPointer();
  RegisterZones();
  input::SetCloseKey(kEsc);  // closing the window leaves the sheet, as " Quit" does
}

// One round: draw, sound a waiting note, wait for one event, act on it. Whatever the action
// changed is seen at the start of the next round.
void RunOnePass() {
  SheetState& s = g_sheet;
  MouseHide();
  DrawSheet();
  MouseShow();
  if (s.preview_sample != 0) {
    // Presented first so that the typed note is on the screen before the sound starts. Setting
    // preview_sample to 0 afterwards keeps the note from sounding again on the next pass.
    gfx::Present();
    PlayTypedNote(s.preview_sample, s.preview_period);
    s.preview_sample = 0;
  }
  // Follow may move the cursor and redraw only during this wait. Taking it off again keeps the
  // cursor still while a key is acted on.
  SetPlayWatcher(Follow);
  const uint8_t key = WaitEvent(s.zones, s.event);
  SetPlayWatcher(nullptr);
  // An event that isn't to be acted on ends the pass before the message is cleared, so the message
  // stays readable.
  if (!ActNow(s.event, HeldButton::kOnce)) return;
  s.message.clear();
  PlaceHistoryLine(kHistoryLineY);
  // Opened before the key is looked at, so that edits and the NameAction calls of the block
  // commands fall inside the action. Both ways out below must call EndAction.
  BeginAction(false);
  if (HandleHistoryKey(key, s.event)) {
    AfterHistoryKey();
    EndAction();
    return;
  }
  // Counted before the action and again after EndAction. A cursor move makes no step and leaves
  // the song marked as saved, while an edit that makes one clears the mark.
  const int steps = UndoableSteps();
  Dispatch(key, s.event);
  EndAction();
  if (UndoableSteps() != steps) g_song.saved = false;  // an edit, not the visit, is a change
}

}  // namespace

SheetPlace RunPatternSheet(SheetPlace start) {
  // Without a pattern the clamp in Enter would get an upper limit of -1, below its lower one.
  if (g_song.pattern_count() == 0) return start;  // a song in memory always has a pattern
  Enter(start);
  while (!g_sheet.quit) RunOnePass();
  StopPlayback();
  // Enter made Esc the close key for the sheet; it goes back to 'Q' before the caller goes on.
  input::SetCloseKey('Q');
  FreeHotZones(g_sheet.zones);
  const SheetCursor& c = g_sheet.cursor;
  // Returns where the cursor ended, which may be another pattern than at the start, after a
  // duplicate or while following the song.
  return {c.pattern, c.row, c.track};
}
