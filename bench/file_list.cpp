// The main screen's file list of a mods folder 12 folders deep (every fixture module and a
// samples folder): the modules by the mask, then the folders, in one operation, as the screen
// builds it at the start and after each save. Argument 1 has a module saved over first (outside
// the timing), so that the list meets the folder as a save leaves it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/dos_fs.h"
#include "ui/file_list.h"

namespace {

namespace fs = std::filesystem;

class ModsFolder {
 public:
  ModsFolder() {
    // 12 folders below the root, as in the first-load benchmark ("/" counts as one part).
    fs::path mods = root_;
    const auto above = std::distance(root_.begin(), root_.end());
    for (auto level = above; level < 12; ++level) mods /= "folder" + std::to_string(level);
    mods /= "mods";
    fs::remove_all(root_);
    fs::create_directories(mods / "samples");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(TRAXEL_FIXTURES) / "mods", error))
      if (entry.path().extension() == ".mod")
        fs::copy_file(entry.path(), mods / entry.path().filename());
    dos::MountDrive('C', "/");
    std::string dos_path;
    dos::DosPathOfHost(mods.string(), dos_path);
    dos::ChangeDirectory(dos_path);
    dos::SetCurrentDrive(2);
    mods_ = mods;
  }
  ~ModsFolder() {
    fs::remove_all(root_);
  }
  bool Ready() const { return !fs::is_empty(mods_); }

 private:
  fs::path root_ = fs::temp_directory_path() / "traxel-bench-file-list";
  fs::path mods_;
};

// Writes the first module again through a replacement, as a save does.
void SaveOver(const std::string& name) {
  dos::FileHandle handle = dos::kNoFile;
  if (dos::CreateReplacement(name, handle) == dos::kOk) dos::FinishReplacement(handle, true);
}

void BM_ModsFolderList(benchmark::State& state) {
  ModsFolder folder;
  if (!folder.Ready()) {
    state.SkipWithError("real-module corpus not found (set TRAXEL_FIXTURES_DIR)");
    return;
  }
  const bool after_save = state.range(0) != 0;
  FileList list;
  for (auto _ : state) {
    if (after_save) {
      state.PauseTiming();
      {
        dos::Operation operation;
        SaveOver("ZONE-2A.MOD");
      }
      state.ResumeTiming();
    }
    dos::Operation operation;
    ClearFileList(list);
    AddByMask(list, "*.MOD", kSearchFiles, kTakeFiles);
    AddByMask(list, "*.*", kSearchDirectories, kTakeDirectories);
    benchmark::DoNotOptimize(list.count());
  }
}
BENCHMARK(BM_ModsFolderList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
