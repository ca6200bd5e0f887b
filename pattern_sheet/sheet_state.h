// Inside the pattern sheet: the state of a visit, the edits of a cell as plain operations on the
// song, the key table, and the drawing. The loop lives in pattern_sheet.cpp; this header is for
// the room and its tests only.
#pragma once

#include <cstdint>
#include <string>

#include "pattern_sheet/blocks.h"
#include "song/song.h"
#include "ui/events.h"
#include "ui/widgets.h"

// The three fields of a track's column, left to right.
enum class Field : uint8_t { kNote, kSample, kEffect };

// Where the cursor is. What marks a block on the sheet belongs here too.
struct SheetCursor {
  int pattern = 0;
  int row = 0;               // 0..63
  int track = 1;             // 1..4
  Field field = Field::kNote;
  int digit = 0;             // the digit of the sample or effect field typed next
  int first_digit = -1;      // a sample number's first digit, waiting for its second
};

// The marked block, drawn highlighted; the block commands act on it.
struct Marking {
  bool marked = false;
  bool by_shift = false;  // marked with Shift and the cursor keys: more of them go on from the anchor
  int anchor_row = 0;
  int anchor_track = 1;
  Block block;
};

struct SheetState {
  SheetCursor cursor;
  // Kept from visit to visit during a run (the octave is the song room's TypingOctave).
  int edit_step = 1;         // 0..16 rows moved after a note or a field's last digit
  bool recording = true;     // off: the note keys only play
  // Of one visit.
  int current_sample = 1;    // given to every note typed
  bool following = false;    // the cursor rides on the play position
  Marking marking;
  bool quit = false;
  std::string message;       // shown at the foot instead of the key hint, until the next key
  int preview_sample = 0;    // a typed note to play once the sheet shows it (0: none)
  uint16_t preview_period = 0;
  HotZoneList zones;
  EventInfo event;
};

extern SheetState g_sheet;

constexpr int kMaxOctave = 8;
constexpr int kMaxEditStep = 16;

// --- the edits (cell_edits.cpp): plain operations on the song, no drawing ---
// The period of the note `semitones` above C of `octave` (the editor's note table), 0 when it
// lies above octave 9.
uint16_t PeriodOfTypedNote(int octave, int semitones);
// A typed note: its period and letter, the sample; effect and parameter stay.
void WriteNote(NoteCell& cell, uint16_t period, int sample);
// A hex digit (0..15) typed at place 0..2 of the effect field: the effect, then the
// parameter's two digits.
void TypeEffectDigit(NoteCell& cell, int place, int value);
// Del: the note field clears the note and the sample, the sample field the sample, the effect
// field the effect and the parameter.
void ClearField(NoteCell& cell, Field field);
// Ins and Backspace in one track: the cells below move down (row 63 is lost) or up (row 63
// becomes empty).
void InsertCell(Pattern& pattern, int row, int track);
void RemoveCell(Pattern& pattern, int row, int track);
// The first allocated slot, 1 when none is.
int FirstAllocatedSample();

// --- blocks (block_keys.cpp): the keys that mark a block and act on it ---
// Shift with Up, Down, Left, Right, PgUp, PgDn, Home, End: the cursor moves (rows clamped, by
// whole tracks) and the block runs from the anchor to it.
void MarkWithCursor(uint8_t key);
void MarkTrackThenPattern(uint8_t key);  // Ctrl+A
void CopyKey(uint8_t key);               // Ctrl+C
void CutKey(uint8_t key);                // Ctrl+X
void PasteKey(uint8_t key);              // Ctrl+V
void TransposeKey(uint8_t key);          // Alt+Up, Alt+Down, Alt+PgUp, Alt+PgDn
void DuplicateKey(uint8_t key);          // Ctrl+D
// Del with a block marked: clears it; false when none is.
bool ClearMarkedBlock();
void EndMarking();

// --- what the cells read as (cell_edits.cpp) ---
struct NoteName {
  std::string text;   // "C-2", "C#2", "---"
  bool exact = true;  // false for a period that is no note of the table: named after the nearest
};
NoteName NameOfPeriod(uint16_t period);
std::string SampleText(const NoteCell& cell);  // "01".."1F", ".." for none
std::string EffectText(const NoteCell& cell);  // "A03", "..." for none

// --- drawing (sheet_view.cpp) ---
constexpr int kShownRows = 41;  // odd, so the cursor row sits in the middle
constexpr int kFirstRowY = 44;
constexpr int kRowPitch = 10;
constexpr int kHistoryLineY = 458;
constexpr int kFootY = 470;
// The left edge of a track's note field.
int TrackX(int track);
void DrawSheetLayout();  // title bar, column headings
void DrawSheet();        // heading, rows, foot
