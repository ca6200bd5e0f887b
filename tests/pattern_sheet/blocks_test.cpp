// The block commands on a song built in the test: what each does to the cells, at the edges of
// the pattern and with a clipped paste, the transposes at the ends of the note table, the
// duplicate at the pattern limit, and that each is one step whose undo and redo give back the
// song exactly, with an undo line that names it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "history/history.h"
#include "pattern_sheet/blocks.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "song/periods.h"
#include "song/song.h"

namespace {

// Copies the patterns out by value, so a snapshot taken before a command keeps the old cells while
// the song itself is edited.
std::vector<Pattern> Patterns() { return {g_song.patterns.begin(), g_song.patterns.end()}; }

// Every cell different: period from the table by row, sample by track, effect and parameter
// by both, so a cell out of place shows. Tracks 1..4.
NoteCell Original(int pattern, int row, int track) {
  NoteCell cell;
  // The remainder is 0 to 35, so the entries run from 13 to 48 and an octave down still lands at
  // entry 1 or above. Rows 36 apart share a period; the parameter tells them apart.
  cell.period = PeriodOfEntry(13 + (row + pattern) % 36);
  cell.sample = static_cast<uint8_t>(track + 1);
  cell.effect = static_cast<uint8_t>(track + 8);
  // In pattern 0, row 0 of track 1 gives 1 and row 63 of track 4 gives 256, which the cast wraps
  // to 0, so the 256 cells of a pattern have 256 different parameters. Adding the pattern number
  // makes the same cell differ between patterns 0 and 1.
  cell.parameter = static_cast<uint8_t>(row * 4 + track + pattern);
  return cell;
}

void MakeSong(int patterns) {
  InitialiseSong();
  for (int p = 0; p < patterns; ++p) {
    SelectPattern(p);
    AddEmptyPattern();
    for (int row = 0; row < kRows; ++row) {
      for (int track = 0; track < kTracks; ++track) {
        // The array counts tracks from 0 and Original counts them from 1.
        PatternAt(p)->cells[row][track] = Original(p, row, track + 1);
      }
    }
  }
  g_song.order.length = 1;
  g_song.loaded = true;
}

// Song, clipboard and history are globals that outlive a test, so the fixture rebuilds the song
// and empties the other two before each one.
class Blocks : public testing::Test {
 protected:
  void SetUp() override {
    machine::InitMemory();
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
    ASSERT_TRUE(input::LoadScriptText(""));
    MakeSong(2);
    TheClipboard() = Clipboard{};
    ClearHistory();
    // An action that changes nothing, run on the fresh song. It must leave no step behind, since
    // the tests count exactly one after their first edit.
    Act([] {});
  }
  void TearDown() override { FreeAllPatterns(); }

  // One action, as a screen brackets it.
  template <typename Command>
  static BlockResult Act(const Command& command) {
    BeginAction(false);
    BlockResult result;
    // A lambda without a return statement gives void, which cannot be assigned to `result`; the
    // caller then gets a default BlockResult.
    if constexpr (std::is_void_v<decltype(command())>) {
      command();
    } else {
      result = command();
    }
    EndAction();
    return result;
  }
};

const NoteCell& At(int pattern, int row, int track) { return PatternAt(pattern)->cells[row][track - 1]; }

// The cells outside `block` of pattern `p` are as they were.
void ExpectUntouchedOutside(int p, const Block& block) {
  // The comparison is with Original, so it fits only a pattern that still had its MakeSong cells
  // when the command ran. A failed ASSERT ends this helper at the first wrong cell, but the
  // calling test goes on.
  for (int row = 0; row < kRows; ++row) {
    for (int track = 1; track <= kTracks; ++track) {
      if (!block.Holds(row, track)) {
        ASSERT_EQ(At(p, row, track), Original(p, row, track)) << "row " << row << " track " << track;
      }
    }
  }
}

// `check` runs while the command's result is still in the song, before the undo, and looks at
// cells inside `touched`; the cells outside it are compared by the loop.
struct CommandCase {
  const char* what;
  std::function<BlockResult()> command;
  const char* undo_line;
  Block touched;  // of pattern 1, the only place that changes
  std::function<void()> check;
};

// The cases share one song. Each ends by undoing its command and clearing the history, so the next
// one starts from the same cells and again counts a single step.
TEST_F(Blocks, EachCommandIsOneStepUndoneAndRedoneExactly) {
  const std::vector<CommandCase> cases = {
      {"paste inside, copied from another pattern",
       [] { CopyBlock(0, BlockBetween(7, 3, 4, 2)); return PasteClipboard(1, 10, 1); },
       "Undo: paste 4 rows x 2 tracks in pattern 1", BlockBetween(10, 1, 13, 2),
       [] {
         // The corners were given bottom right first, (7, 3) then (4, 2), and the block still
         // begins at row 4, track 2. Tracks 2 and 3 of pattern 0 therefore land on tracks 1 and 2
         // of pattern 1.
         for (int r = 0; r < 4; ++r) {
           EXPECT_EQ(At(1, 10 + r, 1), Original(0, 4 + r, 2));
           EXPECT_EQ(At(1, 10 + r, 2), Original(0, 4 + r, 3));
         }
       }},
      {"paste clipped at row 63 and track 4",
       [] { CopyBlock(0, BlockBetween(0, 1, 3, 2)); return PasteClipboard(1, 62, 4); },
       "Undo: paste 2 rows x 1 track in pattern 1", BlockBetween(62, 4, 63, 4),
       [] {
         // Of the 4 x 2 cells copied only two fit: rows 62 and 63 of track 4. They take the
         // clipboard's first column, rows 0 and 1 of track 1.
         EXPECT_EQ(At(1, 62, 4), Original(0, 0, 1));
         EXPECT_EQ(At(1, 63, 4), Original(0, 1, 1));
       }},
      {"cut at the bottom right corner", [] { return CutBlock(1, BlockBetween(60, 3, 63, 4)); },
       "Undo: cut 4 rows x 2 tracks in pattern 1", BlockBetween(60, 3, 63, 4),
       [] {
         EXPECT_EQ(At(1, 63, 4), NoteCell{});
         const Clipboard& clip = TheClipboard();
         EXPECT_EQ(clip.rows, 4);
         EXPECT_EQ(clip.tracks, 2);
         // Clipboard cells count from the block's own corner: row 60 + 3 is 63 and track 3 + 1 is
         // 4, the cell just emptied in the pattern.
         EXPECT_EQ(clip.cells[3][1], Original(1, 63, 4));
       }},
      {"clear one cell", [] { return ClearBlock(1, BlockBetween(5, 2, 5, 2)); },
       "Undo: clear 1 row x 1 track in pattern 1", BlockBetween(5, 2, 5, 2),
       [] { EXPECT_EQ(At(1, 5, 2), NoteCell{}); }},
      {"transpose a track up a semitone", [] { return TransposeBlock(1, TrackBlock(4), 1); },
       "Undo: transpose +1, 64 rows x 1 track in pattern 1", TrackBlock(4),
       [] {
         // Row 0 of pattern 1 holds entry 13 + (0 + 1) % 36 = 14, so a semitone up gives 15; the
         // octave down in the next case gives 14 - 12 = 2.
         EXPECT_EQ(At(1, 0, 4).period, PeriodOfEntry(15));
         EXPECT_EQ(At(1, 0, 4).sample, Original(1, 0, 4).sample);
         EXPECT_EQ(At(1, 0, 4).parameter, Original(1, 0, 4).parameter);
       }},
      {"transpose the pattern down an octave", [] { return TransposeBlock(1, PatternBlock(), -12); },
       "Undo: transpose -12, 64 rows x 4 tracks in pattern 1", PatternBlock(),
       [] { EXPECT_EQ(At(1, 0, 1).period, PeriodOfEntry(2)); }},
  };
  const std::vector<Pattern> before = Patterns();
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.what);
    const BlockResult result = Act(c.command);
    EXPECT_TRUE(result.changed);
    c.check();
    ExpectUntouchedOutside(1, c.touched);
    EXPECT_EQ(*PatternAt(0), before[0]);
    const std::vector<Pattern> after = Patterns();
    EXPECT_EQ(UndoableSteps(), 1);
    ASSERT_TRUE(Undo());
    // The line is read after Undo, as it names the step just taken back.
    EXPECT_EQ(HistoryLine(), c.undo_line);
    EXPECT_EQ(Patterns(), before);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Patterns(), after);
    // The redo left the edit in the song, so it is undone again to give the next case the cells in
    // `before`.
    ASSERT_TRUE(Undo());
    ClearHistory();
    Act([] {});
  }
}

TEST_F(Blocks, CopyIsNoEditAndPasteOfNothingSaysSo) {
  EXPECT_EQ(PasteClipboard(1, 0, 1).message, "Nothing copied yet");
  EXPECT_EQ(Act([] { return CopyBlock(1, PatternBlock()); }).message, "64 rows x 4 tracks copied");
  // The copy ran between BeginAction and EndAction like an edit, yet no step was recorded because
  // no cell changed.
  EXPECT_EQ(UndoableSteps(), 0);
  // The clipboard outlives the song it came from.
  MakeSong(1);
  // Emptying the pattern first means the cell checked below can only have come from the clipboard.
  // It holds the old pattern 1, whose parameter at row 40, track 3 is 164, where pattern 0 had
  // 163.
  Act([] { ClearBlock(0, PatternBlock()); });
  Act([] { PasteClipboard(0, 0, 1); });
  EXPECT_EQ(At(0, 40, 3), Original(1, 40, 3));
}

struct TransposeCase {
  const char* what;
  uint16_t period;
  int semitones;
  uint16_t expected;  // the cell's period afterwards
  int left;           // notes out of range
};

TEST_F(Blocks, TransposeMovesOnlyNotesAlongTheTable) {
  // Periods off the table count as their nearest entry: 850 is taken as 856 and rises to 808, 2000
  // as 1712 and rises to 1616. A move past either end is refused whole, not cut short: 3 up an
  // octave stays 3 and does not stop at 1.
  const TransposeCase cases[] = {
      {"C-1 up an octave", 856, 12, 428, 0},
      {"B-3 up a semitone", 113, 1, 107, 0},
      {"lowest note down a semitone stays", 1712, -1, 1712, 1},
      {"lowest note up a semitone", 1712, 1, 1616, 0},
      {"highest note up a semitone stays", 1, 1, 1, 1},
      {"A#9 up a semitone reaches the top", 2, 1, 1, 0},
      {"near the top, up an octave stays", 3, 12, 3, 1},
      {"a period between notes moves from the nearest", 850, 1, 808, 0},
      {"a period below the table moves from its lowest note", 2000, 1, 1616, 0},
      {"an empty cell stays empty", 0, 12, 0, 0},
  };
  for (const TransposeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A reference into the song, so the reads after the transpose see the new values, while `kept`
    // holds the old ones.
    NoteCell& cell = PatternAt(0)->cells[20][1];
    cell = NoteCell{};
    cell.period = c.period;
    cell.sample = 7;
    cell.effect = 0xC;
    cell.parameter = 0x20;
    const NoteCell kept = cell;
    const BlockResult result = TransposeBlock(0, BlockBetween(20, 2, 20, 2), c.semitones);
    EXPECT_EQ(cell.period, c.expected);
    EXPECT_EQ(cell.sample, kept.sample);
    EXPECT_EQ(cell.effect, kept.effect);
    EXPECT_EQ(cell.parameter, kept.parameter);
    // Only a note that moved gets its code and octave compared with its new period. One left out
    // of range keeps the blank fields it was given, and an empty cell has no note to name.
    if (c.left == 0 && c.period != 0) {
      char code = 0;
      uint8_t octave = 0;
      NoteOfPeriod(cell.period, code, octave);
      EXPECT_EQ(cell.note, code);
      EXPECT_EQ(cell.octave, octave);
    }
    if (c.left > 0) {
      EXPECT_EQ(cell, kept);
    }
    EXPECT_EQ(result.message, c.left == 1 ? "1 note out of range, left as it was" : "");
  }
}

TEST_F(Blocks, TransposeCountsEveryNoteLeftOutOfRange) {
  // 1712 is the table's lowest note, so these three cannot go down. The rest of track 1 starts at
  // entry 13 or higher and can, which makes the count exactly three.
  for (int row = 0; row < 3; ++row) PatternAt(0)->cells[row][0].period = 1712;
  const BlockResult result = Act([] { return TransposeBlock(0, TrackBlock(1), -1); });
  EXPECT_EQ(result.message, "3 notes out of range, left as they were");
  EXPECT_EQ(At(0, 0, 1).period, 1712);
  // Row 3 holds entry 16 and moves to 15, so the notes that cannot move do not hold back the
  // others.
  EXPECT_EQ(At(0, 3, 1).period, PeriodOfEntry(NearestEntry(Original(0, 3, 1).period) - 1));
}

TEST_F(Blocks, DuplicateAppendsACopyUntilThePatternLimit) {
  PatternAt(1)->name = "Verse";
  // Stops at 63 patterns, which leaves room for exactly one duplicate, at index 63.
  while (g_song.pattern_count() < kMaxPatterns - 1) {
    SelectPattern(g_song.pattern_count() - 1);
    AddEmptyPattern();
  }
  const std::vector<Pattern> before = Patterns();
  const BlockResult made = Act([] { return DuplicatePattern(1); });
  EXPECT_TRUE(made.changed);
  EXPECT_EQ(made.pattern, kMaxPatterns - 1);
  EXPECT_EQ(*PatternAt(kMaxPatterns - 1), before[1]);
  EXPECT_EQ(Patterns().size(), before.size() + 1);

  const BlockResult refused = Act([] { return DuplicatePattern(1); });
  EXPECT_FALSE(refused.changed);
  EXPECT_EQ(refused.message, "The song holds 64 patterns, the most it can");
  // Still the one step of the first duplicate; the refused one adds none.
  EXPECT_EQ(UndoableSteps(), 1);

  ASSERT_TRUE(Undo());
  EXPECT_EQ(HistoryLine(), "Undo: pattern 1 copied as 63");
  EXPECT_EQ(Patterns(), before);
  ASSERT_TRUE(Redo());
  EXPECT_EQ(*PatternAt(kMaxPatterns - 1), before[1]);
}

}  // namespace

namespace {

// This test has no fixture, so it empties the shared clipboard itself, before and after.
TEST(ClipboardText, RoundTripsAndRefusesWhatIsNoClipboard) {
  Clipboard& clipboard = TheClipboard();
  clipboard = Clipboard{};
  EXPECT_EQ(ClipboardText(), "");
  clipboard.rows = 2;
  clipboard.tracks = 3;
  clipboard.cells[1][2] = {'K', 2, 0xF, 0x7D, 31, 404};
  clipboard.cells[0][0] = {'?', 0, 0, 0, 200, 4095};
  // The clipboard is emptied before the text is read back, so the expected cells need a copy of
  // their own.
  const Clipboard copied = clipboard;
  const std::string text = ClipboardText();
  clipboard = Clipboard{};
  ASSERT_TRUE(ReadClipboardText(text));
  EXPECT_EQ(clipboard.rows, 2);
  EXPECT_EQ(clipboard.tracks, 3);
  EXPECT_EQ(clipboard.cells[1][2], copied.cells[1][2]);
  EXPECT_EQ(clipboard.cells[0][0], copied.cells[0][0]);

  // One cell takes 18 characters: two digits of rows, two of tracks and 14 for the cell. The bad
  // texts include lengths of 19 and 17, zero rows, and five tracks with their full 5 x 14 = 70
  // digits, where only the track count is wrong.
  const std::string one_cell = "0101" + std::string(14, '0');
  for (const std::string& bad : {std::string(""), std::string("01"), one_cell + "0",
                                 one_cell.substr(0, 17), "0001" + std::string(14, '0'),
                                 "0105" + std::string(70, '0'), "4101" + std::string(14, '0'),
                                 "0101" + std::string(13, '0') + "g"}) {
    EXPECT_FALSE(ReadClipboardText(bad)) << bad;
    // A refused text must leave the clipboard from the round trip in place, not half overwritten.
    EXPECT_EQ(clipboard.rows, 2) << bad;  // left as it was
  }
  clipboard = Clipboard{};
}

}  // namespace
