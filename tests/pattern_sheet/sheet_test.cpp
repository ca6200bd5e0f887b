// The pattern sheet driven by scripts: notes from the piano keys, the hex fields, Del, Ins and
// Backspace, the cursor's moves, the octave and the edit step, recording, one undo step per
// edit, and the texts the cells are shown with.
#include <gtest/gtest.h>

#include <string>

#include "history/history.h"
#include "pattern_sheet/pattern_sheet.h"
#include "pattern_sheet/sheet_state.h"
#include "song/periods.h"
#include "tests/pattern_editor/editor_test_support.h"
#include "tests/pattern_sheet/sheet_driver.h"
#include "tests/support/screen_text.h"

namespace {

using editor_test::Allocate;
using editor_test::Cell;
using editor_test::MakeSong;

class Sheet : public testing::Test {
 protected:
  void SetUp() override {
    MakeSong(3);
    Allocate(2);
    Allocate(5);
    SetTypingOctave(1);
    g_sheet.edit_step = 1;
    g_sheet.recording = true;
    ClearHistory();
  }
};

TEST(SheetTexts, NotesSamplesAndEffects) {
  const std::pair<uint16_t, const char*> notes[] = {
      {856, "C-1"}, {808, "C#1"}, {428, "C-2"}, {113, "B-3"}, {0, "---"}, {1712, "C-0"}};
  for (const auto& [period, text] : notes) {
    EXPECT_EQ(NameOfPeriod(period).text, text) << period;
    EXPECT_TRUE(NameOfPeriod(period).exact) << period;
  }
  // Periods that are no note: named after the nearest one, and marked.
  EXPECT_EQ(NameOfPeriod(430).text, "C-2");
  EXPECT_FALSE(NameOfPeriod(430).exact);
  EXPECT_FALSE(NameOfPeriod(2000).exact);
  NoteCell cell;
  EXPECT_EQ(SampleText(cell), "..");
  EXPECT_EQ(EffectText(cell), "...");
  cell.sample = 0x1F;
  cell.effect = 0;
  cell.parameter = 0x37;
  EXPECT_EQ(SampleText(cell), "1F");
  EXPECT_EQ(EffectText(cell), "037");
  cell.effect = 0xA;
  cell.parameter = 3;
  EXPECT_EQ(EffectText(cell), "A03");
}

TEST(SheetNotes, PianoKeysGiveTheTablesPeriods) {
  EXPECT_EQ(PeriodOfTypedNote(1, 0), 856);    // Z at the default octave
  EXPECT_EQ(PeriodOfTypedNote(1, 12), 428);   // Q
  EXPECT_EQ(PeriodOfTypedNote(1, 28), 170);   // P: E-3
  EXPECT_EQ(PeriodOfTypedNote(0, 0), 1712);
  EXPECT_EQ(PeriodOfTypedNote(8, 23), 1);     // B-9, the table's last
  EXPECT_EQ(PeriodOfTypedNote(8, 24), 0);     // past it: no note
}

TEST_F(Sheet, NotesAreWrittenWithTheCurrentSampleAndMoveByTheEditStep) {
  Cell(0, 0, 1).effect = 0xC;
  Cell(0, 0, 1).parameter = 0x20;
  const SheetPlace left = RunSheet("key z\nkey Q\nkey F3\nkey I\nkey F10\nkey M\nkey F9\nkey F9\nkey 2\n");
  EXPECT_EQ(Cell(0, 0, 1).period, 856);
  EXPECT_EQ(Cell(0, 0, 1).sample, 2);  // the first allocated slot
  EXPECT_EQ(Cell(0, 0, 1).effect, 0xC);  // effect and parameter stay
  EXPECT_EQ(Cell(0, 0, 1).parameter, 0x20);
  EXPECT_EQ(Cell(0, 1, 1).period, 428);
  EXPECT_EQ(Cell(0, 2, 1).period, PeriodOfNote('C', 4));  // F3: octave 2, I two octaves up
  EXPECT_EQ(Cell(0, 3, 1).period, PeriodOfNote('B', 2));  // step 2 after it
  EXPECT_EQ(Cell(0, 5, 1).period, PeriodOfNote('H', 3));  // step 0: stays on row 5
  EXPECT_EQ(left.row, 5);
  EXPECT_EQ(TypingOctave(), 2);
  EXPECT_EQ(UndoableSteps(), 5);
}

TEST_F(Sheet, RecordingOffOnlyPlays) {
  RunSheet("key Space\nkey Z\nkey Space\nkey X\n");
  EXPECT_EQ(Cell(0, 0, 1).period, PeriodOfNote('D', 1));
  EXPECT_EQ(Cell(0, 1, 1).period, 0);
}

TEST_F(Sheet, HexFieldsTypeFromTheLeftAndRefuseSamplesThatAreNone) {
  g_song.sample_count = 15;
  RunSheet("key Right\ntext 05\ntext 10\ntext 00\nkey Right\ntext C40\nkey Left\nkey Left\nkey Z\n");
  EXPECT_EQ(Cell(0, 0, 1).sample, 5);
  EXPECT_EQ(Cell(0, 1, 1).sample, 0);  // 10 is past the 15 samples, 00 no sample: refused
  EXPECT_EQ(Cell(0, 1, 1).effect, 0xC);
  EXPECT_EQ(Cell(0, 1, 1).parameter, 0x40);
  EXPECT_EQ(Cell(0, 2, 1).period, 856);
  EXPECT_EQ(Cell(0, 2, 1).sample, 5);  // the sample typed last is the current one
  EXPECT_EQ(UndoableSteps(), 4);  // the last 0 of C40 changed nothing
}

TEST_F(Sheet, RefusedSampleSaysWhyAtTheFoot) {
  RunSheet("key Right\ntext 20\n");  // Esc leaves without drawing again
  EXPECT_TRUE(testing_screen::TextShown(8, kFootY, "No sample 20: this song's samples are 01 to 1F",
                                        gfx::kYellow));
}

TEST_F(Sheet, DelClearsTheFieldAndInsBackspaceShiftTheTrack) {
  for (int row = 0; row < kRows; ++row) {
    Cell(0, row, 2).period = static_cast<uint16_t>(100 + row);
    Cell(0, row, 2).sample = 1;
    Cell(0, row, 2).effect = 0xF;
    Cell(0, row, 2).parameter = 6;
  }
  const NoteCell last = Cell(0, 63, 2);
  RunSheet("key Tab\nkey Del\nkey Right\nkey Right\nkey Del\nkey Ins\nkey End\nkey Backspace\n");
  EXPECT_EQ(Cell(0, 0, 2).period, 0);
  EXPECT_EQ(Cell(0, 0, 2).sample, 0);
  EXPECT_EQ(Cell(0, 0, 2).effect, 0xF);  // the note field keeps the effect
  EXPECT_EQ(Cell(0, 1, 2).period, 101);
  EXPECT_EQ(Cell(0, 1, 2).effect, 0);    // the effect field clears effect and parameter
  EXPECT_EQ(Cell(0, 2, 2), NoteCell{});  // inserted at row 2; the old row 2 moved down
  EXPECT_EQ(Cell(0, 3, 2).period, 102);
  EXPECT_EQ(Cell(0, 63, 2), NoteCell{});  // the old row 62 went down to 63 and was removed there
  EXPECT_NE(Cell(0, 63, 2), last);
  EXPECT_EQ(Cell(0, 5, 1), NoteCell{});  // other tracks untouched
}

TEST_F(Sheet, CursorWrapsRowsAndTracksAndStepsThroughPatterns) {
  struct Move {
    const char* keys;
    SheetPlace expected;
  };
  const Move moves[] = {
      {"key Up", {0, 63, 1}},
      {"key Down\nkey Down", {0, 2, 1}},
      {"key PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn", {0, 63, 1}},
      {"key End\nkey PgUp", {0, 47, 1}},
      {"key Home", {0, 0, 1}},
      {"key Shift+Tab", {0, 0, 4}},
      {"key Tab\nkey Tab", {0, 0, 3}},
      {"key Right\nkey Right\nkey Right", {0, 0, 2}},
      {"key Left", {0, 0, 4}},
      {"key Ctrl+Right\nkey Ctrl+Right\nkey Ctrl+Right", {2, 0, 1}},
      {"key Ctrl+Left", {0, 0, 1}},
  };
  for (const Move& move : moves) {
    const SheetPlace left = RunSheet(move.keys);
    EXPECT_EQ(left.pattern, move.expected.pattern) << move.keys;
    EXPECT_EQ(left.row, move.expected.row) << move.keys;
    EXPECT_EQ(left.track, move.expected.track) << move.keys;
  }
}

TEST_F(Sheet, UndoTakesBackOneEditAndGoesToIt) {
  const SheetPlace left =
      RunSheet("key Z\nkey X\nkey Ctrl+Right\nkey Ctrl+Z\n", SheetPlace{0, 10, 3});
  EXPECT_EQ(Cell(0, 10, 3).period, 856);
  EXPECT_EQ(Cell(0, 11, 3).period, 0);
  EXPECT_EQ(left.pattern, 0);
  EXPECT_EQ(left.row, 11);
  EXPECT_EQ(HistoryLine().rfind("Undo: ", 0), 0u) << HistoryLine();
}

TEST_F(Sheet, KeysThatMeanNothingDoNothingAndTheQuitButtonLeaves) {
  g_song.saved = true;
  const Pattern before = *PatternAt(0);
  // K and F4 are nothing; Q is a note, so only the click on " Quit" leaves.
  editor_test::OpenScreen();
  ASSERT_TRUE(input::LoadScriptText("key K\nkey F4\nkey Alt+X\nkey Right\nkey G\nclick 600 8\n"));
  MouseAvailable = MouseDetect();
  RunPatternSheet({});
  EXPECT_EQ(input::RemainingScript(), "");
  EXPECT_TRUE(*PatternAt(0) == before);
  EXPECT_TRUE(g_song.saved);  // looking is no change
  EXPECT_TRUE(g_sheet.message.empty());
  RunSheet("key Q\n");
  EXPECT_EQ(Cell(0, 0, 1).period, 428);
  EXPECT_FALSE(g_song.saved);
}

}  // namespace
