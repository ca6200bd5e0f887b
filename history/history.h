// Undo and redo of the edits to the song. The screens bracket every user action with
// BeginAction and EndAction; the history compares the song with its own image of it and keeps
// only what changed (cells, sample slots with their samples, the order list, names, whole
// patterns put in or taken out), one step per action, or per press of a held button or drag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/events.h"
#include "ui/widgets.h"

// Ctrl+Z and Ctrl+Y as the keyboard delivers them; Ctrl+Shift+Z (keys::kCtrlShiftZ) redoes too.
constexpr uint8_t kUndoKey = 26;
constexpr uint8_t kRedoKey = 25;

// `continues_press`: the event is a held button's repetition, so its changes join the step
// that the press began.
void BeginAction(bool continues_press);
void EndAction();
// Names the step that the action in progress makes, for the undo line ("paste 16 rows x 2
// tracks in pattern 3"); without a name the line says what changed.
void NameAction(const std::string& name);

// Both return false, and say so in the history line, when there is nothing to take back or to
// do again. The song's saved flag follows the step reached.
bool Undo();
bool Redo();

// A load or a new song: nothing before it can be undone, and the song as it is counts as saved.
void ClearHistory();
// After a save, or a hand-off that saves: after a successful save the state reached is the
// saved one. Saving changes nothing in the song (names are trimmed in the file only).
void NoteSave(bool succeeded);
// Installing, replacing and wiping a sample may delete the file it was read from: called first,
// so that the history keeps the slot's sample bytes for an undo.
void KeepSampleBytes(int slot);

// Before the editor ends for a hand-off that starts it again on the song (a convey, a save
// packed into an archive): writes the history into a file of its own in the program directory
// and gives the resume line "history=PATH" for the restarted editor; empty when there is no
// step to keep or the file could not be written. `song_saved`: the song as it is now is saved.
std::string HistoryResumeLine(bool song_saved);
// In the restarted editor, once the module loaded: takes the history back from its file (and
// deletes the file). Empty when it did; else the message to show, and the history starts afresh.
std::string TakeHistoryFile(const std::string& path);

int UndoableSteps();
int RedoableSteps();
// What the recorded steps take of memory, in bytes (the one image of the song not counted).
size_t HistoryBytes();
// A short note in the history line (a copy made, a command refused), drawn when the action in
// progress ends; the next edit clears it.
void ShowNote(const std::string& text);
// What the song is after the last Undo or Redo ("Undo: sample 1 volume back to 64", "Redo: note
// C-2 in pattern 3, track 3, row 12"), empty after a new edit.
const std::string& HistoryLine();
// Where the last Undo or Redo changed the song: the first cell it changed (track 1..4), or
// only the pattern for a pattern put in, taken out or renamed, or the first order position it
// changed; -1 for what it did not change.
struct HistoryPlace {
  int pattern = -1;
  int row = -1;
  int track = -1;
  int position = -1;
};
HistoryPlace LastHistoryPlace();

// Every editing screen: the key-only zones of Ctrl+Z and Ctrl+Y, and the handling of a key;
// true when the key was one of them (then the song may have changed in any way).
void AddHistoryZones(HotZoneList& zones);
bool HandleHistoryKey(uint8_t key, const EventInfo& info);
// The history line, 54 characters from x 10 at the height the screen gives: the foot of the
// screen unless it draws there.
constexpr int kFootOfScreen = 468;
void PlaceHistoryLine(int y);
void DrawHistoryLine();
