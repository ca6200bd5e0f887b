// Inside the pattern editor: the state of one visit and the operations its files share. The
// screen loop lives in pattern_editor.cpp; this header is for the room and its tests only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "song/song.h"
#include "ui/events.h"
#include "ui/widgets.h"

constexpr uint8_t kAllStrips = 5;
constexpr int kLastRow = kRows - 1;

struct PatternEditorState {
  uint8_t pattern_number = 0;
  uint8_t current_track = 1;           // 1..4
  std::array<uint8_t, kTracks> track_rows{};  // first row shown, per track 1..4 at [t - 1]
  bool zoom_mode = false;
  bool scroll_held = false;            // a held scroll button keeps the pointer in the column
  bool redraw_panels = true;
  bool redraw_zoom = true;
  uint8_t strip_redraw = kAllStrips;   // 0 none, 1..4 one strip, 5 all
  bool quit = false;
  uint8_t current_sample = 0;
  HotZoneList zones;
  EventInfo event;                     // of the last event; x and y keep the last click
};

// The one visit in progress (or the last one; it is reset on entry).
extern PatternEditorState g_editor;

// Extended key codes of the panels' labels (PC scan codes of their Alt keys).
enum CommandKey : uint8_t {
  kKeyLoaded = 22,     // Alt+U
  kKeyFileCode = 33,   // Alt+F
  kKeyPicture = 25,    // Alt+P
  kKeyName = 49,       // Alt+N
  kKeyVolume = 47,     // Alt+V
  kKeyLoopStart = 31,  // Alt+S
  kKeyLoopLength = 38, // Alt+L
  kKeyLoopEnd = 32,    // Alt+D
  kKeyNote = 20,       // Alt+T
  kKeyOctave = 24,     // Alt+O
  kKeyEffect = 18,     // Alt+E
  kKeyParameter = 19,  // Alt+R
  kKeyFrequency = 21,  // Alt+Y
  kKeyZoom = 44,       // Alt+Z
  kKeyInsert = 82,     // Ins
  kKeyDelete = 83,     // Del
};

// --- shared helpers (pattern_editor.cpp) ---
void ResetEditorState();
void SetAllRedraws();
uint8_t& RowOf(int track);
// Selects the pattern and gives its cell; every read or change of a cell goes through here.
NoteCell& CellAt(int pattern, int row, int track);
NoteCell& CurrentCell();
// The slot a sample number calls, or nullptr for 0 and numbers past the table.
SampleSlot* SlotOf(int sample);
// The slot when it is also allocated, else nullptr.
SampleSlot* AllocatedSlot(int sample);
void DrawPatternNumberLine();
// Tab: the pattern sheet on the shown pattern, at the current track and its row; back here on
// the pattern and row it was left at.
void OpenPatternSheet();

// --- navigation and the pattern commands (navigation.cpp) ---
void HandleNavigationKey(uint8_t key);
void InsertPattern();
void AskDeletePattern();
void DeletePattern(uint8_t& pattern_number);

// --- cell and sample commands (cell_commands.cpp) ---
void HandleCommandKey(uint8_t key);
// The note letter an answer at the note prompt names, or 0 when it names none.
char NoteOfAnswer(const std::string& answer);

// --- track strips (track_strips.cpp) ---
// The lengths of a cell's gauges in pixels along a bar of `full` pixels: the sample's length
// at the cell's pitch, and where its loop starts and ends on it.
struct LengthGauge {
  int length = 0;
  int loop_from = 0;
  int loop_to = 0;
};
LengthGauge MeasureLength(const SampleSlot& slot, uint16_t period, int full);
// round(value * full / ceiling), half to even, kept within 0..full.
int GaugeHeight(double value, double ceiling, int full);
void DrawTrackStrips(uint8_t code);
void DrawCellBox(int x, int y, int pattern, int row, int track);

// --- sample and info panels (panels.cpp) ---
std::string EffectName(uint8_t effect);
std::string ParameterText(uint8_t effect, uint8_t parameter);
std::string NoteText(uint8_t note);
std::string OctaveText(uint8_t octave);
// The values beside the labels, top to bottom (one line for an empty cell's "[None]").
std::vector<std::string> SamplePanelLines(int sample);
std::vector<std::string> InfoPanelLines(const NoteCell& cell);
void DrawSamplePanel(int sample);
void DrawInfoPanel(int pattern, int row, int track);

// --- zoom panel (zoom_panel.cpp) ---
void DrawZoomPanel(int pattern, int row, int track);
void ZoomClick(int x, int y, bool right_button);
