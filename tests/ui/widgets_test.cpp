// Hot-zone lists and the pixels of frames and buttons, on the headless screen.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "platform/graphics.h"
#include "ui/widgets.h"

namespace {

// None of the shapes checked here uses cyan, so a pixel still cyan was not drawn on.
constexpr uint8_t kBackground = gfx::kCyan;
const std::string kBlock(1, '\xDB');  // a glyph with all 64 pixels set

class Screen : public testing::Test {
 protected:
  // Runs before each test and again for each button in the raised-button loop, so it repaints the
  // whole screen to remove what was drawn before.
  void SetUp() override {
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
    gfx::SetFillColour(kBackground);
    gfx::Bar(0, 0, gfx::kWidth - 1, gfx::kHeight - 1);
  }
};

// Order matters because HitTest in the event code takes the first zone that holds the point: (7,
// 7) lies in both A and B and would give A. The third zone lies off the screen and is reached by
// its extended key alone.
TEST(HotZones, KeepTheOrderAddedAndStartAfreshWhenFreed) {
  HotZoneList zones;
  AddHotZone(zones, 0, 0, 10, 10, 0, 'A');
  AddHotZone(zones, 5, 5, 20, 20, 0, 'B');
  AddHotZone(zones, 999, 999, 999, 999, 1, 72);
  ASSERT_EQ(zones.size(), 3u);
  EXPECT_EQ(zones[0].key, 'A');
  EXPECT_EQ(zones[1].key, 'B');
  EXPECT_EQ(zones[2].key, 72);
  EXPECT_EQ(zones[2].extended, 1);
  EXPECT_EQ(zones[1].x1, 5);
  EXPECT_EQ(zones[1].y2, 20);
  FreeHotZones(zones);
  EXPECT_TRUE(zones.empty());
  AddHotZone(zones, 1, 2, 3, 4, 0, 'C');
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones[0].key, 'C');
}

TEST_F(Screen, FrameOfThicknessThreeSetsExactlyItsPixels) {
  DrawFrame(180, 140, 400, 335, gfx::kBlue, gfx::kWhite, 3);
  std::set<std::pair<int, int>> frame;
  // Ring i is moved in by i on every side; the last, i = 2, runs from (182, 142) to (398, 333).
  for (int i = 0; i < 3; ++i) {
    for (int x = 180 + i; x <= 400 - i; ++x) {
      frame.insert({x, 140 + i});
      frame.insert({x, 335 - i});
    }
    for (int y = 140 + i; y <= 335 - i; ++y) {
      frame.insert({180 + i, y});
      frame.insert({400 - i, y});
    }
  }
  // The white edge lies one pixel outside the frame, at 400 + 1 = 401 and 335 + 1 = 336. It starts
  // late, at 140 + 5 = 145 and 180 + 4 = 184.
  std::set<std::pair<int, int>> edge;
  for (int y = 145; y <= 336; ++y) edge.insert({401, y});
  for (int x = 184; x <= 401; ++x) edge.insert({x, 336});
  int wrong = 0;
  for (int y = 0; y < gfx::kHeight; ++y) {
    for (int x = 0; x < gfx::kWidth; ++x) {
      uint8_t expected = kBackground;
      if (frame.count({x, y})) expected = gfx::kBlue;
      else if (edge.count({x, y})) expected = gfx::kWhite;
      // The && raises wrong only for a differing pixel; the first five are reported singly, and
      // the total is checked at the end.
      if (gfx::GetPixel(x, y) != expected && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(gfx::GetPixel(x, y));
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The edge keeps its offsets without a frame: it begins at 10 + 5 = 15 down the right side and 10
// + 4 = 14 along the bottom.
TEST_F(Screen, ThicknessZeroDrawsOnlyTheEdge) {
  DrawFrame(10, 10, 50, 50, gfx::kBlue, gfx::kWhite, 0);
  EXPECT_EQ(gfx::GetPixel(10, 10), kBackground);
  EXPECT_EQ(gfx::GetPixel(51, 15), gfx::kWhite);
  EXPECT_EQ(gfx::GetPixel(51, 14), kBackground);
  EXPECT_EQ(gfx::GetPixel(14, 51), gfx::kWhite);
  EXPECT_EQ(gfx::GetPixel(13, 51), kBackground);
}

struct RaisedCase {
  void (*draw)(int, int, const std::string&);
  int height;
  int label_row;
};

// Every raised button: three-pixel bevels on all four sides, face, seam and label row.
TEST_F(Screen, RaisedButtonsHaveThreePixelBevelsAndTheirLabelRow) {
  const RaisedCase cases[] = {
      {DrawButtonSmall, 16, 4}, {DrawButtonMedium, 32, 14}, {DrawButtonLarge, 48, 22}};
  for (const RaisedCase& c : cases) {
    SetUp();
    const int x = 100, y = 100, h = c.height;
    c.draw(x, y, kBlock);
    SCOPED_TRACE("height " + std::to_string(h));
    const int mid_y = y + h / 2;
    // Palette numbers read inwards from the left or top: black outline, three white bevel pixels,
    // light grey face. The right and bottom bevels are dark grey instead.
    const uint8_t across[] = {0, 15, 15, 15, 7};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gfx::GetPixel(x + i, mid_y), across[i]) << "left " << i;
    const uint8_t right[] = {0, 8, 8, 8, 7};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gfx::GetPixel(x + 63 - i, mid_y), right[i]) << "right " << i;
    // Column 40 is clear of the label at 8 to 15, which in the small button begins in row 4, the
    // last row read from the top.
    const int mid_x = x + 40;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gfx::GetPixel(mid_x, y + i), across[i]) << "top " << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gfx::GetPixel(mid_x, y + h - 1 - i), right[i]) << "bottom " << i;
    EXPECT_EQ(gfx::GetPixel(x + 64, mid_y), kBackground);
    EXPECT_EQ(gfx::GetPixel(x, y + h), kBackground);
    EXPECT_EQ(gfx::GetPixel(x + 62, y + 1), gfx::kLightGrey);  // the seam
    EXPECT_EQ(gfx::GetPixel(x + 59, y + 4), gfx::kLightGrey);
    // In the lower left corner the white side bevel runs down the first column, and the dark
    // bottom bevel takes over at the next.
    EXPECT_EQ(gfx::GetPixel(x + 1, y + h - 2), gfx::kWhite);
    EXPECT_EQ(gfx::GetPixel(x + 2, y + h - 2), gfx::kDarkGrey);
    // The label's 8 x 8 block sits at (x + 8, y + label row).
    EXPECT_EQ(gfx::GetPixel(x + 8, y + c.label_row), gfx::kBlack);
    EXPECT_EQ(gfx::GetPixel(x + 15, y + c.label_row + 7), gfx::kBlack);
    EXPECT_EQ(gfx::GetPixel(x + 7, y + c.label_row), gfx::kLightGrey);
    EXPECT_EQ(gfx::GetPixel(x + 16, y + c.label_row + 7), gfx::kLightGrey);
  }
}

TEST_F(Screen, BevelButtonPixels) {
  const int x = 200, y = 200;
  DrawBevelButton(x, y, 100, 17, 3, gfx::kBlack, kBlock);
  EXPECT_EQ(gfx::GetPixel(250, 200), gfx::kBlack);     // top bevel outline
  EXPECT_EQ(gfx::GetPixel(250, 201), gfx::kWhite);     // top bevel
  EXPECT_EQ(gfx::GetPixel(201, 208), gfx::kWhite);     // left bevel
  EXPECT_EQ(gfx::GetPixel(250, 216), gfx::kDarkGrey);  // bottom bevel
  EXPECT_EQ(gfx::GetPixel(250, 217), gfx::kBlack);     // its outline covers the line
  EXPECT_EQ(gfx::GetPixel(299, 208), gfx::kDarkGrey);  // right bevel
  EXPECT_EQ(gfx::GetPixel(230, 208), gfx::kLightGrey); // face
  EXPECT_EQ(gfx::GetPixel(250, 218), kBackground);
  // Label at x + (100 - 8) / 2 = 246, y + 3 + (17 - 8) / 2 - 2 = 205.
  EXPECT_EQ(gfx::GetPixel(246, 205), gfx::kBlack);
  // The block ends at 246 + 7 = 253 and 205 + 7 = 212. The four points after this lie just outside
  // its sides, so a label one pixel off fails.
  EXPECT_EQ(gfx::GetPixel(253, 212), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(245, 208), gfx::kLightGrey);
  EXPECT_EQ(gfx::GetPixel(254, 208), gfx::kLightGrey);
  EXPECT_EQ(gfx::GetPixel(250, 204), gfx::kLightGrey);
  EXPECT_EQ(gfx::GetPixel(250, 213), gfx::kLightGrey);
}

// Width and height are offsets to the last outline: 100 + 63 = 163 and 100 + 15 = 115 are black,
// and one pixel further is background.
TEST_F(Screen, PressedButtonPixels) {
  DrawPressedButton(100, 100, 63, 15, 2, kBlock);
  EXPECT_EQ(gfx::GetPixel(101, 101), gfx::kDarkGrey);
  EXPECT_EQ(gfx::GetPixel(130, 101), gfx::kDarkGrey);
  EXPECT_EQ(gfx::GetPixel(101, 110), gfx::kDarkGrey);
  EXPECT_EQ(gfx::GetPixel(120, 102), gfx::kWhite);
  EXPECT_EQ(gfx::GetPixel(102, 110), gfx::kWhite);
  EXPECT_EQ(gfx::GetPixel(120, 110), gfx::kLightGrey);
  EXPECT_EQ(gfx::GetPixel(120, 115), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(163, 110), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(164, 110), kBackground);
  EXPECT_EQ(gfx::GetPixel(120, 116), kBackground);
  // Label moved in by the depth: 100 + 2 + (63 - 8) / 2 = 129, 100 + 2 + (15 - 8) / 2 = 105.
  EXPECT_EQ(gfx::GetPixel(129, 105), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(136, 112), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(128, 108), gfx::kLightGrey);
  EXPECT_EQ(gfx::GetPixel(137, 108), gfx::kLightGrey);
}

// The text covers 10 to 17 and its shadow, two pixels right and down, 12 to 19. Pixel (17, 17)
// belongs to both and must be white, so the shadow has to be drawn first.
TEST_F(Screen, ShadowTextIsWhiteOverBlack) {
  DrawShadowText(10, 10, kBlock);
  EXPECT_EQ(gfx::GetPixel(10, 10), gfx::kWhite);
  EXPECT_EQ(gfx::GetPixel(17, 17), gfx::kWhite);
  EXPECT_EQ(gfx::GetPixel(19, 19), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(18, 12), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(20, 20), kBackground);
}

}  // namespace
