// Loading and saving modules in an ordinary nested folder, with an empty samples folder and with
// 2,000 files in it (argument), each against its floor measured in the same run: the same file
// work done with plain open/read/write. A 31-sample module with 128 KB samples, and every
// fixture module in turn. The "ratio" counter is load+save over the floor.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/leftovers.h"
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

fs::path BenchFolder() { return fs::temp_directory_path() / "traxel-bench-module-files"; }
fs::path FloorFolder() { return BenchFolder() / "floor"; }

// A temporary folder as drive B: holding home/me/music/mods with the module and a samples
// folder, set up once per number of files in the samples folder.
fs::path Folder(int sample_files) {
  const fs::path path = BenchFolder();
  const fs::path mods = path / "home" / "me" / "music" / "mods";
  static int prepared = -1;
  if (prepared != sample_files) {
    fs::remove_all(path);
    fs::create_directories(mods / "samples");
    std::ofstream(mods / "big.mod", std::ios::binary) << BigModule();
    // The floor works in a twin folder, so that the editor's folders change only by the editor
    // between its runs, as a user's do.
    fs::create_directories(FloorFolder() / "samples");
    for (int i = 0; i < sample_files; ++i) {
      const std::string name = "Old sample number " + std::to_string(i) + ".sam";
      std::ofstream(mods / "samples" / name) << "x";
      std::ofstream(FloorFolder() / "samples" / name) << "x";
    }
    // The editor keeps a record of the files it owns in its program folder, as it does in use.
    fs::create_directories(path / "program");
    leftovers::Start((path / "program").string());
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

// What one load and save of a module does with files, to be redone in plain system calls: the
// bytes before the samples, each sample's length, the sample files the editor wrote.
struct FileWork {
  std::string module, saved;
  std::size_t head = 0;
  std::vector<std::size_t> samples;
};

// Taken from the song just loaded and saved, before its sample files are deleted.
FileWork WorkOfSong(const std::string& module_host, const std::string& saved_dos) {
  FileWork work;
  work.module = module_host;
  dos::HostPath(saved_dos, work.saved);
  std::size_t sample_bytes = 0;
  for (int r = 1; r <= g_song.sample_count; ++r) {
    const auto length = static_cast<std::size_t>(g_song.samples[r].length);
    if (length == 0) continue;
    work.samples.push_back(length);
    sample_bytes += length;
  }
  const std::size_t saved_size = fs::file_size(work.saved);
  work.head = saved_size > sample_bytes ? saved_size - sample_bytes : 0;
  return work;
}

bool ReadAll(int file, std::vector<char>& buffer, std::size_t count) {
  buffer.resize(count);
  return read(file, buffer.data(), count) >= 0;  // a module cut short reads less
}

bool WriteAll(int file, const std::vector<char>& buffer) {
  return write(file, buffer.data(), buffer.size()) == static_cast<ssize_t>(buffer.size());
}

// The floor: the same file work in plain open/read/write, in the twin folder. The module is
// read once, each sample written to a file of its own in the samples folder; then the module is
// written, each sample read back from its file into it.
double FloorSeconds(const FileWork& work) {
  const fs::path samples = FloorFolder() / "samples";
  const auto start = std::chrono::steady_clock::now();
  std::vector<char> head, buffer;
  std::vector<std::string> files;
  const int module = open(work.module.c_str(), O_RDONLY);
  bool ok = module >= 0 && ReadAll(module, head, work.head);
  for (std::size_t i = 0; ok && i < work.samples.size(); ++i) {
    files.push_back((samples / ("floor" + std::to_string(i) + ".bin")).string());
    const int out = open(files.back().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ok = out >= 0 && ReadAll(module, buffer, work.samples[i]) && WriteAll(out, buffer);
    if (out >= 0) ok = close(out) == 0 && ok;
  }
  if (module >= 0) close(module);
  const std::string saved = (FloorFolder() / "saved.mod").string();
  const int out = open(saved.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ok = ok && out >= 0 && WriteAll(out, head);
  for (std::size_t i = 0; ok && i < files.size(); ++i) {
    const int in = open(files[i].c_str(), O_RDONLY);
    ok = in >= 0 && ReadAll(in, buffer, work.samples[i]) && WriteAll(out, buffer);
    if (in >= 0) close(in);
  }
  if (out >= 0) ok = close(out) == 0 && ok;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  for (const std::string& file : files) fs::remove(file);
  fs::remove(saved);
  return ok ? took.count() : 0;
}

// One load and save by the editor, timed; fills the file work it did. False when it failed.
bool EditorLoadAndSave(const std::string& module_dos, const std::string& module_host,
                       const std::string& saved_dos, double& seconds, FileWork& work) {
  const auto start = std::chrono::steady_clock::now();
  g_song.loaded = LoadModule(module_dos).loaded;
  if (g_song.loaded) SaveModule(saved_dos);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  seconds = took.count();
  const bool ok = g_song.loaded && g_song.saved;
  if (ok) work = WorkOfSong(module_host, saved_dos);
  return ok;
}

void DeleteEditorFiles(const std::string& saved_dos) {
  DeleteExtractFiles(true);
  dos::DeleteFile(saved_dos);
}

void LoadAndSave(benchmark::State& state) {
  const fs::path mods = Folder(static_cast<int>(state.range(0)));
  double editor = 0, floor = 0;
  for (auto _ : state) {
    double seconds = 0;
    FileWork work;
    if (!EditorLoadAndSave("B:\\HOME\\ME\\MUSIC\\MODS\\BIG.MOD", (mods / "big.mod").string(),
                           "B:\\HOME\\ME\\MUSIC\\MODS\\SAVED.MOD", seconds, work)) {
      state.SkipWithError("the module did not load and save");
      break;
    }
    state.PauseTiming();
    DeleteEditorFiles("B:\\HOME\\ME\\MUSIC\\MODS\\SAVED.MOD");
    editor += seconds;
    floor += FloorSeconds(work);
    state.ResumeTiming();
  }
  state.counters["ratio"] = floor > 0 ? editor / floor : 0;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BigModule().size()));
}

BENCHMARK(LoadAndSave)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

struct Fixture {
  std::string dos, host;
};

// Every module of the real-module corpus copied into the nested folder, with its name as the
// editor sees it; none without the corpus.
std::vector<Fixture> Fixtures(const fs::path& mods) {
  std::vector<Fixture> fixtures;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(TRAXEL_FIXTURES) / "mods", error)) {
    if (entry.path().extension() != ".mod") continue;
    const fs::path copy = mods / entry.path().filename();
    fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
    Fixture fixture{"", copy.string()};
    if (dos::DosPathOfHost(fixture.host, fixture.dos)) fixtures.push_back(fixture);
  }
  fs::last_write_time(mods, fs::file_time_type::clock::now() - std::chrono::hours(1));
  return fixtures;
}

// Every fixture module loaded and saved in turn; "ratio" is the editor's time over the floor's
// for all of them, "worst" the largest ratio of one module, "modules" how many loaded.
void FixturesLoadAndSave(benchmark::State& state) {
  const fs::path mods = Folder(static_cast<int>(state.range(0)));
  const std::vector<Fixture> fixtures = Fixtures(mods);
  if (fixtures.empty()) {
    state.SkipWithError("real-module corpus not found (set TRAXEL_FIXTURES_DIR)");
    return;
  }
  const std::string saved = "B:\\HOME\\ME\\MUSIC\\MODS\\SAVED.MOD";
  std::vector<double> editor(fixtures.size()), floor(fixtures.size());
  int loaded = 0;
  std::string failed;
  for (auto _ : state) {
    loaded = 0;
    failed.clear();
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
      double seconds = 0;
      FileWork work;
      const bool ok = EditorLoadAndSave(fixtures[i].dos, fixtures[i].host, saved, seconds, work);
      state.PauseTiming();
      DeleteEditorFiles(saved);
      if (ok) {
        ++loaded;
        editor[i] += seconds;
        floor[i] += FloorSeconds(work);
      } else {
        failed += " " + fs::path(fixtures[i].host).filename().string();
      }
      state.ResumeTiming();
    }
  }
  double editor_total = 0, floor_total = 0, worst = 0;
  std::string worst_module;
  for (std::size_t i = 0; i < fixtures.size(); ++i) {
    editor_total += editor[i];
    floor_total += floor[i];
    if (floor[i] > 0 && editor[i] / floor[i] > worst) {
      worst = editor[i] / floor[i];
      worst_module = fs::path(fixtures[i].host).filename().string();
    }
  }
  state.counters["ratio"] = floor_total > 0 ? editor_total / floor_total : 0;
  state.counters["worst"] = worst;
  state.counters["modules"] = loaded;
  state.SetLabel("worst " + worst_module + (failed.empty() ? "" : "; not loaded:" + failed));
}

BENCHMARK(FixturesLoadAndSave)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
