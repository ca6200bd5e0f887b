// The sheet's block keys driven by scripts: marking with Shift and the cursor keys and Ctrl+A,
// copy, cut, paste (clipped at row 63 and track 4), Del on a block, transposing, duplicating the
// pattern, a plain cursor key ending the marking, the highlighted block, and each command one
// step that undo and redo take back and do again exactly.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "history/history.h"
#include "pattern_sheet/pattern_sheet.h"
#include "pattern_sheet/sheet_state.h"
#include "platform/graphics.h"
#include "song/periods.h"
#include "tests/pattern_editor/editor_test_support.h"
#include "tests/pattern_sheet/sheet_driver.h"

namespace {

std::vector<Pattern> Patterns() { return {g_song.patterns.begin(), g_song.patterns.end()}; }

// Every cell of pattern 0 different (tracks 1..4); pattern 1 stays empty.
NoteCell Original(int row, int track) {
  NoteCell cell;
  // Entries run from 13 to 48, so the octave up that a case asks for reaches entry 60 at most.
  // Cells on a diagonal, such as row 1 of track 2 and row 2 of track 1, share a period and differ
  // in sample and parameter.
  cell.period = PeriodOfEntry(13 + (row + track) % 36);
  cell.sample = static_cast<uint8_t>(track);
  cell.effect = 0xC;
  cell.parameter = static_cast<uint8_t>(row * 4 + track);
  return cell;
}

const NoteCell& At(int pattern, int row, int track) { return PatternAt(pattern)->cells[row][track - 1]; }

// The test with the table of keys also calls SetUp by hand before each case, so it has to reset
// whatever a script can change: song, sheet settings, clipboard and history.
class SheetBlocks : public testing::Test {
 protected:
  void SetUp() override {
    editor_test::MakeSong(2);
    for (int row = 0; row < kRows; ++row) {
      for (int track = 1; track <= kTracks; ++track) {
        PatternAt(0)->cells[row][track - 1] = Original(row, track);
      }
    }
    editor_test::Allocate(1);
    SetTypingOctave(1);
    g_sheet.edit_step = 1;
    g_sheet.recording = true;
    TheClipboard() = Clipboard{};
    ClearHistory();
  }
};

// `start` is pattern, row and track, with tracks counted from 1. `steps` is how many undos bring
// the song back, and an empty `undo_line` leaves the wording unchecked.
struct KeyCase {
  const char* what;
  SheetPlace start;
  const char* script;
  const char* undo_line;  // of the last step
  int steps;
  std::function<void()> check;
};

// Pattern 0's cells outside the rows and tracks given are as they were.
void ExpectOthersKept(const Block& changed) {
  for (int row = 0; row < kRows; ++row) {
    for (int track = 1; track <= kTracks; ++track) {
      // Inside `changed` a cell is compared with itself and passes, so each case has to check
      // those cells on its own.
      const NoteCell expected = changed.Holds(row, track) ? At(0, row, track) : Original(row, track);
      ASSERT_EQ(At(0, row, track), expected) << row << "/" << track;
    }
  }
}

TEST_F(SheetBlocks, EachKeyDoesItsCommandAsOneStep) {
  const std::vector<KeyCase> cases = {
      {"marked block copied, a plain key, pasted at the cursor", {0, 4, 2},
       "key Shift+Down\nkey Shift+Down\nkey Shift+Down\nkey Shift+Right\nkey Ctrl+C\nkey PgDn\n"
       "key Ctrl+V",
       "Undo: paste 4 rows x 2 tracks in pattern 0", 1,
       [] {  // the cursor ended the marking at row 7, track 3, and went 16 rows down
         // Three rows down and one track right from (4, 2) mark rows 4 to 7 of tracks 2 and 3. The
         // paste starts at the cursor, row 7 + 16 = 23 of track 3, and not at the column the block
         // came from.
         for (int r = 0; r < 4; ++r) {
           EXPECT_EQ(At(0, 23 + r, 3), Original(4 + r, 2));
           EXPECT_EQ(At(0, 23 + r, 4), Original(4 + r, 3));
         }
         ExpectOthersKept(BlockBetween(23, 3, 26, 4));
       }},
      {"a track pasted at row 63 of track 4 leaves out what falls past them", {0, 0, 1},
       "key Ctrl+A\nkey Ctrl+C\nkey End\nkey Tab\nkey Tab\nkey Tab\nkey Ctrl+V",
       "Undo: paste 1 row x 1 track in pattern 0", 1,
       [] {
         // One Ctrl+A marks the 64 rows of track 1. From row 63 only the first of them fits, so a
         // single cell changes.
         EXPECT_EQ(At(0, 63, 4), Original(0, 1));
         ExpectOthersKept(BlockBetween(63, 4, 63, 4));
       }},
      {"Ctrl+A twice and Del clear the pattern", {0, 9, 3}, "key Ctrl+A\nkey Ctrl+A\nkey Del",
       "Undo: clear 64 rows x 4 tracks in pattern 0", 1,
       [] {
         // The second Ctrl+A widens the marking from the track to all four, so no cell is left to
         // compare with Original.
         for (const auto& row : PatternAt(0)->cells) {
           for (const NoteCell& cell : row) ASSERT_EQ(cell, NoteCell{});
         }
       }},
      {"Ctrl+X with nothing marked cuts the cell, Ctrl+V puts it one row down", {0, 30, 2},
       "key Ctrl+X\nkey Down\nkey Ctrl+V", "Undo: paste 1 row x 1 track in pattern 0", 2,
       [] {
         // The cut and the paste are separate steps, hence two undos; the line expected is that of
         // the paste, the later one.
         EXPECT_EQ(At(0, 30, 2), NoteCell{});
         EXPECT_EQ(At(0, 31, 2), Original(30, 2));
         ExpectOthersKept(BlockBetween(30, 2, 31, 2));
       }},
      {"Alt+PgUp with nothing marked: the track up an octave", {0, 12, 3}, "key Alt+PgUp",
       "Undo: transpose +12, 64 rows x 1 track in pattern 0", 1,
       [] {
         for (int row = 0; row < kRows; ++row) {
           NoteCell up = Original(row, 3);
           up.period = PeriodOfEntry(NearestEntry(up.period) + 12);
           // Fields are compared one by one because a transpose also fills in note and octave,
           // which Original leaves at their defaults.
           ASSERT_EQ(At(0, row, 3).period, up.period) << row;
           ASSERT_EQ(At(0, row, 3).sample, up.sample) << row;
         }
         ExpectOthersKept(TrackBlock(3));
       }},
      {"Shift+End and a Shift+Right past track 4 mark to the corner; Alt+Down", {0, 60, 4},
       "key Shift+End\nkey Shift+Right\nkey Alt+Down",
       "Undo: transpose -1, 4 rows x 1 track in pattern 0", 1,
       [] {
         // Row 60 holds entry 13 + 64 % 36 = 41 and goes to 40; row 63 holds 44 and goes to 43.
         // Shift+Right has no track 5 to reach, so the block stays one track wide.
         EXPECT_EQ(At(0, 60, 4).period, PeriodOfEntry(NearestEntry(Original(60, 4).period) - 1));
         EXPECT_EQ(At(0, 63, 4).period, PeriodOfEntry(NearestEntry(Original(63, 4).period) - 1));
         ExpectOthersKept(BlockBetween(60, 4, 63, 4));
       }},
      {"a plain cursor key ends the marking: Del then clears one field", {0, 40, 1},
       "key Shift+Down\nkey Shift+Down\nkey Up\nkey Del", "", 1,
       [] {
         // The cursor went from row 40 to 42 and back up to 41. Had the marking survived, Del
         // would have emptied whole cells; here the period goes and the effect stays.
         EXPECT_EQ(At(0, 41, 1).period, 0);
         EXPECT_EQ(At(0, 41, 1).effect, Original(41, 1).effect);
         ExpectOthersKept(BlockBetween(41, 1, 41, 1));
       }},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before ended with its edits redone, so the song must be built again.
    SetUp();
    const std::vector<Pattern> before = Patterns();
    RunSheet(c.script, c.start);
    c.check();
    const std::vector<Pattern> after = Patterns();
    EXPECT_EQ(UndoableSteps(), c.steps);
    for (int i = 0; i < c.steps; ++i) {
      ASSERT_TRUE(Undo());
      // Undo takes the newest step first, so the first pass is the one that names the last
      // command.
      if (i == 0 && c.undo_line[0] != '\0') {
        EXPECT_EQ(HistoryLine(), c.undo_line);
      }
    }
    EXPECT_EQ(Patterns(), before);
    for (int i = 0; i < c.steps; ++i) ASSERT_TRUE(Redo());
    EXPECT_EQ(Patterns(), after);
  }
}

TEST_F(SheetBlocks, CtrlDShowsACopyAsANewPatternAtTheSameRowAndTrack) {
  const SheetPlace left = RunSheet("key Ctrl+D", {0, 17, 3});
  // The song had patterns 0 and 1, so the copy becomes pattern 2, and the sheet is already showing
  // it when the Esc that RunSheet adds leaves.
  EXPECT_EQ(left.pattern, 2);
  EXPECT_EQ(left.row, 17);
  EXPECT_EQ(left.track, 3);
  // An ASSERT, since the next line reads through the pointer to pattern 2.
  ASSERT_EQ(g_song.pattern_count(), 3);
  EXPECT_EQ(*PatternAt(2), *PatternAt(0));
  EXPECT_FALSE(g_song.saved);
}

TEST_F(SheetBlocks, TheMarkedBlockIsDrawnHighlighted) {
  RunSheet("key Shift+Down\nkey Shift+Right", {0, 10, 2});
  // The cursor row (11) is drawn in the middle; rows 10 and 11 of tracks 2 and 3 are marked.
  const auto y = [](int row) { return kFirstRowY + (row - 11 + kShownRows / 2) * kRowPitch + 4; };
  // The two hits are opposite corners of the marked block. The three misses lie just outside it: a
  // track to the left, a track to the right and the row below.
  EXPECT_EQ(gfx::GetPixel(TrackX(2) - 4, y(10)), gfx::kMagenta);
  EXPECT_EQ(gfx::GetPixel(TrackX(3) - 4, y(11)), gfx::kMagenta);
  EXPECT_NE(gfx::GetPixel(TrackX(1) - 4, y(10)), gfx::kMagenta);
  EXPECT_NE(gfx::GetPixel(TrackX(4) - 4, y(10)), gfx::kMagenta);
  EXPECT_NE(gfx::GetPixel(TrackX(2) - 4, y(12)), gfx::kMagenta);
}

}  // namespace
