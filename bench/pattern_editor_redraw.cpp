// How long the pattern editor takes, in process, to redraw everything that changes on its
// screen (the sample, info and zoom panels, the pattern number line and all four track strips),
// and then to present it (SDL's dummy driver, no X server: the picture is the same each time, so
// the present compares every row with the one shown and converts nothing); and one cell changed
// and presented (converted and scaled into the window surface, which nobody shows).
// bench_window_response times a redraw to the screen of a real window.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "pattern_editor/editor_state.h"
#include "platform/graphics.h"
#include "song/song.h"

namespace {

void BuildSong() {
  InitialiseSongState();
  ResetSampleTable();
  FreeAllPatterns();
  AddEmptyPattern();
  for (int slot = 1; slot <= 4; ++slot) {
    SampleSlot& s = g_song.samples[slot];
    s.allocated = true;
    s.length = 20000 * slot;
    s.volume = 48;
    s.loop_start = 1000;
    s.loop_end = 5000;
    s.name = "Sample";
  }
  for (int row = 0; row < kRows; ++row) {
    for (int track = 0; track < kTracks; ++track) {
      NoteCell& cell = CurrentPattern()->cells[row][track];
      cell.sample = static_cast<uint8_t>(row % 5);
      cell.period = static_cast<uint16_t>(113 + 7 * row);
      cell.effect = static_cast<uint8_t>(row % 16);
    }
  }
}

void OpenWindow() {
  static const bool opened = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("TRAXEL_VIDEO");
    return gfx::RegisterDriver() && gfx::OpenScreen();
  }();
  (void)opened;
}

void DrawEverything() {
  DrawSamplePanel(g_editor.current_sample);
  DrawInfoPanel(0, 0, 1);
  DrawPatternNumberLine();
  DrawZoomPanel(0, 0, 1);
  DrawTrackStrips(kAllStrips);
}

void BM_FullRedrawAndPresent(benchmark::State& state) {
  OpenWindow();
  BuildSong();
  ResetEditorState();
  g_editor.current_sample = 1;
  for (auto _ : state) {
    gfx::ClearScreen();
    DrawEverything();
    gfx::Present();
  }
}
BENCHMARK(BM_FullRedrawAndPresent)->Unit(benchmark::kMicrosecond);

// One 8 x 8 cell of the screen changes and is shown.
void BM_OneCellAndPresent(benchmark::State& state) {
  OpenWindow();
  uint8_t colour = 1;
  for (auto _ : state) {
    gfx::SetFillColour(colour = static_cast<uint8_t>(colour % 15 + 1));
    gfx::Bar(200, 200, 207, 207);
    gfx::Present();
  }
}
BENCHMARK(BM_OneCellAndPresent)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw(benchmark::State& state) {
  OpenWindow();
  BuildSong();
  ResetEditorState();
  g_editor.current_sample = 1;
  for (auto _ : state) {
    DrawSamplePanel(g_editor.current_sample);
    DrawInfoPanel(0, 0, 1);
    DrawPatternNumberLine();
    DrawZoomPanel(0, 0, 1);
    DrawTrackStrips(kAllStrips);
    benchmark::DoNotOptimize(gfx::Pixels());
  }
}
BENCHMARK(BM_FullRedraw);

}  // namespace
