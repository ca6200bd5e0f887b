// Helpers of the song test fixture that need the file system.
#include "tests/song/song_test_support.h"

#include <algorithm>
#include <filesystem>

#include "song/sample_files.h"

void SongTest::DeleteAllExtractFiles() { DeleteExtractFiles(true); }

std::vector<std::string> SongTest::SampleFolder() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(drive_.HostPath("samples"), error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
