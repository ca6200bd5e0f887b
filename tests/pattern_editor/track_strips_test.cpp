// The cell boxes and strips, checked pixel by pixel: the gauge lengths (with the rounding of
// exact halves), boxes past row 63, the "No" and "Bad" markers, names cut to four letters, and
// the row circles and numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_test_support.h"

namespace {

using editor_test::Allocate;
using editor_test::AnyPixel;
using editor_test::Cell;
using editor_test::MakeSong;
using editor_test::StartVisit;
using editor_test::TextAt;

constexpr int kX = 149;  // track 1, box 0
constexpr int kY = 85;

void DrawBox(uint8_t sample) {
  Cell().sample = sample;
  StartVisit();
  gfx::ClearScreen();
  DrawCellBox(kX, kY, 0, 0, 1);
}

// The last pixel of a horizontal line drawn from x0 in the colour, or x0 - 1 when none.
int LineEnd(int x0, int y, uint8_t colour) {
  int x = x0 - 1;
  while (gfx::GetPixel(x + 1, y) == colour) ++x;
  return x;
}

// The highest pixel of a vertical line standing on y0 in the colour.
int LineTop(int x, int y0, uint8_t colour) {
  int y = y0 + 1;
  while (gfx::GetPixel(x, y - 1) == colour) --y;
  return y;
}

struct LengthCase {
  const char* name;
  int32_t length;
  uint16_t period;
  int expected;  // pixels after X - 10
};

class LengthLine : public testing::TestWithParam<LengthCase> {};

TEST_P(LengthLine, GrowsWithLengthAndPitch) {
  const LengthCase& c = GetParam();
  MakeSong(1);
  Allocate(1, c.length);
  Cell().period = c.period;
  DrawBox(1);
  EXPECT_EQ(LineEnd(kX - 10, kY + 46, gfx::kGreen), kX - 10 + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LengthLine,
    testing::Values(LengthCase{"LongestAtPeriodZeroFillsTheBox", 131070, 0, 70},
                    LengthCase{"HalfThePitchHalfTheLine", 131070, 2048, 35},
                    LengthCase{"EmptySampleIsAPoint", 0, 428, 0},
                    // 2^29 / 4096 bytes at period 0 is exactly full; any more is held at 70.
                    LengthCase{"PastTheScaleIsHeld", 2000000, 0, 70},
                    // 70 x 32768 x 4096 / 2^29 = 17.5 and three times that 52.5.
                    LengthCase{"ExactHalfUpToEven", 32768, 0, 18},
                    LengthCase{"ExactHalfDownToEven", 98304, 0, 52}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellBox, LoopOverHalfTheSampleLiesUnderHalfTheLengthLine) {
  MakeSong(1);
  SampleSlot& slot = Allocate(1, 131070);
  slot.loop_start = 0;
  slot.loop_end = 131070 / 4;  // half the length in words
  DrawBox(1);
  EXPECT_EQ(gfx::GetPixel(kX - 10, kY + 49), gfx::kRed);
  EXPECT_EQ(LineEnd(kX - 10, kY + 49, gfx::kRed), kX - 10 + 35);
}

TEST(CellBox, LoopPastTheSampleStaysInTheBox) {
  MakeSong(1);
  SampleSlot& slot = Allocate(1, 1000);
  slot.loop_start = 10;
  slot.loop_end = 60000;  // as an odd module may hold
  DrawBox(1);
  EXPECT_FALSE(AnyPixel(kX + 61, kY + 49, kX + 100, kY + 49, gfx::kRed));
}

struct HeightCase {
  const char* name;
  uint8_t volume;
  uint16_t period;
  int expected_volume_top;  // y of the yellow line's top
  int expected_period_top;  // y of the magenta bar's top
};

class Heights : public testing::TestWithParam<HeightCase> {};

TEST_P(Heights, VolumeAndPeriodStandOnTheBoxFoot) {
  const HeightCase& c = GetParam();
  MakeSong(1);
  Allocate(1, 1000, c.volume);
  Cell().period = c.period;
  DrawBox(1);
  EXPECT_EQ(LineTop(kX - 10, kY + 40, gfx::kYellow), c.expected_volume_top);
  EXPECT_EQ(LineTop(kX + 58, kY + 40, gfx::kLightMagenta), c.expected_period_top);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Heights,
    testing::Values(HeightCase{"FullVolume", 64, 0, kY, kY + 40},
                    HeightCase{"VolumeFourRoundsHalfToEven", 4, 2048, kY + 38, kY + 20},
                    HeightCase{"VolumeZeroIsAPoint", 0, 4095, kY + 40, kY},
                    HeightCase{"VolumeTwelveRoundsHalfUpToEight", 12, 1536, kY + 32, kY + 25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellBox, MarkersForNoSampleAndAnEmptySlot) {
  MakeSong(1);
  DrawBox(0);
  EXPECT_TRUE(TextAt(kX + 18, kY + 10, "No", gfx::kBlue));
  EXPECT_TRUE(TextAt(kX + 10, kY + 24, "Call", gfx::kBlue));
  EXPECT_FALSE(AnyPixel(kX - 10, kY + 41, kX + 60, kY + 49, gfx::kGreen));
  DrawBox(40);
  EXPECT_TRUE(TextAt(kX + 18, kY + 10, "No", gfx::kBlue));
  DrawBox(7);
  EXPECT_TRUE(TextAt(kX + 13, kY + 10, "Bad", gfx::kLightRed));
  EXPECT_TRUE(TextAt(kX + 10, kY + 24, "Call", gfx::kLightRed));
  EXPECT_EQ(gfx::GetPixel(kX, kY), gfx::kBlue);  // the frame
}

TEST(CellBox, NamesAreCutToFourLetters) {
  MakeSong(1);
  Allocate(1).name = "Bassdrum";
  DrawBox(1);
  EXPECT_TRUE(TextAt(kX + 10, kY + 18, "Bass", gfx::kWhite));
  EXPECT_FALSE(AnyPixel(kX + 42, kY + 18, kX + 49, kY + 25, gfx::kWhite));
  Allocate(1).name = "Tom";
  DrawBox(1);
  EXPECT_TRUE(TextAt(kX + 10, kY + 18, "Tom", gfx::kWhite));
}

TEST(CellBox, APictureTakesThePlaceOfTheName) {
  TempDrive drive;
  editor_test::WritePictureFile(std::filesystem::path(drive.Host()) / "kick.txp",
                                gfx::kLightGreen);
  g_settings.paths[kPicturesDir] = drive.Dos();
  InitPictureStore();
  MakeSong(1);
  SampleSlot& slot = Allocate(1);
  slot.picture = LoadPicture("kick");
  ASSERT_EQ(slot.picture, 1);
  DrawBox(1);
  EXPECT_EQ(gfx::GetPixel(kX + 8, kY + 10), gfx::kLightGreen);
  EXPECT_EQ(gfx::GetPixel(kX + 43, kY + 33), gfx::kLightGreen);
  EXPECT_NE(gfx::GetPixel(kX + 44, kY + 33), gfx::kLightGreen);
  EXPECT_FALSE(AnyPixel(kX, kY, kX + 50, kY + 40, gfx::kWhite));  // no name
  EXPECT_EQ(SamplePanelLines(1)[2], "KICK.TXP");
  DrawZoomPanel(0, 0, 1);
  EXPECT_EQ(gfx::GetPixel(523, 360), gfx::kLightGreen);
  EXPECT_EQ(gfx::GetPixel(558, 383), gfx::kLightGreen);
  InitPictureStore();
}

TEST(TrackStrips, RowsPastTheEndAreEmptyBlackAreas) {
  MakeSong(1);
  StartVisit();
  gfx::ClearScreen();
  gfx::SetFillColour(gfx::kWhite);
  gfx::Bar(130, 80, 480, 140);
  RowOf(1) = 62;
  DrawTrackStrips(1);
  EXPECT_EQ(g_editor.strip_redraw, 0);
  EXPECT_EQ(gfx::GetPixel(149, 85), gfx::kBlue);  // row 62
  EXPECT_EQ(gfx::GetPixel(229, 85), gfx::kBlue);  // row 63
  for (int x : {309, 389}) {
    EXPECT_FALSE(AnyPixel(x - 10, 85, x + 60, 134, gfx::kBlue)) << x;
    EXPECT_FALSE(AnyPixel(x - 10, 85, x + 60, 134, gfx::kWhite)) << x;
  }
  EXPECT_TRUE(TextAt(13, 104, "62", gfx::kRed));
}

TEST(TrackStrips, CurrentTrackCircleAndRowNumberPositions) {
  MakeSong(1);
  StartVisit();
  gfx::ClearScreen();
  g_editor.current_track = 2;
  RowOf(1) = 5;
  RowOf(2) = 12;
  DrawTrackStrips(kAllStrips);
  EXPECT_EQ(gfx::GetPixel(20, 80 * 1 + 12), gfx::kBlue);       // top of track 1's circle
  EXPECT_EQ(gfx::GetPixel(20, 80 * 2 + 12), gfx::kLightBlue);  // the current track
  EXPECT_EQ(gfx::GetPixel(20, 80 * 4 + 42), gfx::kBlue);
  EXPECT_TRUE(TextAt(17, 104, "5", gfx::kRed));
  EXPECT_TRUE(TextAt(13, 184, "12", gfx::kRed));
  EXPECT_TRUE(TextAt(17, 264, "0", gfx::kRed));
}

TEST(TrackStrips, OneStripLeavesTheOthersAlone) {
  MakeSong(1);
  StartVisit();
  gfx::ClearScreen();
  DrawTrackStrips(3);
  EXPECT_EQ(gfx::GetPixel(149, 80 * 3 + 5), gfx::kBlue);
  EXPECT_EQ(gfx::GetPixel(149, 80 * 2 + 5), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(149, 80 * 4 + 5), gfx::kBlack);
}

}  // namespace
