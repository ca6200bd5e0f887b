// What the edit history costs: the time of one edit as the screens record it (the song of 64
// full patterns compared with the history's image), and the memory of 100,000 cell edits, both
// what the steps take and the resident size of the whole process with them.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "history/history.h"
#include "song/song.h"

namespace {

void BuildFullSong() {
  InitialiseSong();
  for (int n = 0; n < kMaxPatterns; ++n) {
    SelectPattern(n);
    AddEmptyPattern();
  }
  int number = 0;
  for (Pattern& pattern : g_song.patterns) {
    for (int row = 0; row < kRows; ++row) {
      for (int track = 0; track < kTracks; ++track) {
        NoteCell& cell = pattern.cells[row][track];
        cell.period = static_cast<uint16_t>(113 + (row * 7 + number) % 700);
        cell.sample = static_cast<uint8_t>(1 + track);
      }
    }
    ++number;
  }
  g_song.loaded = true;
  g_song.saved = true;
  ClearHistory();
  BeginAction(false);
  EndAction();
}

double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// One cell edit after another, each its own step, across all patterns.
void BM_CellEdits(benchmark::State& state) {
  BuildFullSong();
  long edit = 0;
  for (auto _ : state) {
    Pattern& pattern = *PatternAt(static_cast<int>(edit % kMaxPatterns));
    NoteCell& cell = pattern.cells[(edit / kMaxPatterns) % kRows][edit % kTracks];
    BeginAction(false);
    cell.effect = static_cast<uint8_t>((cell.effect + 1) & 15);
    cell.parameter = static_cast<uint8_t>(edit);
    EndAction();
    ++edit;
  }
  state.counters["steps"] = UndoableSteps();
  state.counters["history_MB"] = static_cast<double>(HistoryBytes()) / (1024.0 * 1024.0);
  state.counters["resident_MB"] = ResidentMegabytes();
}
BENCHMARK(BM_CellEdits)->Iterations(100000)->Unit(benchmark::kMicrosecond);

// Undoing all of them again.
void BM_UndoCellEdits(benchmark::State& state) {
  BuildFullSong();
  for (long edit = 0; edit < state.max_iterations; ++edit) {
    BeginAction(false);
    PatternAt(static_cast<int>(edit % kMaxPatterns))->cells[edit % kRows][edit % kTracks].effect ^= 1;
    EndAction();
  }
  for (auto _ : state) {
    BeginAction(false);
    Undo();
    EndAction();
  }
  state.counters["left"] = UndoableSteps();
}
BENCHMARK(BM_UndoCellEdits)->Iterations(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
