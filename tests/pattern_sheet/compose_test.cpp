// A new song written the way a user would, all by keys from a script: two samples from sound
// files, a bass pattern and a drum pattern of 16 rows each (a pattern break ends them), the
// order A A B A, a listen, a save. At most 90 keys, and the saved file holds exactly those
// cells, in its bytes and as libxmp reads it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input.h"
#include "screens/screens.h"
#include "tests/pattern_sheet/whole_task.h"
#include "tests/support/xmp_reader.h"
#include "ui/events.h"

namespace {

namespace fs = std::filesystem;

// Main screen: O new song; 1 the sample manager: list the WAV files, install the first into
// slot 1 as "B", the second into slot 2 as "D"; 2 the pattern editor, Ins a second pattern,
// Tab the sheet: edit step 4, bass on track 1 of pattern 0, a break on row 15; Ctrl+Right to
// pattern 1, sample 02 and drums on track 2, a break on row 15; Esc, Q; 3 the sequence editor:
// four positions, the third playing pattern 1; F5 to listen, F8; S, the name, Enter.
constexpr char kScript[] = R"(key O
key 1
key F
text *.WAV
key Enter
key Enter
key Space
text B
key Enter
key Tab
key Down
key Tab
key Down
key Enter
key Space
text D
key Enter
key Q
key 2
key Ins
key Tab
key F10
key F10
key F10
text ZZBV
key Up
key Right
key Right
text D00
key Ctrl+Right
key Tab
key Home
key Right
text 02
key Left
key Home
text QQQQ
key Up
key Right
key Right
text D00
key Esc
key Q
key 3
key T
text 4
key Enter
key .
key .
key +
key Q
key F5
wait 300
key F8
key S
text SONG
key Enter
)";

int KeysOf(const std::string& script) {
  std::istringstream lines(script);
  int keys = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("key ", 0) == 0) ++keys;
    if (line.rfind("text ", 0) == 0) keys += static_cast<int>(line.size() - 5);
  }
  return keys;
}

void WriteWav(const fs::path& path, double hertz, int frames) {
  SF_INFO format{};
  format.samplerate = 16574;
  format.channels = 1;
  format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* wav = sf_open(path.c_str(), SFM_WRITE, &format);
  ASSERT_NE(wav, nullptr);
  std::vector<short> sound(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    sound[static_cast<std::size_t>(i)] =
        static_cast<short>(12000 * std::sin(6.283185 * hertz * i / 16574) * (frames - i) / frames);
  }
  sf_write_short(wav, sound.data(), frames);
  sf_close(wav);
}

constexpr std::size_t kHeader = 600;

struct Cell {
  int sample = 0, period = 0, effect = 0, parameter = 0;
  bool operator==(const Cell&) const = default;
};

Cell CellOf(const std::string& bytes, int pattern, int row, int track) {
  const auto b = [&](int i) {
    return static_cast<uint8_t>(bytes[kHeader + 1024 * pattern + 16 * row + 4 * track + i]);
  };
  return {(b(0) & 0xF0) | (b(2) >> 4), ((b(0) & 0x0F) << 8) | b(1), b(2) & 0x0F, b(3)};
}

using Composing = WholeTask;

TEST_F(Composing, TwoPatternsOfBassAndDrumsInAtMostNinetyKeys) {
  WriteWav(root_ / "e" / "bass.wav", 110, 8000);
  WriteWav(root_ / "e" / "drums.wav", 60, 4000);
  const std::string script = std::string(kScript) + "key Q\n";
  EXPECT_LE(KeysOf(kScript), 90);
  ASSERT_TRUE(input::LoadScriptText(script));
  MouseAvailable = MouseDetect();
  MainFileScreen();
  EXPECT_EQ(input::RemainingScript(), "");

  std::ifstream file(root_ / "d" / "song.mod", std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(file), {});
  // A new song has 15 slots: 600 bytes of header and order list, no signature.
  ASSERT_EQ(bytes.size(), kHeader + 2 * 1024 + 8000 + 4000) << "two patterns, two samples";
  EXPECT_EQ(bytes[470], 4);
  EXPECT_EQ(bytes.substr(472, 4), std::string("\0\0\x01\0", 4));
  // Every cell of both patterns: only the notes and breaks written.
  for (int pattern = 0; pattern < 2; ++pattern) {
    for (int row = 0; row < kRows; ++row) {
      for (int track = 0; track < kTracks; ++track) {
        Cell expected;
        const int written_track = pattern == 0 ? 0 : 1;
        if (track == written_track && row % 4 == 0 && row < 16) {
          static constexpr int kBass[] = {856, 856, 570, 640};  // C-1 C-1 G-1 F-1
          expected.sample = pattern + 1;
          expected.period = pattern == 0 ? kBass[row / 4] : 428;
        }
        if (track == written_track && row == 15) expected.effect = 0xD;
        EXPECT_TRUE(CellOf(bytes, pattern, row, track) == expected)
            << "pattern " << pattern << " row " << row << " track " << track + 1;
      }
    }
  }
  const XmpModule xmp = ReadWithXmp((root_ / "d" / "song.mod").string());
  ASSERT_TRUE(xmp.loaded);
  EXPECT_EQ(xmp.order, (std::vector<int>{0, 0, 1, 0}));
  // libxmp numbers the notes from three octaves below the table: C-1 is 49.
  EXPECT_EQ(xmp.At(0, 0, 0).note, 49);
  EXPECT_EQ(xmp.At(0, 8, 0).note, 56);
  EXPECT_EQ(xmp.At(0, 12, 0).note, 54);
  EXPECT_EQ(xmp.At(1, 4, 1).note, 61);
  EXPECT_EQ(xmp.At(1, 4, 1).sample, 2);
  EXPECT_EQ(xmp.At(0, 15, 0).effect, 0xD);
  ASSERT_EQ(xmp.samples.size(), 15u);
  EXPECT_EQ(xmp.samples[0].length, 8000);
  EXPECT_EQ(xmp.samples[1].length, 4000);
}

}  // namespace
