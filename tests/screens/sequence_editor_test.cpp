// The sequence editor driven by scripted input over a song built in the test.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics.h"
#include "platform/input.h"
#include "screens/screens.h"
#include "song/song.h"
#include "ui/events.h"
#include "ui/settings.h"

namespace {

void MakeSong(int patterns, int length) {
  InitialiseSongState();
  ClearOrderList();
  ResetSampleTable();
  FreeAllPatterns();
  for (int i = 0; i < patterns; ++i) {
    SelectPattern(i);
    AddEmptyPattern();
  }
  g_song.order.length = static_cast<uint8_t>(length);
  g_song.loaded = true;
  g_song.saved = true;
}

// Runs the editor on a script; a trailing "key Q" leaves it.
void RunEditor(const std::string& script) {
  ASSERT_TRUE(gfx::RegisterDriver());
  ASSERT_TRUE(gfx::OpenScreen());
  ASSERT_TRUE(input::LoadScriptText(script + "\nkey Q\n"));
  MouseAvailable = MouseDetect();
  SequenceEditor();
}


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
  EXPECT_FALSE(g_song.saved);
}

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
  RunEditor("click 420 360 right\nkey T\ntext 0\nkey Enter\nkey T\ntext 129\nkey Enter");
  EXPECT_EQ(g_song.order.length, 1);
  RunEditor("key T\ntext 128\nkey Enter");
  EXPECT_EQ(g_song.order.length, 128);
}

TEST(SequenceEditor, CursorStopsAtLastPositionAndAtZero) {
  MakeSong(3, 128);
  std::string script = "key ,\n";  // at 0: nothing
  for (int i = 0; i < 130; ++i) script += "key .\n";
  script += "key +";  // acts on position 127
  RunEditor(script);
  EXPECT_EQ(g_song.order.entries[127], 1);
  EXPECT_EQ(g_song.order.entries[126], 0);
}

TEST(SequenceEditor, CursorOnePastLengthSetsTheNextEntry) {
  MakeSong(5, 3);
  RunEditor("key .\nkey .\nkey .\nkey .\nkey B\ntext 4\nkey Enter");
  EXPECT_EQ(g_song.order.entries[3], 4);  // the cursor stopped at 3, one past the last in use
  EXPECT_EQ(g_song.order.entries[4], 0);
  EXPECT_EQ(g_song.order.length, 3);
}

TEST(SequenceEditor, HeldRightArrowRepeatsUntilItCanGoNoFurther) {
  MakeSong(5, 4);
  RunEditor("hold 65 130 10\nkey +");
  EXPECT_EQ(g_song.order.entries[4], 1);  // four steps from 0 reach 4, the rest do nothing
}

TEST(SequenceEditor, BadEntryIsShownAsBadCall) {
  MakeSong(2, 1);
  g_song.order.entries[0] = 7;
  RunEditor("");
  // "Bad" in light red at (110,108): its first glyph column has lit pixels in that colour.
  bool found = false;
  for (int y = 108; y < 116; ++y)
    for (int x = 110; x < 134; ++x)
      if (gfx::GetPixel(x, y) == gfx::kLightRed) found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(g_song.order.entries[0], 7);  // kept as it was
}

}  // namespace
