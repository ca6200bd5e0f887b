// Reworking a real song the way a user would, all by keys and clicks from a script: open
// octagon.mod, look up the pattern at position 5, transpose its track 2 up an octave, copy the
// pattern to a new one, rewrite the copy's last 8 rows, change a sample's volume, save. At most
// 40 keys and clicks, and the saved file differs from the loaded one in exactly those places.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/input.h"
#include "screens/screens.h"
#include "song/periods.h"
#include "tests/pattern_sheet/whole_task.h"
#include "tests/support/corpus.h"
#include "ui/events.h"

namespace {

// Main screen: Enter loads the module the list selects. 3 the sequence editor: five steps to
// position 5, which plays pattern 6; Tab opens it in the sheet; Tab track 2, Alt+PgUp up an
// octave, Ctrl+D the copy as pattern 10; End and seven Ups to row 56, eight notes; Esc, Q;
// 2 the pattern editor, Alt+V 40 the volume of the sample under its cursor (pattern 0, row 0,
// track 1 plays sample 3); Q, S saves the module it came from: Y to the copy that no position
// plays, a key past the warning that the file exists, Y to overwrite it.
constexpr char kScript[] = R"(key Enter
key 3
key .
key .
key .
key .
key .
key Tab
key Tab
key Alt+PgUp
key Ctrl+D
key End
key Up
key Up
key Up
key Up
key Up
key Up
key Up
text ZXCVBNMQ
key Esc
key Q
key 2
key Alt+V
text 40
key Enter
key Q
key S
key y
key x
key y
)";

int ActionsOf(const std::string& script) {
  std::istringstream lines(script);
  int actions = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("key ", 0) == 0 || line.rfind("click ", 0) == 0) ++actions;
    if (line.rfind("dclick ", 0) == 0) actions += 2;  // a double click is two clicks
    if (line.rfind("text ", 0) == 0) actions += static_cast<int>(line.size() - 5);
  }
  return actions;
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

constexpr size_t kHeader = 1084;
constexpr size_t kPatternBytes = 1024;

uint16_t PeriodAt(const std::string& bytes, int pattern, int row, int track) {
  const size_t at = kHeader + kPatternBytes * pattern + 16 * row + 4 * (track - 1);
  return static_cast<uint16_t>((bytes[at] & 0x0F) << 8 | static_cast<uint8_t>(bytes[at + 1]));
}

void SetCell(std::string& bytes, int pattern, int row, int track, int sample, uint16_t period) {
  const size_t at = kHeader + kPatternBytes * pattern + 16 * row + 4 * (track - 1);
  bytes[at] = static_cast<char>((sample & 0xF0) | (period >> 8));
  bytes[at + 1] = static_cast<char>(period & 0xFF);
  bytes[at + 2] = static_cast<char>((sample & 0x0F) << 4 | (bytes[at + 2] & 0x0F));
}

using CorpusRework = WholeTask;

TEST_F(CorpusRework, OctagonInAtMostFortyKeysAndClicks) {
  SKIP_WITHOUT_CORPUS();
  const std::string loaded = Bytes(corpus::Folder() / "mods" / "octagon.mod");
  WriteFile("d/octagon.mod", loaded);
  ASSERT_EQ(loaded[952 + 5], 6) << "position 5 plays pattern 6";
  EXPECT_LE(ActionsOf(kScript), 40);
  ASSERT_TRUE(input::LoadScriptText(std::string(kScript) + "shot /tmp/oct/end.png\nkey Q\n"));
  MouseAvailable = MouseDetect();
  DoubleClickCount = 200;
  MainFileScreen();
  EXPECT_EQ(input::RemainingScript(), "");

  // What the file should hold: pattern 6 with track 2 an octave up, pattern 10 a copy of it
  // with sample 1 playing C D E F G A B C from row 56 of track 2, sample 3 at volume 40.
  std::string expected = loaded;
  for (int row = 0; row < kRows; ++row) {
    const uint16_t period = PeriodAt(loaded, 6, row, 2);
    if (period == 0) continue;
    const size_t at = kHeader + kPatternBytes * 6 + 16 * row + 4;
    const uint16_t up = PeriodOfEntry(NearestEntry(period) + 12);
    expected[at] = static_cast<char>((expected[at] & 0xF0) | (up >> 8));
    expected[at + 1] = static_cast<char>(up & 0xFF);
  }
  expected.insert(kHeader + kPatternBytes * 10,
                  expected.substr(kHeader + kPatternBytes * 6, kPatternBytes));
  const uint16_t kNotes[] = {856, 762, 678, 640, 570, 508, 453, 428};
  for (int i = 0; i < 8; ++i) SetCell(expected, 10, 56 + i, 2, 1, kNotes[i]);
  expected[20 + 30 * 2 + 25] = 40;  // sample 3's volume byte
  // The copy is kept as the file keeps an unused pattern: the last order entry names it.
  expected[952 + 127] = 10;
  const std::string saved = Bytes(root_ / "d" / "octagon.mod");
  ASSERT_EQ(saved.size(), expected.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    ASSERT_EQ(static_cast<int>(static_cast<uint8_t>(saved[i])),
              static_cast<int>(static_cast<uint8_t>(expected[i])))
        << "byte " << i;
  }
}

}  // namespace
