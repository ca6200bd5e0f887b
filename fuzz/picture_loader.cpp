// Fuzzes the picture store's loader: the input's first line is the name asked for, the rest is
// the content of PICTURE.TXP in the PICTURES directory (drive P:). Loading, naming and drawing
// must hold up whatever the name and the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "pictures/pictures.h"
#include "platform/dos_fs.h"
#include "platform/machine.h"
#include "ui/settings.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "traxel-fuzz-picture-loader";
    std::filesystem::create_directories(path);
    dos::InitDrives("");
    dos::MountDrive('P', path.string());
    // Only P: exists, so no name can reach other files of the host.
    dos::SetCurrentDrive('P' - 'A');
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      if (letter != 'P') dos::UnmountDrive(letter);
    machine::InitMemory();
    SetDefaultSettings();
    g_settings.paths[kPicturesDir] = "P:\\";
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = Folder();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  const std::string name = input.substr(0, line_end);
  const std::string content = line_end == std::string::npos ? "" : input.substr(line_end + 1);
  {
    std::ofstream file(folder / "picture.txp", std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  InitPictureStore();
  PictureCapacity = 4;
  int16_t first = LoadPicture(name);
  int16_t again = LoadPicture(name);
  // A name asked for twice is shared, unless it was too long to be found again.
  if (first > 0 && again != first && again != first + 1) __builtin_trap();
  if (PictureCount > PictureCapacity) __builtin_trap();
  for (int16_t n = -1; n <= PictureCount + 1; ++n) {
    PictureName(n);
    DrawPicture(600, 450, n);
  }
  return 0;
}
