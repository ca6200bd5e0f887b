// Fuzzes loading a module: the input is the module file, loaded from drive M: with the samples
// extracted to M:\SAMPLES, then saved again when it loaded. Loading must refuse or read any
// bytes without touching memory it does not own, and leave no sample file behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_fs.h"
#include "platform/machine.h"
#include "song/module_files.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/settings.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "traxel-fuzz-module-loader";
    std::filesystem::create_directories(path / "samples");
    dos::InitDrives("");
    dos::MountDrive('M', path.string());
    // Only M: exists, so nothing the module holds can reach other files of the host.
    dos::SetCurrentDrive('M' - 'A');
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (letter != 'M') dos::UnmountDrive(letter);
    }
    machine::InitMemory();
    SetDefaultSettings();
    g_settings.paths[kSamplesDir] = "M:\\SAMPLES";
    InitialiseSong();
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = Folder();
  {
    std::ofstream module(folder / "fuzz.mod", std::ios::binary | std::ios::trunc);
    module.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  g_song.loaded = false;  // no question about the song of the previous input
  g_song.loaded = LoadModule("M:\\FUZZ.MOD").loaded;
  if (g_song.loaded) {
    std::filesystem::remove(folder / "saved.mod");  // so that saving asks nothing
    SaveModule("M:\\SAVED.MOD");
    if (!g_song.saved) std::abort();  // every sample file of a loaded song is complete
  }
  DeleteExtractFiles(true);
  std::error_code error;
  if (!std::filesystem::is_empty(folder / "samples", error)) std::abort();
  return 0;
}
