// The pattern editor's screen: entry and exit, the zones (with their overlaps), the pattern
// keys and prompt, Ins and Del, the scrolling rules with and without a mouse, zoom mode, and
// the right button on "Loop L"; run headless on scripts over songs built here.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "editor_test_support.h"
#include "song/periods.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_drive.h"

namespace {

using editor_test::Allocate;
using editor_test::Cell;
using editor_test::MakeSong;
using editor_test::MarkOf;
using editor_test::RunEditor;
using editor_test::SetClick;
using editor_test::StartVisit;

// The empty script leaves just the closing "key Q", so the visit alone, with no edit, has to clear
// the flag.
TEST(PatternEditorScreen, EnteringAndQuittingClearsTheSavedFlag) {
  MakeSong(1);
  RunEditor("");
  EXPECT_FALSE(g_song.saved);
  EXPECT_TRUE(g_editor.quit);
}

// A script with input left over proves that the click itself ended the visit. Later tests use the
// same click and check to see whether the pointer was free to reach the button.
TEST(PatternEditorScreen, TheQuitButtonLeaves) {
  MakeSong(1);
  RunEditor("click 600 8");
  EXPECT_FALSE(input::RemainingScript().empty());  // the trailing "key Q" was never needed
}

TEST(PatternEditorScreen, UnboundLetterDoesNothing) {
  MakeSong(3);
  RunEditor("key X\nkey x");
  EXPECT_EQ(g_editor.pattern_number, 0);
  EXPECT_EQ(g_editor.current_track, 1);
  EXPECT_EQ(g_song.pattern_count(), 3);
}

// The script is played from pattern 0, and the expected number counts from 0 as well.
struct PatternCase {
  const char* name;
  int patterns;
  std::string script;
  int expected_number;
};

class PatternKeys : public testing::TestWithParam<PatternCase> {};

TEST_P(PatternKeys, ShowTheExpectedPattern) {
  const PatternCase& c = GetParam();
  MakeSong(c.patterns);
  RunEditor(c.script);
  EXPECT_EQ(g_editor.pattern_number, c.expected_number);
  // Moving past either end or asking for a number that does not exist must not add a pattern.
  EXPECT_EQ(g_song.pattern_count(), c.patterns);
}

// The cases that test a refused or cancelled prompt first move off pattern 0, so that staying put
// differs from a jump to 0: "7" with five patterns stays at 2, while "x" reads as 0 and does go
// there. The prompt drops a third digit, so "635" becomes 63, which needs all 64 patterns to be
// valid.
INSTANTIATE_TEST_SUITE_P(
    Table, PatternKeys,
    testing::Values(
        PatternCase{"NextAndPrevious", 3, "key ;\nkey ;\nkey l", 1},
        PatternCase{"PreviousAtZeroStays", 3, "key L", 0},
        PatternCase{"NextAtLastStays", 2, "key ;\nkey ;\nkey ;", 1},
        PatternCase{"ClickOnOverlapIsNext", 3, "click 160 35", 1},
        PatternCase{"ClickOnNumberPrompts", 5, "click 140 35\ntext 3\nkey Enter", 3},
        PatternCase{"ClickOnPreviousButton", 3, "key ;\nclick 120 35", 0},
        PatternCase{"SevenOfFiveIgnored", 5, "key ;\nkey ;\nkey '\ntext 7\nkey Enter", 2},
        PatternCase{"LetterReadsAsZero", 5, "key ;\nkey ;\nkey '\ntext x\nkey Enter", 0},
        PatternCase{"EscChangesNothing", 5, "key ;\nkey '\ntext 4\nkey Esc", 1},
        PatternCase{"PromptTakesTwoDigits", 64, "key '\ntext 635\nkey Enter", 63}),
    [](const auto& info) { return std::string(info.param.name); });

// The marks tell which patterns survived, which the count alone cannot. MakeSong marks each
// pattern with its own number, and an inserted pattern has mark 0.
struct DeleteCase {
  const char* name;
  int patterns;
  std::string script;
  int expected_count;
  int expected_number;
  std::vector<int> expected_marks;  // the marks of the patterns left, in order
};

class DeleteKeys : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteKeys, LeaveThePatternsExpected) {
  const DeleteCase& c = GetParam();
  MakeSong(c.patterns);
  g_song.order.entries[0] = 0;
  g_song.order.entries[1] = 2;
  g_song.order.length = 2;
  RunEditor(c.script);
  // This must stop the test on a wrong count, because the loop below indexes both the song and the
  // expected marks up to that count.
  ASSERT_EQ(g_song.pattern_count(), c.expected_count);
  EXPECT_EQ(g_editor.pattern_number, c.expected_number);
  for (int i = 0; i < c.expected_count; ++i) EXPECT_EQ(MarkOf(i), c.expected_marks[i]);
  EXPECT_EQ(g_song.order.entries[1], 2);  // the order list keeps its numbers
}

// Deleting shows the pattern before the one removed, or the new first one when pattern 0 goes:
// removing 1 of {0, 1, 2} leaves {0, 2} and shows 0. Keys other than yes or no leave the question
// open. Ins puts the new pattern after the shown one without moving to it, so inserting at 1 of
// {0, 1} gives {0, 1, 0} and still shows 1.
INSTANTIATE_TEST_SUITE_P(
    Table, DeleteKeys,
    testing::Values(
        DeleteCase{"FirstOfThreeShowsFormerOne", 3, "key Del\nkey y", 2, 0, {1, 2}},
        DeleteCase{"LastOfThreeShowsTheOneBefore", 3, "key ;\nkey ;\nkey Del\nkey Y", 2, 1,
                   {0, 1}},
        DeleteCase{"MiddleByClick", 3, "key ;\nclick 80 50\nkey y", 2, 0, {0, 2}},
        DeleteCase{"AskedUntilYesOrNo", 3, "key Del\nkey x\nkey Enter\nkey n", 3, 0, {0, 1, 2}},
        // With one pattern no question is asked: the "key Q" after it quits.
        DeleteCase{"OnePatternAsksNothing", 1, "key Del", 1, 0, {0}},
        DeleteCase{"InsertAfterTheShownOne", 2, "key Ins", 3, 0, {0, 0, 1}},
        DeleteCase{"InsertByClickOnLast", 2, "key ;\nclick 38 50", 3, 1, {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PatternEditorScreen, InsertKeepsTheOrderListAndGivesAnEmptyPattern) {
  MakeSong(2);
  g_song.order.entries[0] = 0;
  g_song.order.entries[1] = 1;
  g_song.order.length = 2;
  // A value in pattern 0 shows that the insertion neither disturbs the shown pattern nor copies
  // its cells into the new one.
  PatternAt(0)->cells[5][2].sample = 7;
  RunEditor("key Ins");
  ASSERT_EQ(g_song.pattern_count(), 3);
  EXPECT_EQ(g_song.order.entries[0], 0);
  EXPECT_EQ(g_song.order.entries[1], 1);
  EXPECT_EQ(g_song.order.length, 2);
  EXPECT_EQ(PatternAt(0)->cells[5][2].sample, 7);
  // A default cell is the measure of empty, so the test follows the defaults of NoteCell instead
  // of repeating them as numbers.
  const NoteCell fresh;
  for (const auto& row : PatternAt(1)->cells) {
    for (const NoteCell& cell : row) {
      EXPECT_EQ(cell.sample, fresh.sample);
      EXPECT_EQ(cell.period, fresh.period);
    }
  }
  EXPECT_EQ(PatternAt(1)->picture, -1);
}

// At the limit the key must be ignored: the count neither grows nor changes in any other way.
TEST(PatternEditorScreen, InsertWithSixtyFourPatternsDoesNothing) {
  MakeSong(kMaxPatterns);
  RunEditor("key Ins");
  EXPECT_EQ(g_song.pattern_count(), kMaxPatterns);
}

// The rows and the current track before and after one scroll step. The expected strips value is a
// track number when one strip is enough and 5 when all four must be drawn again. Of the button
// codes used as keys, 246 and 247 move tracks 3 and 2 down, and 248 and 250 move tracks 4 and 2
// up.
struct ScrollCase {
  const char* name;
  bool mouse;
  std::array<uint8_t, 4> rows;
  uint8_t current;
  uint8_t button;  // 0 left, 1 right, 2 middle, 3 a key
  bool held;
  uint8_t key;
  std::array<uint8_t, 4> expected_rows;
  uint8_t expected_current;
  uint8_t expected_strips;
};

class Scrolling : public testing::TestWithParam<ScrollCase> {};

// Calls the handler directly, without the editor's input loop, so even a case with a held button
// makes exactly one step.
TEST_P(Scrolling, MovesTheExpectedTracks) {
  const ScrollCase& c = GetParam();
  MakeSong(1);
  StartVisit(c.mouse ? "" : "mouse off\n");
  g_editor.track_rows = c.rows;
  g_editor.current_track = c.current;
  // The position is the same for every case: the key code picks the track, and the click supplies
  // the button.
  SetClick(c.button, 117, 200);
  g_editor.event.held = c.held;
  // Cleared beforehand so that a true value afterwards can only have been set by the handler.
  g_editor.redraw_panels = false;
  HandleNavigationKey(c.key);
  EXPECT_EQ(g_editor.track_rows, c.expected_rows);
  EXPECT_EQ(g_editor.current_track, c.expected_current);
  EXPECT_EQ(g_editor.strip_redraw, c.expected_strips);
  // A held scroll button skips the panels so that only the strips are redrawn.
  EXPECT_EQ(g_editor.redraw_panels, !(c.held && c.mouse));
  EXPECT_EQ(g_editor.redraw_zoom, !(c.held && c.mouse));
}

using Rows = std::array<uint8_t, 4>;

// A left or middle click moves one track and makes it current, even if its row is already at the
// end. The right button, or dot and comma without a mouse, move all four together and leave the
// current track as it was. They move all or none, which keeps the distances between tracks: {0, 3,
// 0, 9} becomes {1, 4, 1, 10}, but {2, 0, 2, 2} cannot go up. Changing the current track needs all
// strips, because the old one's circle changes too.
INSTANTIATE_TEST_SUITE_P(
    Table, Scrolling,
    testing::Values(
        ScrollCase{"LeftOnTrack3DownMakesItCurrent", true, Rows{0, 0, 0, 0}, 1, 0, false, 246,
                   Rows{0, 0, 1, 0}, 3, 5},
        ScrollCase{"Track3AtLastRowStillBecomesCurrent", true, Rows{0, 0, 63, 0}, 1, 0, false,
                   246, Rows{0, 0, 63, 0}, 3, 5},
        ScrollCase{"CurrentTrackRedrawsOneStrip", true, Rows{0, 5, 0, 0}, 2, 0, false, 250,
                   Rows{0, 4, 0, 0}, 2, 2},
        ScrollCase{"Track4UpAtZeroStays", true, Rows{0, 0, 0, 0}, 4, 0, false, 248,
                   Rows{0, 0, 0, 0}, 4, 4},
        ScrollCase{"TypedDotMovesTrack1Alone", true, Rows{0, 0, 0, 0}, 2, 3, false, '.',
                   Rows{1, 0, 0, 0}, 1, 5},
        ScrollCase{"MiddleIsLikeLeft", true, Rows{0, 0, 0, 0}, 1, 2, false, 247,
                   Rows{0, 1, 0, 0}, 2, 5},
        ScrollCase{"RightDownMovesAllFour", true, Rows{0, 3, 0, 9}, 2, 1, false, 245,
                   Rows{1, 4, 1, 10}, 2, 5},
        ScrollCase{"RightUpMovesAllFour", true, Rows{2, 2, 2, 2}, 3, 1, false, 250,
                   Rows{1, 1, 1, 1}, 3, 5},
        ScrollCase{"RightUpWithOneAtZeroMovesNone", true, Rows{2, 0, 2, 2}, 3, 1, false, ',',
                   Rows{2, 0, 2, 2}, 3, 5},
        ScrollCase{"NoMouseDotMovesAllFour", false, Rows{0, 3, 0, 0}, 1, 3, false, '.',
                   Rows{1, 4, 1, 1}, 1, 5},
        ScrollCase{"NoMouseOneAtLastRowStopsAll", false, Rows{0, 63, 0, 0}, 1, 3, false, '.',
                   Rows{0, 63, 0, 0}, 1, 5},
        ScrollCase{"NoMouseCommaMovesAllUp", false, Rows{1, 1, 3, 1}, 2, 3, false, ',',
                   Rows{0, 0, 2, 0}, 2, 5},
        ScrollCase{"HeldLeftMovesOneTrack", true, Rows{0, 7, 0, 0}, 2, 0, true, 247,
                   Rows{0, 8, 0, 0}, 2, 2},
        ScrollCase{"HeldRightMovesAllFour", true, Rows{0, 7, 0, 0}, 2, 1, true, 247,
                   Rows{1, 8, 1, 1}, 2, 5},
        // The keyboard's own keys for tracks 2 to 4 move their track alone, mouse or not.
        ScrollCase{"BracketMovesTrack2Down", true, Rows{0, 0, 0, 0}, 1, 3, false, ']',
                   Rows{0, 1, 0, 0}, 2, 5},
        ScrollCase{"BraceMovesTheCurrentTrack3Up", true, Rows{0, 0, 5, 0}, 3, 3, false, '{',
                   Rows{0, 0, 4, 0}, 3, 3},
        ScrollCase{"NoMouseParenMovesTrack4Alone", false, Rows{2, 2, 2, 2}, 1, 3, false, ')',
                   Rows{2, 2, 2, 3}, 4, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PatternEditorScreen, HoldingDownOnTrack2StopsAtTheLastRow) {
  MakeSong(1);
  // The press and 80 held steps ask for 81 rows, more than the 63 there are to move, so the row
  // has to stop at the last one.
  RunEditor("hold 117 200 80");
  EXPECT_EQ(g_editor.track_rows, (Rows{0, 63, 0, 0}));
  EXPECT_EQ(g_editor.current_track, 2);
}

// Once a held scroll button is let go the pointer is free and the panels show the cell the
// strips now show. (Before, the strip column held the pointer until the next scroll click and
// the panels kept the cell of the first press.)
TEST(PatternEditorScreen, HeldScrollHoldsThePointerOnlyWhileTheButtonIsDown) {
  const std::string shot = ScratchPath("held_scroll.png");
  MakeSong(2);
  Allocate(1).name = "Held";
  Cell(0, 4, 2).sample = 1;
  RunEditor("hold 117 200 3\nshot " + shot + "\nclick 600 8");
  EXPECT_EQ(g_editor.track_rows, (Rows{0, 4, 0, 0}));  // the press and three held steps
  EXPECT_EQ(g_editor.current_track, 2);
  EXPECT_FALSE(input::RemainingScript().empty());  // the click reached " Quit"
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 530, 99, "Held", gfx::kWhite));
}

TEST(PatternEditorScreen, TracksTwoToFourScrollFromTheKeyboard) {
  MakeSong(1);
  // Track 2 goes down twice and up once, track 3 down once, track 4 down twice and up once, which
  // leaves each of them at row 1. The last key belongs to track 2, so that track ends up current.
  RunEditor("key ]\nkey ]\nkey }\nkey )\nkey )\nkey (\nkey [");
  EXPECT_EQ(g_editor.track_rows, (Rows{0, 1, 1, 1}));
  EXPECT_EQ(g_editor.current_track, 2);
  MakeSong(1);
  RunEditor("text ]]]}", false);  // without a mouse too
  EXPECT_EQ(g_editor.track_rows, (Rows{0, 3, 1, 0}));
}

// Commands that change the song or switch a mode act once per press, however long the button
// is held; the pattern arrows repeat.
TEST(PatternEditorScreen, HeldCommandButtonsActOncePerPress) {
  MakeSong(2);
  // Acting on every held step would add more than the one pattern expected.
  RunEditor("hold 38 50 5");  // Ins
  EXPECT_EQ(g_song.pattern_count(), 3);
  MakeSong(1);
  Allocate(1);
  Cell().sample = 1;
  // The press and three held steps would be four switches, an even number, and would end with zoom
  // mode off.
  RunEditor("hold 540 297 3");  // " Zoom"
  EXPECT_TRUE(g_editor.zoom_mode);
  MakeSong(6);
  // Here repeating is right: the press and three steps lead from 0 to 4. Six patterns leave room,
  // so the last pattern does not hide a step too many.
  RunEditor("hold 162 30 3");  // ">" beside the pattern number
  EXPECT_EQ(g_editor.pattern_number, 4);
}

// A held right button on a label steps once per press, like every other label.
TEST(PatternEditorScreen, HeldLabelStepsActOncePerPress) {
  MakeSong(1);
  Cell().period = 856;
  RunEditor("hold 500 227 6 right");  // "Octave", right half
  EXPECT_EQ(Cell().octave, 2);
  EXPECT_EQ(Cell().period, 428);
  RunEditor("hold 500 212 6 right");  // " Note"
  EXPECT_EQ(Cell().period, PeriodOfNote('H', 2));
}

// Tab opens the sheet on the shown pattern, the current track and its row; the editor comes
// back on the pattern, track and row the sheet was left at.
TEST(PatternEditorScreen, TabOpensTheSheetAndComesBackWhereItWasLeft) {
  MakeSong(3);
  Cell(1, 0, 2).period = 808;
  TempDrive drive;
  const std::string shot = drive.Host() + "/back.png";
  RunEditor("key ;\nkey 2\nkey Tab\nkey Down\nkey Down\nkey Tab\nkey Ctrl+Right\nkey Esc\n"
            "shot " + shot);
  EXPECT_EQ(g_editor.pattern_number, 2);
  EXPECT_EQ(g_editor.current_track, 3);
  EXPECT_EQ(RowOf(3), 2);
  EXPECT_EQ(Cell(1, 0, 2).period, 808);
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 10, 30, "Edit Pattern", gfx::kWhite));
}

// Zoom mode holds the pointer in the zoom panel; the sheet needs its title bar.
TEST(PatternEditorScreen, TabEndsZoomMode) {
  MakeSong(1);
  Allocate(1);
  Cell().sample = 1;
  RunEditor("key Alt+Z\nkey Tab\nmove 639 0\nkey Esc");
  EXPECT_FALSE(g_editor.zoom_mode);
  uint16_t x = 0, y = 0;
  uint8_t buttons = 0;
  input::MouseState(x, y, buttons);
  EXPECT_EQ(x, 639);  // the pointer reached the sheet's " Quit"
  EXPECT_EQ(y, 0);
}

TEST(PatternEditorScreen, ZoomModeHoldsThePointerUntilTheEditorIsLeft) {
  MakeSong(1);
  Allocate(1);
  Cell().sample = 1;
  // The click aims at the quit button, but in zoom mode the pointer cannot get there. The editor
  // therefore stays open until the closing "key Q", which is why no script is left over.
  RunEditor("key Alt+Z\nclick 600 8");
  EXPECT_TRUE(g_editor.zoom_mode);
  EXPECT_TRUE(input::RemainingScript().empty());  // "Q" typed on the keyboard quit
  // After the visit the same spot must be reachable again. The move is played by waiting for
  // input, so the wait has to come before the mouse position is read.
  ASSERT_TRUE(input::LoadScriptText("move 600 8\n"));
  input::WaitForInput();
  uint16_t x = 0, y = 0;
  uint8_t buttons = 0;
  input::MouseState(x, y, buttons);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 8);
}

TEST(PatternEditorScreen, TrackLabelsChooseTheCurrentTrack) {
  MakeSong(1);
  // The keys after the click override its choice, so this run proves the keys and the next one,
  // with the click alone, proves the label.
  RunEditor("click 70 265\nkey 4\nkey 2");
  EXPECT_EQ(g_editor.current_track, 2);
  RunEditor("click 70 265");
  EXPECT_EQ(g_editor.current_track, 3);
}

// The sample is the number the cell calls, while allocated says whether slot 3 is filled. Keeping
// them apart allows a cell that calls an empty slot.
struct ZoomCase {
  const char* name;
  bool mouse;
  uint8_t sample;
  bool allocated;
  std::string script;
  bool expected_zoom;
};

class ZoomToggle : public testing::TestWithParam<ZoomCase> {};

// Switching on needs a cell that calls a sample, a filled slot behind it and a mouse. The table
// takes these away in turn and expects zoom mode to stay off.
TEST_P(ZoomToggle, SwitchesOnlyForAnAllocatedSampleWithAMouse) {
  const ZoomCase& c = GetParam();
  MakeSong(1);
  if (c.allocated) Allocate(3);
  Cell().sample = c.sample;
  RunEditor(c.script, c.mouse);
  EXPECT_EQ(g_editor.zoom_mode, c.expected_zoom);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZoomToggle,
    testing::Values(ZoomCase{"AltZ", true, 3, true, "key Alt+Z", true},
                    ZoomCase{"ClickOnLabel", true, 3, true, "click 540 297", true},
                    ZoomCase{"TwiceIsOff", true, 3, true, "key Alt+Z\nkey Alt+Z", false},
                    ZoomCase{"SampleZero", true, 0, false, "key Alt+Z", false},
                    ZoomCase{"UnallocatedSlot", true, 3, false, "key Alt+Z", false},
                    ZoomCase{"NoMouse", false, 3, true, "key Alt+Z", false},
                    // The cell loses its sample while zoomed: zoom mode can still be left.
                    ZoomCase{"OffAfterTheSampleWentAway", true, 3, true,
                             "key Alt+Z\nkey Alt+F\ntext *\nkey Enter\nkey Alt+Z", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The bar stands on y 420 and is 70 pixels high for volume 64. A click at 385 is 35 pixels up, and
// 35 x 64 / 70 = 32. The drag in zoom mode ends at 348, above the top of the bar at 350, and the
// volume must stop at 64.
TEST(PatternEditorScreen, DraggingTheVolumeBarSetsTheVolume) {
  MakeSong(1);
  Allocate(1, 1000, 10);
  Cell().sample = 1;
  RunEditor("click 467 385");
  EXPECT_EQ(g_song.samples[1].volume, 32);  // height 35 of 70
  RunEditor("key Alt+Z\ndrag 467 419 467 348 8");
  EXPECT_EQ(g_song.samples[1].volume, 64);
}

// The loop starts out as 100 to 200, so the expected end tells whether the typed number was taken
// as an end or as a length.
struct LoopLabelCase {
  const char* name;
  std::string script;
  int32_t expected_end;
};

class LoopLabel : public testing::TestWithParam<LoopLabelCase> {};

TEST_P(LoopLabel, RightButtonGivesTheLoopEnd) {
  MakeSong(1);
  SampleSlot& slot = Allocate(1, 1000);
  slot.loop_start = 100;
  slot.loop_end = 200;
  Cell().sample = 1;
  RunEditor(GetParam().script);
  // The start must stay put in every case, since a length is counted from it.
  EXPECT_EQ(slot.loop_start, 100);
  EXPECT_EQ(slot.loop_end, GetParam().expected_end);
}

// The same typed 300 gives two results: with the right button it is the end itself, with the left
// one a length, so the end is 100 + 300 = 400. The two keys show the same split: Alt+L with 50
// gives 150, and Alt+D with 500 gives 500.
INSTANTIATE_TEST_SUITE_P(
    Table, LoopLabel,
    testing::Values(LoopLabelCase{"RightClickIsLoopEnd", "click 480 160 right\ntext 300\nkey Enter", 300},
                    LoopLabelCase{"LeftClickIsLoopLength", "click 480 160\ntext 300\nkey Enter", 400},
                    LoopLabelCase{"AltLIsLoopLength", "key Alt+L\ntext 50\nkey Enter", 150},
                    LoopLabelCase{"AltDIsLoopEnd", "key Alt+D\ntext 500\nkey Enter", 500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PatternEditorScreen, WithoutNotesAtLoadTheCurrentCellIsNamedFromItsPeriod) {
  MakeSong(1);
  // Both cells get the same unknown note and period 428, which is C in octave 2. They differ only
  // in the row, so the one left at '?' shows that just the cell under the current track is named.
  Cell().note = '?';
  Cell().period = 428;
  Cell(0, 1).note = '?';
  Cell(0, 1).period = 428;
  RunEditor("");
  EXPECT_EQ(Cell().note, 'C');
  EXPECT_EQ(Cell().octave, 2);
  EXPECT_EQ(Cell(0, 1).note, '?');  // never the current cell

  // The second half repeats the visit with notes named at load, when the editor must leave an
  // unknown note alone although its period would give one.
  MakeSong(1);
  g_settings.notes_at_load = true;
  Cell().note = '?';
  Cell().period = 428;
  RunEditor("");
  EXPECT_EQ(Cell().note, '?');
}

}  // namespace
