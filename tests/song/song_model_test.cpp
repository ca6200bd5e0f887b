// The song model: pattern list walking and growth, new song and rename with their dialogs
// answered by script, the signature table and the memory the patterns are charged against.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "song/song.h"
#include "tests/song/song_test_support.h"

namespace {

// The tests call the song functions and check the global g_song after each step. The pattern tests
// have no fixture: MakePatterns empties the list and builds it anew, and they free it at the end
// so that no patterns reach the next test. The signature test restores its global table for the
// same reason. New song and rename run on SongTest, where Answer queues the key presses before the
// call that asks for them.
void MakePatterns(int count) {
  FreeAllPatterns();
  for (int i = 0; i < count; ++i) {
    // SelectPattern stops at the last pattern, so the new one goes to the end of the list: for a
    // count of 3 the selections are -1, 0 and 1. Adding alone leaves the current pattern where it
    // is, and later patterns would land in front of earlier ones.
    SelectPattern(i);
    AddEmptyPattern();
  }
}

// The expected selection is the smaller of n and patterns - 1: 5 among 3 patterns gives 2, and an
// empty list gives -1.
struct SelectCase {
  int patterns;
  int n;
  int selected;
};

class SelectPatterns : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectPatterns, StopsAtTheLastPattern) {
  MakePatterns(GetParam().patterns);
  SelectPattern(GetParam().n);
  EXPECT_EQ(g_song.current_pattern, GetParam().selected);
  FreeAllPatterns();
}

INSTANTIATE_TEST_SUITE_P(Table, SelectPatterns,
                         testing::Values(SelectCase{3, 5, 2}, SelectCase{3, 0, 0},
                                         SelectCase{3, 2, 2}, SelectCase{3, 3, 2},
                                         SelectCase{1, 63, 0}, SelectCase{0, 0, -1}));

TEST(PatternList, AddInsertsAfterTheCurrentPatternWhichStaysCurrent) {
  MakePatterns(2);
  PatternAt(0)->cells[0][0].period = 100;
  PatternAt(1)->cells[0][0].period = 200;
  SelectPattern(0);
  AddEmptyPattern();
  ASSERT_EQ(g_song.pattern_count(), 3);
  EXPECT_EQ(g_song.current_pattern, 0);
  EXPECT_EQ(PatternAt(0)->cells[0][0].period, 100);
  EXPECT_EQ(PatternAt(1)->cells[0][0].period, 0);  // the new one is pattern 1
  EXPECT_EQ(PatternAt(2)->cells[0][0].period, 200);
  FreeAllPatterns();
}

TEST(PatternList, NewPatternHoldsNoteAOctave0AndZeroes) {
  MakePatterns(1);
  const Pattern& pattern = *PatternAt(0);
  for (const auto& row : pattern.cells) {
    for (const NoteCell& cell : row) {
      EXPECT_EQ(cell.note, 'A');
      EXPECT_EQ(cell.octave + cell.effect + cell.parameter + cell.sample + cell.period, 0);
    }
  }
  EXPECT_EQ(pattern.picture, -1);
  EXPECT_TRUE(pattern.name.empty());
  // An index past the end gives null here, where SelectPattern would fall back to the last
  // pattern.
  EXPECT_EQ(PatternAt(1), nullptr);
  FreeAllPatterns();
  EXPECT_EQ(g_song.pattern_count(), 0);
  EXPECT_EQ(CurrentPattern(), nullptr);
}

TEST(PatternList, PatternsAreChargedAgainstMemoryAndReleased) {
  FreeAllPatterns();
  // Measured after the list is emptied, so that patterns left from elsewhere do not count in the
  // differences below.
  const int32_t before = machine::MemoryFree();
  MakePatterns(3);
  EXPECT_EQ(machine::MemoryFree(), before - 3 * kPatternMemoryBytes);
  RemovePattern(1);
  EXPECT_EQ(machine::MemoryFree(), before - 2 * kPatternMemoryBytes);
  FreeAllPatterns();
  EXPECT_EQ(machine::MemoryFree(), before);
}

TEST(PatternList, AddingWithNoCurrentPatternKeepsTheListBehindIt) {
  MakePatterns(2);
  PatternAt(0)->cells[0][0].period = 100;
  g_song.current_pattern = -1;  // as a save leaves it
  AddEmptyPattern();
  ASSERT_EQ(g_song.pattern_count(), 3);
  // With -1 as the current pattern the new one goes in at index 0, and the former pattern 0 moves
  // to 1.
  EXPECT_EQ(PatternAt(1)->cells[0][0].period, 100);
  FreeAllPatterns();
}

TEST(Signatures, PresetEntriesAndAppendIntoFirstEmpty) {
  InitialiseSignatureTable();
  EXPECT_EQ(g_signatures[1], "M.K.");
  EXPECT_EQ(g_signatures[2], "FLT4");
  EXPECT_EQ(g_signatures[3], "BRWK");
  EXPECT_EQ(g_signatures[4], "M!K!");
  EXPECT_EQ(g_signatures[5], "M&K!");
  EXPECT_EQ(g_signatures[6], "4CHN");
  EXPECT_TRUE(g_signatures[7].empty());
  EXPECT_TRUE(AddSignature("TDZ4"));
  EXPECT_EQ(g_signatures[7], "TDZ4");
  // Fills the table up to its last entry, which is kSignatureEntries itself as the entries count
  // from 1. The same text is accepted again and again, so only a full table makes the next call
  // fail.
  for (int i = 8; i <= kSignatureEntries; ++i) EXPECT_TRUE(AddSignature("ABCD"));
  EXPECT_FALSE(AddSignature("FULL"));
  InitialiseSignatureTable();
}

using NewSongTest = SongTest;

TEST_F(NewSongTest, MakesA15SampleSongWithOneEmptyPattern) {
  // Sample 20 lies beyond the 15 of a new song, so this shows that the unused entries are cleared
  // too.
  g_song.samples[20].name = "left over";
  NewSong();
  EXPECT_EQ(g_song.sample_count, 15);
  EXPECT_EQ(g_song.order.length, 1);
  EXPECT_EQ(g_song.order.entries[0], 0);
  EXPECT_EQ(g_song.order.restart, 120);
  EXPECT_EQ(g_song.pattern_count(), 1);
  EXPECT_EQ(g_song.current_pattern, 0);
  EXPECT_EQ(g_song.name, "Brimwork");
  EXPECT_TRUE(g_song.loaded);
  EXPECT_TRUE(g_song.saved);
  EXPECT_TRUE(g_song.samples[20].name.empty());
}

TEST_F(NewSongTest, UnsavedSongIsKeptOnNAfterAskingAgainUntilYOrN) {
  NewSong();
  g_song.name = "mine";
  g_song.saved = false;
  // The extract file is both put in the folder and listed in g_song, so whether it is still there
  // tells if NewSong dropped the old song.
  drive_.WriteHostFile("samples/$$ABCDEF.$$$", "x");
  g_song.extract_files[1] = "T:\\SAMPLES\\$$ABCDEF.$$$";
  // The x is neither answer, so the dialog has to ask again before it takes the n.
  Answer("key x\nkey n\n");
  NewSong();
  EXPECT_EQ(g_song.name, "mine");
  EXPECT_FALSE(g_song.saved);
  EXPECT_TRUE(drive_.HostFileExists("samples/$$ABCDEF.$$$"));
  Answer("key y\n");
  NewSong();
  EXPECT_EQ(g_song.name, "Brimwork");
  EXPECT_FALSE(drive_.HostFileExists("samples/$$ABCDEF.$$$"));
}

struct RenameCase {
  const char* script;
  const char* name;
};

class RenameSongs : public SongTest, public testing::WithParamInterface<RenameCase> {};

TEST_P(RenameSongs, KeepsTwentyCharactersOrTheOldName) {
  NewSong();
  // NewSong leaves the flag true; it is turned over so that a rename which set it would show.
  g_song.saved = false;
  Answer(GetParam().script);
  RenameSong();
  EXPECT_EQ(g_song.name, GetParam().name);
  EXPECT_FALSE(g_song.saved);  // renaming leaves the flag alone
}

// The first case types 22 letters, A to V, and keeps the 20 up to T. Enter with nothing typed
// keeps the name from NewSong, just as Esc does.
INSTANTIATE_TEST_SUITE_P(
    Table, RenameSongs,
    testing::Values(RenameCase{"text ABCDEFGHIJKLMNOPQRSTUV\nkey Enter\n", "ABCDEFGHIJKLMNOPQRST"},
                    RenameCase{"text Tune\nkey Enter\n", "Tune"},
                    RenameCase{"key Esc\n", "Brimwork"},
                    RenameCase{"key Enter\n", "Brimwork"}));

TEST_F(NewSongTest, RenameDoesNothingWithoutASong) {
  g_song.name = "none";
  Answer("");  // asking anything would end the script, and the test
  RenameSong();
  EXPECT_EQ(g_song.name, "none");
}

}  // namespace
