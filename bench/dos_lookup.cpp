// How long the file layer takes to open a file and to list a directory when the directory is
// large and full of long names that all need aliases (a samples folder after years of use).
// Argument: the number of entries.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_fs.h"

namespace {

namespace fs = std::filesystem;

class BigFolder {
 public:
  explicit BigFolder(int entries)
      : path_(fs::temp_directory_path() / ("traxel-bench-" + std::to_string(entries))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
    for (int i = 0; i < entries; ++i)
      std::ofstream(path_ / ("Sample number " + std::to_string(i) + ".sam")) << "x";
    dos::MountDrive('T', path_.string());
    dos::SetCurrentDrive('T' - 'A');
  }
  // Dates the folder back by another second, as another program's change would move it, so
  // that the next look lists it again.
  void Touch() {
    timespec times[2] = {{1000000000 + ++touched_, 0}, {1000000000 + touched_, 0}};
    utimensat(AT_FDCWD, path_.c_str(), times, 0);
  }
  ~BigFolder() {
    dos::UnmountDrive('T');
    fs::remove_all(path_);
  }

 private:
  fs::path path_;
  long touched_ = 0;
};

void BM_OpenByAlias(benchmark::State& state) {
  BigFolder folder(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    dos::FileHandle handle = dos::kNoFile;
    if (dos::OpenFile("SAMPLE~9.SAM", handle) != dos::kOk) state.SkipWithError("not found");
    dos::CloseFile(handle);
  }
}
BENCHMARK(BM_OpenByAlias)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ListEverything(benchmark::State& state) {
  BigFolder folder(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    dos::SearchRecord record;
    int found = 0;
    for (int r = dos::FindFirst("*.*", 49, record); r == dos::kOk; r = dos::FindNext(record))
      ++found;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_ListEverything)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// The folder listed and its names aliased anew, as the first look of a fresh editor does.
void BM_ListAndAlias(benchmark::State& state) {
  BigFolder folder(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    folder.Touch();
    state.ResumeTiming();
    benchmark::DoNotOptimize(dos::FileExists("SAMPLE~9.SAM"));
  }
}
BENCHMARK(BM_ListAndAlias)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same for a plain 8.3 name, which needs the folder listed but no alias worked out.
void BM_ListAndFindAPlainName(benchmark::State& state) {
  BigFolder folder(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    folder.Touch();
    state.ResumeTiming();
    benchmark::DoNotOptimize(dos::FileExists("PLAIN.SAM"));
  }
}
BENCHMARK(BM_ListAndFindAPlainName)->Arg(2000)->Unit(benchmark::kMillisecond);

// A load's sample files: 24 made and deleted again in one operation in the folder, its listing
// kept in step by hand.
void BM_OwnFilesMadeAndDeleted(benchmark::State& state) {
  BigFolder folder(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    dos::Operation operation;
    for (int i = 0; i < 24; ++i) {
      dos::FileHandle handle = dos::kNoFile;
      if (dos::CreateNewFile("NEW" + std::to_string(i) + ".SAM", handle) != dos::kOk)
        state.SkipWithError("not made");
      dos::CloseFile(handle);
    }
    for (int i = 0; i < 24; ++i) dos::DeleteFile("NEW" + std::to_string(i) + ".SAM");
  }
}
BENCHMARK(BM_OwnFilesMadeAndDeleted)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
