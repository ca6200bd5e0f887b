// Loading and saving a 31-sample module with 128 KB samples in an ordinary nested folder, with
// an empty samples folder and with 2,000 files in it (argument), against its floor measured in
// the same run: the same bytes moved with plain open/read/write (the module read, the samples
// written out, read back, the module written). The "ratio" counter is load+save over the floor.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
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

// A temporary folder as drive B: holding home/me/music/mods with the module and a samples
// folder, set up once per number of files in the samples folder.
fs::path Folder(int sample_files) {
  const fs::path path = fs::temp_directory_path() / "traxel-bench-module-files";
  const fs::path mods = path / "home" / "me" / "music" / "mods";
  static int prepared = -1;
  if (prepared != sample_files) {
    fs::remove_all(path);
    fs::create_directories(mods / "samples");
    std::ofstream(mods / "big.mod", std::ios::binary) << BigModule();
    for (int i = 0; i < sample_files; ++i)
      std::ofstream(mods / "samples" / ("Old sample number " + std::to_string(i) + ".sam")) << "x";
    // Folders nobody changed lately, as a user's are.
    for (fs::path folder = mods / "samples"; folder != path.parent_path(); folder = folder.parent_path())
      fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
    dos::InitDrives("");
    dos::MountDrive('B', path.string());
    dos::SetCurrentDrive('B' - 'A');
    machine::InitMemory();
    SetDefaultSettings();
    g_settings.paths[kSamplesDir] = "B:\\HOME\\ME\\MUSIC\\MODS\\SAMPLES";
    InitialiseSong();
    prepared = sample_files;
  }
  return mods;
}

bool PlainCopy(const std::string& from, const std::string& to, std::size_t offset,
               std::size_t count) {
  const int in = open(from.c_str(), O_RDONLY);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = in >= 0 && out >= 0 && lseek(in, static_cast<off_t>(offset), SEEK_SET) >= 0;
  std::vector<char> buffer(count);
  ok = ok && read(in, buffer.data(), count) == static_cast<ssize_t>(count) &&
       write(out, buffer.data(), count) == static_cast<ssize_t>(count);
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  return ok;
}

// The floor: the module read whole, each sample written to a file of its own and read back,
// and the module written whole, in plain system calls.
double FloorSeconds(const fs::path& mods) {
  const auto start = std::chrono::steady_clock::now();
  const std::string module = (mods / "big.mod").string();
  const std::size_t size = BigModule().size();
  bool ok = PlainCopy(module, (mods / "samples" / "whole.bin").string(), 0, size);
  const std::size_t first_sample = size - 31 * static_cast<std::size_t>(kSampleBytes);
  for (int r = 0; r < 31 && ok; ++r) {
    const std::string sample = (mods / "samples" / ("s" + std::to_string(r) + ".bin")).string();
    ok = PlainCopy(module, sample, first_sample + r * static_cast<std::size_t>(kSampleBytes),
                   kSampleBytes) &&
         PlainCopy(sample, (mods / "samples" / "back.bin").string(), 0, kSampleBytes);
  }
  ok = ok && PlainCopy(module, (mods / "saved.mod").string(), 0, size);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  for (const auto& entry : fs::directory_iterator(mods / "samples"))
    if (entry.path().extension() == ".bin") fs::remove(entry.path());
  fs::remove(mods / "saved.mod");
  return ok ? took.count() : 0;
}

void LoadAndSave(benchmark::State& state) {
  const fs::path mods = Folder(static_cast<int>(state.range(0)));
  double editor = 0, floor = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    g_song.loaded = LoadModule("B:\\HOME\\ME\\MUSIC\\MODS\\BIG.MOD");
    if (!g_song.loaded) state.SkipWithError("the module did not load");
    SaveModule("B:\\HOME\\ME\\MUSIC\\MODS\\SAVED.MOD");
    if (!g_song.saved) state.SkipWithError("the module was not saved");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    editor += took.count();
    state.PauseTiming();
    DeleteExtractFiles(true);
    dos::DeleteFile("B:\\HOME\\ME\\MUSIC\\MODS\\SAVED.MOD");
    floor += FloorSeconds(mods);
    state.ResumeTiming();
  }
  state.counters["ratio"] = floor > 0 ? editor / floor : 0;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BigModule().size()));
}

BENCHMARK(LoadAndSave)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
