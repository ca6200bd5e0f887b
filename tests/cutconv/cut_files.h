// Test helpers for the converter: CUT pictures built in memory by a small encoder of our own,
// and drive T: on a temporary folder with the screen open for decoding.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "tests/support/temp_drive.h"

namespace cut_test {

inline void PutWord(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// A CUT file from rows of packet bytes as they stand (each row's byte count is their size).
inline std::vector<uint8_t> RawCut(int width, const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> out;
  PutWord(out, width);
  PutWord(out, static_cast<int>(rows.size()));
  PutWord(out, 0);
  for (const auto& row : rows) {
    PutWord(out, static_cast<int>(row.size()));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// Packs one row the way CUT files do: three or more equal values as a run packet, the rest as
// literal packets, at most 127 pixels a packet, closed by a count byte of 0.
inline std::vector<uint8_t> PackRow(const uint8_t* values, int width) {
  std::vector<uint8_t> row;
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 127 && values[x + run] == values[x]) ++run;
    if (run >= 3) {
      row.push_back(static_cast<uint8_t>(0x80 | run));
      row.push_back(values[x]);
      x += run;
      continue;
    }
    int start = x;
    while (x < width && x - start < 127 &&
           !(x + 2 < width && values[x] == values[x + 1] && values[x] == values[x + 2]))
      ++x;
    row.push_back(static_cast<uint8_t>(x - start));
    row.insert(row.end(), values + start, values + x);
  }
  row.push_back(0);
  return row;
}

// values: width x height, row by row.
inline std::vector<uint8_t> EncodeCut(int width, int height, const std::vector<uint8_t>& values) {
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < height; ++y) rows.push_back(PackRow(values.data() + y * width, width));
  return RawCut(width, rows);
}

inline std::vector<uint8_t> ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each pixel's stored value as ImageMagick decodes the picture (width x height bytes), or an
// empty result when ImageMagick is not there.
inline std::vector<uint8_t> ImageMagickValues(const std::filesystem::path& cut,
                                              const std::filesystem::path& scratch) {
  std::filesystem::path gray = scratch / "imagemagick.gray";
  std::filesystem::remove(gray);
  std::string command = "convert '" + cut.string() + "' -depth 8 'gray:" + gray.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return ReadHostFile(gray);
}

// Drive T: on a temporary folder, with the screen open for decoding.
class DriveAndScreen : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
  }
  void TearDown() override { gfx::CloseScreen(); }

  std::filesystem::path Host(const std::string& name) { return drive_.HostPath(name); }
  std::filesystem::path Scratch() { return drive_.Host(); }
  uint8_t Screen(int x, int y) { return gfx::Pixels()[y * gfx::kWidth + x]; }

  TempDrive drive_{'T'};
};

}  // namespace cut_test
