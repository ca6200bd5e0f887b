// The zoom panel: what every gauge takes from a click at each height (with the shared columns
// x 598 and 608 acting on two gauges), the loop clicks of both buttons, clicks that change
// nothing, and the gauges and sample view as drawn.
#include <gtest/gtest.h>

#include <string>

#include "editor_test_support.h"
#include "song/periods.h"

namespace {

using editor_test::Allocate;
using editor_test::Cell;
using editor_test::MakeSong;
using editor_test::StartVisit;
using editor_test::TextAt;

// Selects the value Read fetches after a click, so one table of cases can check the clicked gauge
// as well as the values it drags along. A value added here needs its own case in Read, or it reads
// as -1.
enum class Field { kVolume, kPeriod, kNote, kOctave, kLoopStart, kLoopEnd };

// Sample 1 of 131,070 bytes (65,535 words), volume 10, loop 100..200; the cell is C-2.
SampleSlot& SetUpCell(uint16_t period) {
  MakeSong(1);
  // 131,070 bytes are 65,535 words, the largest number 16 bits hold. Loop positions count words,
  // so a loop over the whole sample ends at exactly 65,535.
  SampleSlot& slot = Allocate(1, 131070, 10);
  slot.loop_start = 100;
  slot.loop_end = 200;
  NoteCell& cell = Cell();
  cell.sample = 1;
  cell.note = 'C';
  cell.octave = 2;
  cell.period = period;
  StartVisit();
  return slot;
}

// Widens the chosen field to long, so a note letter, an octave and a loop position can share one
// expected column. The slot is fixed at sample 1, whatever sample number the cell holds.
long Read(Field field) {
  const SampleSlot& slot = g_song.samples[1];
  const NoteCell& cell = Cell();
  switch (field) {
    case Field::kVolume: return slot.volume;
    case Field::kPeriod: return cell.period;
    case Field::kNote: return cell.note;
    case Field::kOctave: return cell.octave;
    case Field::kLoopStart: return slot.loop_start;
    case Field::kLoopEnd: return slot.loop_end;
  }
  // Reached by a Field without a case; no expected value in the tables is negative, so such a row
  // fails.
  return -1;
}

// One click and the single field to look at afterwards. The period comes last because of its
// default: rows that leave it out start from 428, the C-2 of SetUpCell, while the loop rows pass 0
// to get the longest bar.
struct ClickCase {
  const char* name;
  int x;
  int y;
  bool right;
  Field field;
  long expected;
  uint16_t period = 428;
};

class Clicks : public testing::TestWithParam<ClickCase> {};

// Checks one field per run and sets the cell up afresh each time. A click that changes several
// values therefore appears as several rows with the same point, and the rows do not depend on
// their order.
TEST_P(Clicks, SetTheGaugeUnderThePointer) {
  const ClickCase& c = GetParam();
  SetUpCell(c.period);
  ZoomClick(c.x, c.y, c.right);
  EXPECT_EQ(Read(c.field), c.expected);
}

// The scale has its foot at y 420 and its top at y 350, so 70 pixels carry volumes 0 to 64,
// rounded: y 419 gives 64/70 = 0.91, so 1, and y 351 gives 69 * 64/70 = 63.1, so 63. Three more
// rows at either end still count and are held to 0 or 64; a click outside the area leaves the 10
// of SetUpCell.
INSTANTIATE_TEST_SUITE_P(
    Volume, Clicks,
    testing::Values(ClickCase{"BelowTheArea", 467, 424, false, Field::kVolume, 10},
                    ClickCase{"AreaFoot", 467, 423, false, Field::kVolume, 0},
                    ClickCase{"Foot", 467, 420, false, Field::kVolume, 0},
                    ClickCase{"OneUp", 467, 419, false, Field::kVolume, 1},
                    ClickCase{"Middle", 462, 385, true, Field::kVolume, 32},
                    ClickCase{"RightEdge", 472, 385, false, Field::kVolume, 32},
                    ClickCase{"PastRightEdge", 473, 385, false, Field::kVolume, 10},
                    ClickCase{"OneBelowTop", 467, 351, false, Field::kVolume, 63},
                    ClickCase{"Top", 467, 350, false, Field::kVolume, 64},
                    ClickCase{"AreaTop", 467, 347, false, Field::kVolume, 64},
                    ClickCase{"AboveTheArea", 467, 346, false, Field::kVolume, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// Each pixel is worth 4095/70 = 58.5, and halves round to the even number: one pixel up gives 58,
// two give 117, and 69 pixels give 4036.5, so 4036.
INSTANTIATE_TEST_SUITE_P(
    Period, Clicks,
    testing::Values(ClickCase{"Foot", 613, 420, false, Field::kPeriod, 0},
                    ClickCase{"HalfGoesToEven", 613, 419, false, Field::kPeriod, 58},
                    ClickCase{"TwoUp", 613, 418, false, Field::kPeriod, 117},
                    ClickCase{"OneBelowTop", 613, 351, false, Field::kPeriod, 4036},
                    ClickCase{"Top", 618, 350, false, Field::kPeriod, 4095}),
    [](const auto& info) { return std::string(info.param.name); });

// Between the ends the scale climbs from B through C to A sharp, which the cell stores as 'L'. The
// foot and the top break that order by giving C and B. The last two rows repeat the half-way click
// to show that octave 2 is kept and the period is looked up again: E in octave 2 is 339.
INSTANTIATE_TEST_SUITE_P(
    Note, Clicks,
    testing::Values(ClickCase{"FootIsC", 603, 420, false, Field::kNote, 'C'},
                    ClickCase{"JustAboveIsTheBBelow", 603, 419, false, Field::kNote, 'B'},
                    ClickCase{"ThreeUpIsStillB", 603, 417, false, Field::kNote, 'B'},
                    ClickCase{"FourUpIsC", 603, 416, false, Field::kNote, 'C'},
                    ClickCase{"HalfWayIsE", 603, 385, false, Field::kNote, 'E'},
                    ClickCase{"OneBelowTopIsASharp", 603, 351, false, Field::kNote, 'L'},
                    ClickCase{"TopIsB", 603, 350, false, Field::kNote, 'B'},
                    ClickCase{"OctaveStays", 603, 385, false, Field::kOctave, 2},
                    ClickCase{"PeriodFollows", 603, 385, false, Field::kPeriod, 339}),
    [](const auto& info) { return std::string(info.param.name); });

// Octaves 0 to 9 share the 70 pixels: half way is 4.5 and rounds to the even 4, one below the top
// is 8.87 and gives 9. The period follows the octave, halving with each step up: C goes from 428
// in octave 2 to 214 and then 107 in octave 4.
INSTANTIATE_TEST_SUITE_P(
    Octave, Clicks,
    testing::Values(ClickCase{"Foot", 593, 420, false, Field::kOctave, 0},
                    ClickCase{"HalfWayIsFour", 593, 385, false, Field::kOctave, 4},
                    ClickCase{"OneBelowTopIsNine", 593, 351, false, Field::kOctave, 9},
                    ClickCase{"Top", 588, 350, false, Field::kOctave, 9},
                    ClickCase{"PeriodFollows", 593, 385, false, Field::kPeriod, 107}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared columns: x 598 is the note's and then the octave's; x 608 the period's and then the
// note's, whose rule replaces the period by the table period of the note it gives.
INSTANTIATE_TEST_SUITE_P(
    SharedColumns, Clicks,
    testing::Values(ClickCase{"NoteColumnNote", 598, 380, false, Field::kNote, 'F'},
                    ClickCase{"NoteColumnOctave", 598, 380, false, Field::kOctave, 5},
                    ClickCase{"NoteColumnPeriod", 598, 380, false, Field::kPeriod, 40},
                    ClickCase{"PeriodColumnNote", 608, 380, false, Field::kNote, 'F'},
                    ClickCase{"PeriodColumnOctave", 608, 380, false, Field::kOctave, 0},
                    ClickCase{"PeriodColumnPeriod", 608, 380, false, Field::kPeriod, 1283}),
    [](const auto& info) { return std::string(info.param.name); });

// At period 0 the green bar is 149.998 pixels long, so its end lies left of x 615.
INSTANTIATE_TEST_SUITE_P(
    Loop, Clicks,
    testing::Values(
        ClickCase{"LeftAtStartClears", 465, 460, false, Field::kLoopEnd, 0, 0},
        ClickCase{"LeftAtStartClearsStart", 462, 456, false, Field::kLoopStart, 0, 0},
        ClickCase{"LeftPastTheBarIsWholeSample", 615, 468, false, Field::kLoopEnd, 65535, 0},
        ClickCase{"LeftPastTheBarStartsAtZero", 615, 468, false, Field::kLoopStart, 0, 0},
        ClickCase{"RightPastTheBarEnd", 618, 460, true, Field::kLoopEnd, 65535, 0},
        ClickCase{"RightPastTheBarStart", 618, 460, true, Field::kLoopStart, 65535, 0},
        ClickCase{"RightAtStartKeepsTheEnd", 465, 460, true, Field::kLoopEnd, 200, 0},
        ClickCase{"LeftInsideSetsTheEnd", 540, 460, false, Field::kLoopEnd, 32768, 0},
        ClickCase{"RightPastTheEndSwapsStart", 540, 460, true, Field::kLoopStart, 200, 0},
        ClickCase{"RightPastTheEndSwapsEnd", 540, 460, true, Field::kLoopEnd, 32768, 0},
        ClickCase{"AboveTheBarNothing", 540, 455, false, Field::kLoopEnd, 200, 0},
        ClickCase{"BelowTheBarNothing", 540, 469, false, Field::kLoopEnd, 200, 0},
        ClickCase{"RightOfTheAreaNothing", 619, 460, false, Field::kLoopEnd, 200, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the dependence runs the other way from a note or octave click: the period is set first and
// the note and octave are derived from it. NoteOfPeriod fills both through its reference
// parameters and serves as the yardstick at periods 58, 1170 and 4036.
TEST(ZoomClick, PeriodResetsTheNoteAndOctave) {
  for (int y : {419, 400, 351}) {
    SetUpCell(428);
    ZoomClick(613, y, false);
    char note = 0;
    uint8_t octave = 0;
    NoteOfPeriod(Cell().period, note, octave);
    EXPECT_EQ(Cell().note, note) << y;
    EXPECT_EQ(Cell().octave, octave) << y;
  }
}

// SetUpCell allocates slot 1 and no other, so 0, 2 and 40 all name a sample without data. The
// three clicks fall on the volume, the period and the loop, and even the period, which belongs to
// the cell, has to stay as it was.
TEST(ZoomClick, NothingWithoutAnAllocatedSample) {
  for (uint8_t sample : {0, 2, 40}) {
    SetUpCell(428);
    Cell().sample = sample;
    ZoomClick(467, 350, false);
    ZoomClick(613, 350, false);
    ZoomClick(465, 460, false);
    EXPECT_EQ(g_song.samples[1].volume, 10);
    EXPECT_EQ(Cell().period, 428);
    EXPECT_EQ(g_song.samples[1].loop_end, 200);
  }
}

// Length 0 leaves no word for the loop to point at. The click in the middle of the bar must pull
// both ends down to 0 from the 100 and 200 of SetUpCell, with no division by the length going
// wrong on the way.
TEST(ZoomClick, EmptySampleLoopClicksAreSafe) {
  SampleSlot& slot = SetUpCell(428);
  slot.length = 0;
  ZoomClick(540, 460, false);
  EXPECT_EQ(slot.loop_start, 0);
  EXPECT_EQ(slot.loop_end, 0);
}

// The highest pixel of the upright gauge in column x, or 421 when there is none.
int GaugeTop(int x, uint8_t colour) {
  // The climb starts just under the foot row 420 and ends at the first pixel of another colour. A
  // gauge at zero, which is a single line, thus gives 420, and 421 means that not even this line
  // was drawn.
  int y = 421;
  while (gfx::GetPixel(x, y - 1) == colour) --y;
  return y;
}

// Draws the gauges at one extreme and then at the other, with the period running opposite to the
// rest, so each of the four is seen both at full height and as a bare line.
TEST(ZoomPanel, GaugesStandOnTheFoot) {
  SampleSlot& slot = SetUpCell(0);
  slot.volume = 64;
  Cell().note = 'B';
  Cell().octave = 9;
  slot.loop_start = 0;
  slot.loop_end = 65535;
  gfx::ClearScreen();
  DrawZoomPanel(0, 0, 1);
  EXPECT_EQ(GaugeTop(467, gfx::kYellow), 350);
  EXPECT_EQ(GaugeTop(603, gfx::kLightRed), 350);
  EXPECT_EQ(GaugeTop(593, gfx::kLightCyan), 350);
  EXPECT_EQ(GaugeTop(613, gfx::kLightMagenta), 420);  // period 0: one line on the foot
  // The bar starts at x 465 and is 149.998 pixels long at period 0, so its end at 614.998 is drawn
  // on column 615 and column 616 stays black.
  EXPECT_EQ(gfx::GetPixel(615, 442), gfx::kGreen);
  EXPECT_EQ(gfx::GetPixel(616, 442), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(465, 462), gfx::kRed);
  EXPECT_EQ(gfx::GetPixel(615, 462), gfx::kRed);
  EXPECT_TRUE(TextAt(525, 368, "Slot", gfx::kWhite));

  // The screen is not cleared before the second drawing. The gauges that reached row 350 can only
  // read 420 now if the panel wipes its own area first.
  Cell().period = 4095;
  // A note outside the scale is drawn as the line on the foot, like the lowest value.
  Cell().note = '?';
  Cell().octave = 0;
  slot.volume = 0;
  DrawZoomPanel(0, 0, 1);
  EXPECT_EQ(GaugeTop(613, gfx::kLightMagenta), 350);
  EXPECT_EQ(GaugeTop(467, gfx::kYellow), 420);
  EXPECT_EQ(GaugeTop(603, gfx::kLightRed), 420);
  EXPECT_EQ(GaugeTop(593, gfx::kLightCyan), 420);
}

TEST(ZoomPanel, SampleViewMarkers) {
  SetUpCell(428);
  Cell().sample = 0;
  DrawZoomPanel(0, 0, 1);
  EXPECT_TRUE(TextAt(533, 360, "No", gfx::kBlue));
  EXPECT_TRUE(TextAt(525, 374, "Call", gfx::kBlue));
  // Without a sample the volume gauge is missing altogether, which differs from volume 0, where a
  // line would remain at 420.
  EXPECT_EQ(GaugeTop(467, gfx::kYellow), 421);
  // Slot 2 has a valid number but no data, and the view tells this apart from number 0 by its word
  // and colour.
  Cell().sample = 2;
  DrawZoomPanel(0, 0, 1);
  EXPECT_TRUE(TextAt(528, 360, "Bad", gfx::kLightRed));
  EXPECT_TRUE(TextAt(525, 374, "Call", gfx::kLightRed));
  EXPECT_EQ(gfx::GetPixel(515, 350), gfx::kBlue);  // the frame of the sample view
}

}  // namespace
