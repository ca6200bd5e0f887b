// Loading and saving a 31-sample module with 128 KB samples, beside copying the same bytes
// with plain reads and writes through the same file layer: load reads the module and writes
// every sample out, save reads them back and writes the module, so the copy moves the module's
// bytes twice in each direction.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/machine.h"
#include "song/module_files.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSampleBytes = 131070;  // the largest a module can hold

std::string Pad(const std::string& text, std::size_t width) {
  std::string padded = text.substr(0, width);
  padded.resize(width, '\0');
  return padded;
}

std::string BigModule() {
  std::string bytes = Pad("benchmark", 20);
  for (int r = 1; r <= 31; ++r) {
    const int words = kSampleBytes / 2;
    bytes += Pad("sample " + std::to_string(r), 22);
    bytes += static_cast<char>(words >> 8);
    bytes += static_cast<char>(words & 0xFF);
    bytes += std::string{'\0', '\x40', '\0', '\0', '\0', '\x01'};
  }
  bytes += std::string{'\x01', '\x7F'};
  bytes += std::string(128, '\0');
  bytes += "M.K.";
  bytes += std::string(1024, '\x11');
  for (int r = 1; r <= 31; ++r) bytes += std::string(kSampleBytes, static_cast<char>(r));
  return bytes;
}

// A temporary folder as drive B: with the module and a SAMPLES folder, set up once.
const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / "traxel-bench-module-files";
    fs::remove_all(path);
    fs::create_directories(path / "samples");
    std::ofstream(path / "big.mod", std::ios::binary) << BigModule();
    dos::InitDrives("");
    dos::MountDrive('B', path.string());
    dos::SetCurrentDrive('B' - 'A');
    machine::InitMemory();
    SetDefaultSettings();
    g_settings.paths[kSamplesDir] = "B:\\SAMPLES";
    InitialiseSong();
    return path;
  }();
  return folder;
}

void LoadAndSave(benchmark::State& state) {
  Folder();
  for (auto _ : state) {
    g_song.loaded = LoadModule("B:\\BIG.MOD");
    if (!g_song.loaded) state.SkipWithError("the module did not load");
    dos::DeleteFile("B:\\SAVED.MOD");
    SaveModule("B:\\SAVED.MOD");
    if (!g_song.saved) state.SkipWithError("the module was not saved");
    DeleteExtractFiles(true);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BigModule().size()));
}

bool CopyFile(const std::string& from, const std::string& to) {
  dos::FileHandle in = dos::kNoFile;
  dos::FileHandle out = dos::kNoFile;
  if (dos::OpenFile(from, in) != dos::kOk) return false;
  if (dos::CreateFile(to, out) != dos::kOk) return false;
  std::vector<uint8_t> buffer(64000);
  uint32_t done = 0;
  bool ok = true;
  do {
    uint32_t written = 0;
    ok = dos::ReadFile(in, buffer.data(), 64000, done) == dos::kOk &&
         dos::WriteFile(out, buffer.data(), done, written) == dos::kOk && written == done;
  } while (ok && done == 64000);
  dos::CloseFile(in);
  dos::CloseFile(out);
  return ok;
}

void PlainCopy(benchmark::State& state) {
  Folder();
  for (auto _ : state) {
    if (!CopyFile("B:\\BIG.MOD", "B:\\SAMPLES\\COPY.BIN") ||
        !CopyFile("B:\\SAMPLES\\COPY.BIN", "B:\\SAVED.MOD")) {
      state.SkipWithError("the copy failed");
    }
    dos::DeleteFile("B:\\SAMPLES\\COPY.BIN");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BigModule().size()));
}

BENCHMARK(LoadAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace
