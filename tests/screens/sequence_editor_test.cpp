// The sequence editor driven by scripted input over a song built in the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "history/history.h"
#include "pictures/pictures.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "screens/screens.h"
#include "song/song.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_drive.h"
#include "ui/events.h"
#include "ui/settings.h"

namespace {

// Builds the song a test starts from: reset state, a cleared order list, then `patterns` empty
// patterns numbered from 0. Entries, names and pictures have to be set after this call, since it
// frees the patterns. `saved` starts true so that a test can see an edit clear it.
void MakeSong(int patterns, int length) {
  InitialiseSongState();
  ClearOrderList();
  ResetSampleTable();
  FreeAllPatterns();
  for (int i = 0; i < patterns; ++i) {
    // AddEmptyPattern takes no number, so the pattern to fill is selected first.
    SelectPattern(i);
    AddEmptyPattern();
  }
  g_song.order.length = static_cast<uint8_t>(length);
  g_song.loaded = true;
  g_song.saved = true;
}

// Runs the editor on a script; a trailing "key Q" leaves it.
void RunEditor(const std::string& script) {
  // The script has to be in place before SequenceEditor starts reading keys. The song is left
  // alone here, so a second RunEditor in a test works on what the first one left, and the screen
  // can still be examined after the return. An ASSERT that fails here leaves this helper, not the
  // test.
  ASSERT_TRUE(gfx::RegisterDriver());
  ASSERT_TRUE(gfx::OpenScreen());
  ASSERT_TRUE(input::LoadScriptText(script + "\nkey Q\n"));
  MouseAvailable = MouseDetect();
  SequenceEditor();
}


// One row: the song's size, the entry at position 0 before the script, and the script without its
// last newline, which RunEditor adds.
struct StepCase {
  const char* name;
  int patterns;
  int length;
  uint8_t start_entry;
  std::string script;
  uint8_t expected_entry;  // entry at position 0
};

class SequenceSteps : public testing::TestWithParam<StepCase> {};

TEST_P(SequenceSteps, ChangesTheEntryAtTheCursor) {
  const StepCase& c = GetParam();
  MakeSong(c.patterns, c.length);
  g_song.order.entries[0] = c.start_entry;
  RunEditor(c.script);
  EXPECT_EQ(g_song.order.entries[0], c.expected_entry);
  // Holds for all rows, also where the entry ends as it began (12 refused, Esc).
  EXPECT_FALSE(g_song.saved);
}

// Twelve patterns are numbered 0 to 11, so 10 stops at 11 after three pluses and a typed 12 is
// refused. The clicks on row 300 pin the border between the halves: x 440 lowers, 441 raises. The
// right button held there still gives 6, a single step.
INSTANTIATE_TEST_SUITE_P(
    Table, SequenceSteps,
    testing::Values(
        StepCase{"PlusStopsAtHighest", 12, 1, 10, "key +\nkey +\nkey +", 11},
        StepCase{"MinusStopsAtZero", 12, 1, 1, "key -\nkey -", 0},
        StepCase{"TypedTwelveIgnored", 12, 1, 5, "key B\ntext 12\nkey Enter", 5},
        StepCase{"TypedLetterGivesZero", 12, 1, 5, "key B\ntext x\nkey Enter", 0},
        StepCase{"TypedValueTaken", 12, 1, 5, "key B\ntext 7\nkey Enter", 7},
        StepCase{"EscChangesNothing", 12, 1, 5, "key B\ntext 7\nkey Esc", 5},
        StepCase{"RightClickRightHalfRaises", 12, 1, 5, "click 441 300 right", 6},
        StepCase{"RightClickLeftHalfLowers", 12, 1, 5, "click 440 300 right", 4},
        StepCase{"MiddleClickRightEdgeRaises", 12, 1, 5, "click 471 300 middle", 6},
        StepCase{"HeldPatNoActsOnce", 12, 1, 5, "hold 441 300 5 right", 6},
        StepCase{"ClickOnPlusArea", 12, 1, 5, "click 120 80", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SequenceEditor, LengthLimits) {
  MakeSong(2, 128);
  RunEditor("click 441 360 right");
  EXPECT_EQ(g_song.order.length, 128);
  MakeSong(2, 1);
  // Length 1 is the lower limit: the click in the left half, a typed 0 and a typed 129 all leave
  // it.
  RunEditor("click 420 360 right\nkey T\ntext 0\nkey Enter\nkey T\ntext 129\nkey Enter");
  EXPECT_EQ(g_song.order.length, 1);
  // No MakeSong in between: the length goes from the 1 just checked straight to the upper limit,
  // which may be typed.
  RunEditor("key T\ntext 128\nkey Enter");
  EXPECT_EQ(g_song.order.length, 128);
}

// The script starts with the cursor at position 0. `expected_start` checks the front of the list
// by value, `moved` the entries from 20 on by their shift.
struct PositionCase {
  const char* name;
  int length;
  std::string script;
  int expected_length;
  std::vector<uint8_t> expected_start;  // entries 0.. afterwards; the rest as they were, moved
  int moved;                            // 1 after an insert, -1 after a delete, 0 when refused
};

// Entries 10, 11, 12, ... everywhere, past the song length too.
void NumberTheEntries() {
  // Values run from 10 to 59 and start again at 10, so they are all real patterns in a song of 60,
  // and neighbours differ, which makes a shift by one place visible.
  for (int i = 0; i < kOrderPositions; ++i) g_song.order.entries[i] = static_cast<uint8_t>(10 + i % 50);
}

// Deleting position 2 at a length of 3 turns 10, 11, 12, 13 into 10, 11, 13: the entry beyond the
// length slides in, as the whole list moves and not just the part in use. In the row for 128 the
// Space key answers the message that the refusal brings.
TEST(SequenceEditor, InsAndDelMoveTheWholeListAtTheCursor) {
  const PositionCase cases[] = {
      {"Ins repeats the cursor's pattern", 5, "key .\nkey .\nkey Ins", 6, {10, 11, 12, 12, 13, 14}, 1},
      {"Ins one past the end", 2, "key .\nkey .\nkey Ins", 3, {10, 11, 12, 12, 13}, 1},
      {"Ins at 128 is refused", 128, "key Ins\nkey Space", 128, {10, 11}, 0},
      {"Del takes the cursor's position out", 5, "key .\nkey Del", 4, {10, 12, 13, 14, 15}, -1},
      {"Del at the last position", 3, "key .\nkey .\nkey Del", 2, {10, 11, 13}, -1},
      {"Del at one position does nothing", 1, "key Del", 1, {10, 11}, 0},
      {"Del past the end does nothing", 2, "key .\nkey .\nkey Del", 2, {10, 11, 12}, 0},
      {"Ins undone and redone", 5, "key .\nkey Ins\nkey Ctrl+Z\nkey Ctrl+Y", 6, {10, 11, 11, 12}, 1},
      {"Del undone", 5, "key Del\nkey Ctrl+Z", 5, {10, 11, 12}, 0},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSong(60, c.length);
    NumberTheEntries();
    // Copied by value before the run, while `now` below is a reference to the edited list. The
    // history is cleared next so that Ctrl+Z cannot reach back into an earlier row.
    const OrderList before = g_song.order;
    ClearHistory();
    RunEditor(c.script);
    EXPECT_EQ(input::RemainingScript(), "");
    const OrderList& now = g_song.order;
    EXPECT_EQ(now.length, c.expected_length);
    for (size_t i = 0; i < c.expected_start.size(); ++i) EXPECT_EQ(now.entries[i], c.expected_start[i]) << i;
    // Further on, every entry sits where the insert or the delete moved it.
    for (int i = 20; i < kOrderPositions - 1; ++i) {
      // After an insert (1) entry 20 must equal the old 19, after a delete (-1) the old 21. The
      // loop ends one short of the last position because a delete would make it read past the old
      // list there.
      ASSERT_EQ(now.entries[i], before.entries[i - c.moved]) << i;
    }
    if (c.moved < 0) {
      // Nothing stands behind the last position to move up, so a delete fills it with 0.
      EXPECT_EQ(now.entries[kOrderPositions - 1], 0);
    }
  }
}

TEST(SequenceEditor, TabOpensThePatternAtTheCursorInTheSheet) {
  MakeSong(3, 3);
  g_song.order.entries[1] = 2;
  g_song.order.entries[2] = 9;  // no such pattern: Tab opens nothing
  // The same period everywhere, so the checks below can tell which pattern Alt+Up reached: 428 to
  // 404 is one semitone up.
  for (int p = 0; p < 3; ++p) PatternAt(p)->cells[0][0].period = 428;
  RunEditor("key .\nkey Tab\nkey Alt+Up\nkey Esc\nkey .\nkey Tab");
  EXPECT_EQ(PatternAt(2)->cells[0][0].period, 404);  // transposed in the sheet, on pattern 2
  EXPECT_EQ(PatternAt(0)->cells[0][0].period, 428);
  EXPECT_EQ(input::RemainingScript(), "");
}

TEST(SequenceEditor, InsAt128PositionsSaysWhy) {
  MakeSong(2, 128);
  const std::string shot = ScratchPath("sequence_full.png");
  // The shot comes before the Space that closes the box, while the message is still on the screen.
  RunEditor("key Ins\nshot " + shot + "\nkey Space");
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 103, 106,
                                            "The Song has 128 Positions, the Most it Can Hold.",
                                            gfx::kWhite));
  std::remove(shot.c_str());
}

TEST(SequenceEditor, CursorStopsAtLastPositionAndAtZero) {
  MakeSong(3, 128);
  std::string script = "key ,\n";  // at 0: nothing
  // 130 steps are more than the 127 there are. With a length of 128 there is no place one past the
  // end, so the cursor stays at 127 and the plus raises that entry from 0 to 1.
  for (int i = 0; i < 130; ++i) script += "key .\n";
  script += "key +";  // acts on position 127
  RunEditor(script);
  EXPECT_EQ(g_song.order.entries[127], 1);
  EXPECT_EQ(g_song.order.entries[126], 0);
}

TEST(SequenceEditor, CursorOnePastLengthSetsTheNextEntry) {
  MakeSong(5, 3);
  // 4 is the highest of five patterns. Setting an entry past the end does not make the song
  // longer.
  RunEditor("key .\nkey .\nkey .\nkey .\nkey B\ntext 4\nkey Enter");
  EXPECT_EQ(g_song.order.entries[3], 4);  // the cursor stopped at 3, one past the last in use
  EXPECT_EQ(g_song.order.entries[4], 0);
  EXPECT_EQ(g_song.order.length, 3);
}

TEST(SequenceEditor, HeldRightArrowRepeatsUntilItCanGoNoFurther) {
  MakeSong(5, 4);
  // Unlike the held button on the pattern number, a held arrow repeats. The plus then marks where
  // the cursor stopped.
  RunEditor("hold 65 130 10\nkey +");
  EXPECT_EQ(g_song.order.entries[4], 1);  // four steps from 0 reach 4, the rest do nothing
}

using testing_screen::AreaIs;
using testing_screen::TextShown;

// The inside of box i, within its frame of thickness 2.
bool BoxEmpty(int box) { return AreaIs(95 + 60 * box, 97, 145 + 60 * box, 137, gfx::kBlack); }

TEST(SequenceEditor, DrawsBoxesPanelAndIndicator) {
  MakeSong(12, 4);
  g_song.order.entries[1] = 3;
  g_song.order.entries[2] = 11;
  g_song.order.entries[3] = 20;  // no such pattern
  PatternAt(3)->name = "A long pattern name";
  // One step puts position 1 in box 0, so box 3 is position 4, the first one past the length.
  RunEditor("key .");
  // Boxes for positions 1..8: 3, 11, "Bad"/"Call", then empty past the length.
  EXPECT_TRUE(TextShown(117, 115, "3", gfx::kWhite));
  // Text is centred with 8-pixel characters: one digit starts at 117, two at 113. Boxes are 60
  // pixels apart.
  EXPECT_TRUE(TextShown(113 + 60, 115, "11", gfx::kWhite));
  EXPECT_TRUE(TextShown(110 + 120, 108, "Bad", gfx::kLightRed));
  EXPECT_TRUE(TextShown(106 + 120, 120, "Call", gfx::kLightRed));
  for (int box = 3; box < 9; ++box) EXPECT_TRUE(BoxEmpty(box)) << box;
  // The entry, then the highest pattern number in brackets.
  EXPECT_TRUE(TextShown(480, 300, "  3 (11)", gfx::kWhite));
  EXPECT_TRUE(TextShown(480, 320, "A long pattern", gfx::kWhite));  // first 14 characters
  EXPECT_TRUE(AreaIs(480 + 8 * 14, 320, 592, 327, gfx::kBlack));
  EXPECT_TRUE(TextShown(480, 340, "[None]", gfx::kWhite));
  EXPECT_TRUE(TextShown(480, 360, "4", gfx::kWhite));
  EXPECT_TRUE(TextShown(27, 114, "1", gfx::kRed));
}

TEST(SequenceEditor, APatternWithAPictureShowsItInItsBoxAndItsNameInThePanel) {
  TempDrive drive;
  ASSERT_TRUE(drive.Ready());
  const std::vector<uint8_t> txp =
      EncodePicture(std::vector<uint8_t>(kPictureWidth * kPictureHeight, gfx::kLightGreen));
  ASSERT_TRUE(drive.WriteHostFile("kick.txp", std::string(txp.begin(), txp.end())));
  // The path must be set before the picture is loaded by name, and MakeSong must run before
  // pattern 2 gets its picture.
  g_settings.paths[kPicturesDir] = drive.Dos();
  InitPictureStore();
  MakeSong(3, 2);
  PatternAt(2)->picture = LoadPicture("kick");
  ASSERT_EQ(PatternAt(2)->picture, 1);
  g_song.order.entries[1] = 2;
  RunEditor("key .");
  // Box 0 is position 1: the picture's 36 x 24 pixels from (102,105), no number.
  EXPECT_TRUE(AreaIs(102, 105, 137, 128, gfx::kLightGreen));
  // Columns 102 to 137 are 36 pixels and rows 105 to 128 are 24, so 138 and 129 are just outside.
  EXPECT_NE(gfx::GetPixel(138, 105), gfx::kLightGreen);
  EXPECT_NE(gfx::GetPixel(102, 129), gfx::kLightGreen);
  EXPECT_TRUE(TextShown(480, 340, "KICK.TXP", gfx::kWhite));
  InitPictureStore();
}

TEST(SequenceEditor, PlusAndMinusAreasWorkWithAndWithoutTheirButtons) {
  for (const bool extra_buttons : {true, false}) {
    SCOPED_TRACE(extra_buttons ? "EXTRABUTTONS on" : "EXTRABUTTONS off");
    g_settings.extra_buttons = extra_buttons;
    MakeSong(12, 1);
    g_song.order.entries[0] = 5;
    // 5 + 1 + 1 - 1 gives 6 in both rounds; the setting decides whether the two buttons are drawn,
    // not whether their areas work.
    RunEditor("click 120 80\nclick 120 80\nclick 120 150");
    EXPECT_EQ(g_song.order.entries[0], 6);
    EXPECT_EQ(AreaIs(110, 75, 130, 92, gfx::kBlack), !extra_buttons);
    EXPECT_EQ(AreaIs(110, 145, 130, 162, gfx::kBlack), !extra_buttons);
  }
  // The settings are global, so the value is put back for the tests that follow.
  g_settings.extra_buttons = true;
}

TEST(SequenceEditor, BadEntryShowsTheLastPatternInThePanel) {
  MakeSong(2, 1);
  g_song.order.entries[0] = 7;
  PatternAt(1)->name = "Last";
  // No keys but the closing Q. With patterns 0 and 1, entry 7 is shown as it is, beside the
  // highest number and the name of pattern 1.
  RunEditor("");
  EXPECT_TRUE(TextShown(110, 108, "Bad", gfx::kLightRed));
  EXPECT_TRUE(TextShown(106, 120, "Call", gfx::kLightRed));
  EXPECT_TRUE(TextShown(480, 300, "  7 (1)", gfx::kWhite));
  EXPECT_TRUE(TextShown(480, 320, "Last", gfx::kWhite));
  EXPECT_EQ(g_song.order.entries[0], 7);  // kept as it was
}

TEST(SequenceEditor, CursorPastTheLengthShowsEmptyBoxesUntilTheLengthGrows) {
  MakeSong(5, 3);
  // The cursor stands at 3, which equals the length, so even box 0 is empty, and the 4 typed there
  // stays unseen until the length takes it in.
  RunEditor("key .\nkey .\nkey .\nkey B\ntext 4\nkey Enter");
  for (int box = 0; box < 9; ++box) EXPECT_TRUE(BoxEmpty(box)) << box;
  EXPECT_TRUE(TextShown(27, 114, "3", gfx::kRed));
  // The editor starts again at position 0: the new entry is the fourth box.
  RunEditor("key T\ntext 4\nkey Enter");
  EXPECT_TRUE(TextShown(117 + 180, 115, "4", gfx::kWhite));
  EXPECT_TRUE(BoxEmpty(4));
}

TEST(SequenceEditor, ShrinkingTheLengthKeepsTheCursorAndTheEntries) {
  MakeSong(5, 6);
  for (int i = 0; i < 6; ++i) g_song.order.entries[i] = static_cast<uint8_t>(i % 5);
  // The shorter length leaves the cursor at 4, further past the end than the arrow keys could take
  // it with a length of 2.
  RunEditor("key .\nkey .\nkey .\nkey .\nkey T\ntext 2\nkey Enter");
  EXPECT_TRUE(TextShown(27, 114, "4", gfx::kRed));
  for (int box = 0; box < 9; ++box) EXPECT_TRUE(BoxEmpty(box)) << box;
  EXPECT_EQ(g_song.order.entries[4], 4);
  EXPECT_EQ(g_song.order.entries[5], 0);
}

}  // namespace
