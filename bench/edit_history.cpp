// What the edit history costs: the time of one edit as the screens record it (the song of 64
// full patterns compared with the history's image), and the memory of 100,000 steps of each
// kind (cells, patterns inserted and deleted, sample volumes, sequence entries, samples
// installed and wiped), both what the steps take and the resident size of the process.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "history/history.h"
#include "platform/dos_fs.h"
#include "song/song.h"
#include "ui/settings.h"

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

// Ten sample files of 4,000 bytes on a drive of their own, for installs.
void PutSampleFiles() {
  static std::string folder;
  if (folder.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "traxel_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    for (int k = 0; k < 10; ++k) {
      std::ofstream(folder + "/s" + std::to_string(k) + ".sam", std::ios::binary)
          << std::string(4000, static_cast<char>('a' + k));
    }
    dos::InitDrives("");
    dos::MountDrive('B', folder);
  }
  SetDefaultSettings();
  g_settings.paths[kSamplesDir] = "B:\\";
}

void EditSteps(benchmark::State& state, const std::function<void(long)>& edit) {
  BuildFullSong();
  long n = 0;
  for (auto _ : state) {
    BeginAction(false);
    edit(n++);
    EndAction();
  }
  state.counters["steps"] = UndoableSteps();
  state.counters["history_MB"] = static_cast<double>(HistoryBytes()) / (1024.0 * 1024.0);
  state.counters["resident_MB"] = ResidentMegabytes();
}

// A full pattern taken out, then put in again elsewhere: each one step that keeps a pattern.
void BM_PatternDeletesAndInserts(benchmark::State& state) {
  EditSteps(state, [](long n) {
    static Pattern taken;
    const int number = static_cast<int>(n / 2 % kMaxPatterns);
    if (n % 2 == 0) {
      taken = *PatternAt(number);
      RemovePattern(number);
    } else {
      InsertPatternAt(kMaxPatterns - 1 - number, taken);
    }
  });
}
BENCHMARK(BM_PatternDeletesAndInserts)->Iterations(100000)->Unit(benchmark::kMicrosecond);

void BM_SampleVolumes(benchmark::State& state) {
  EditSteps(state, [](long n) { g_song.samples[1 + n % kSlots].volume = static_cast<uint8_t>(n % 65); });
}
BENCHMARK(BM_SampleVolumes)->Iterations(100000)->Unit(benchmark::kMicrosecond);

void BM_SequenceEntries(benchmark::State& state) {
  EditSteps(state, [](long n) {
    g_song.order.entries[n % kOrderPositions] = static_cast<uint8_t>((n + n / kOrderPositions) % kMaxPatterns);
  });
}
BENCHMARK(BM_SequenceEntries)->Iterations(100000)->Unit(benchmark::kMicrosecond);

// A sample file installed into a slot, then the slot wiped: the history keeps the bytes.
void BM_SampleInstallsAndWipes(benchmark::State& state) {
  PutSampleFiles();
  EditSteps(state, [](long n) {
    SampleSlot& slot = g_song.samples[1 + n / 2 % kSlots];
    KeepSampleBytes(1 + static_cast<int>(n / 2 % kSlots));
    slot.allocated = n % 2 == 0;
    slot.length = slot.allocated ? 4000 : 0;
    slot.file_name = slot.allocated ? "B:\\S" + std::to_string(n / 2 % 10) + ".SAM" : "";
  });
}
BENCHMARK(BM_SampleInstallsAndWipes)->Iterations(100000)->Unit(benchmark::kMicrosecond);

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
