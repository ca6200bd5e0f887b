// Fuzzes loading, saving and dropping a song in a samples folder that already holds the
// user's files, with a [SAMPLES] map that names them: long host names, a link that leads
// nowhere, a folder, a file of a generated name, a device name. Whatever the module holds,
// every file that was there before is there after, unchanged, and nothing appears outside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/dos_fs.h"
#include "platform/machine.h"
#include "song/module_files.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/settings.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / "traxel-fuzz-user-files";
    fs::create_directories(path);
    dos::InitDrives("");
    for (char letter = 'A'; letter <= 'Z'; ++letter) dos::UnmountDrive(letter);
    dos::MountDrive('M', path.string());
    dos::SetCurrentDrive('M' - 'A');
    machine::InitMemory();
    InitialiseSong();
    return path;
  }();
  return folder;
}

// The user's folder as it is before every input.
void PutUserFiles(const fs::path& samples) {
  std::error_code error;
  fs::remove_all(samples, error);
  fs::create_directories(samples / "bass.sam");
  std::ofstream(samples / "my kick.sam") << "kick";        // 4 bytes
  std::ofstream(samples / "hat[2].sam") << "hat!hat!";     // 8 bytes
  std::ofstream(samples / "piano.sam") << "pi";            // 2 bytes
  std::ofstream(samples / "$$ABCDEF.$$$") << "temp";
  fs::create_symlink(samples.parent_path() / "outside" / "drum.sam", samples / "drum.sam");
}

std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      files[name] = "(folder)";
    }
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& folder = Folder();
  PutUserFiles(folder / "samples");
  std::error_code error;
  fs::remove_all(folder / "outside", error);
  fs::create_directories(folder / "outside");
  fs::remove(folder / "saved.mod", error);
  {
    std::ofstream module(folder / "fuzz.mod", std::ios::binary | std::ios::trunc);
    module.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  SetDefaultSettings();
  g_settings.paths[kSamplesDir] = "M:\\SAMPLES";
  g_settings.delete_all_temps = size % 2 == 0;
  g_settings.sample_map = {{"KICK", "MY KICK.SAM", -1}, {"HAT", "HAT[2].SAM", -1},
                           {"PIANO", "PIANO.SAM", -1}, {"DRUM", "DRUM.SAM", -1},
                           {"BASS", "BASS.SAM", -1},   {"AUX", "AUX.SAM", -1},
                           {"TEMP", "$$ABCDEF.$$$", -1}, {"EMPTY", "", -1}};
  const auto before = Snapshot(folder / "samples");

  g_song.loaded = false;
  g_song.loaded = LoadModule("M:\\FUZZ.MOD").loaded;
  if (g_song.loaded) SaveModule("M:\\SAVED.MOD");
  DeleteExtractFiles(g_settings.delete_all_temps);

  auto after = Snapshot(folder / "samples");
  for (const auto& [name, contents] : before) {
    if (after[name] != contents) std::abort();  // a file of the user's changed or went
  }
  if (!fs::is_empty(folder / "outside")) std::abort();  // a file made through the link
  return 0;
}
