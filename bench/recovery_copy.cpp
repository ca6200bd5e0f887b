// The recovery copy of an unsaved 1 MB module (31 samples of 33,000 bytes), as the main loop
// writes it every two minutes of unsaved editing between two of the user's actions: reading
// the samples back from their files and writing the copy. It must stay far below a visible
// pause (100 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_fs.h"
#include "platform/machine.h"
#include "song/module_files.h"
#include "song/recovery.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSampleBytes = 33000;

std::string Pad(const std::string& text, std::size_t width) {
  std::string padded = text.substr(0, width);
  padded.resize(width, '\0');
  return padded;
}

std::string Module() {
  std::string bytes = Pad("recovery", 20);
  for (int r = 1; r <= 31; ++r) {
    bytes += Pad("sample " + std::to_string(r), 22);
    bytes += static_cast<char>((kSampleBytes / 2) >> 8);
    bytes += static_cast<char>((kSampleBytes / 2) & 0xFF);
    bytes += std::string{'\0', '\x40', '\0', '\0', '\0', '\x01'};
  }
  bytes += std::string{'\x01', '\x7F'};
  bytes += std::string(128, '\0');
  bytes += "M.K.";
  bytes += std::string(1024, '\x11');
  for (int r = 1; r <= 31; ++r) bytes += std::string(kSampleBytes, static_cast<char>(r));
  return bytes;
}

void WriteCopy(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / "traxel-bench-recovery";
  fs::remove_all(folder);
  fs::create_directories(folder / "samples");
  fs::create_directories(folder / "home");
  std::ofstream(folder / "song.mod", std::ios::binary) << Module();
  setenv("TRAXEL_HOME", (folder / "home").c_str(), 1);
  dos::InitDrives("");
  dos::MountDrive('B', folder.string());
  dos::SetCurrentDrive('B' - 'A');
  machine::InitMemory();
  SetDefaultSettings();
  g_settings.paths[kSamplesDir] = "B:\\SAMPLES";
  InitialiseSong();
  g_song.loaded = LoadModule("B:\\SONG.MOD").loaded;
  g_song.saved = false;
  if (!g_song.loaded) {
    state.SkipWithError("the module did not load");
    return;
  }
  for (auto _ : state) {
    if (!recovery::WriteCopy()) {
      state.SkipWithError("no recovery copy was written");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Module().size()));
  recovery::RemoveCopy();
  DeleteExtractFiles(true);
  fs::remove_all(folder);
}

BENCHMARK(WriteCopy)->Unit(benchmark::kMillisecond);

}  // namespace
