// The picture's place in windows of every size: the largest whole scale, centred, and window
// positions back to picture pixels exactly, borders included.
#include <gtest/gtest.h>

#include "platform/window_layout.h"

namespace {

TEST(WindowLayout, LargestWholeScaleCentred) {
  const struct {
    int width, height, fixed;
    int scale, left, top;
  } cases[] = {
      {640, 480, 0, 1, 0, 0},
      {1279, 959, 0, 1, 319, 239},    // one pixel short of 2x
      {1280, 960, 0, 2, 0, 0},
      {3840, 2160, 0, 4, 640, 120},   // full screen on a 4K desktop
      {1366, 768, 0, 1, 363, 144},
      {3000, 500, 0, 1, 1180, 10},    // the narrow side decides
      {320, 200, 0, 1, 0, 0},         // smaller than the picture: its corner shows
      {3840, 2160, 2, 2, 1280, 600},  // TRAXEL_SCALE stays when it fits
      {1366, 768, 3, 1, 363, 144},    // and gives way when it does not
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " fixed " << c.fixed);
    const layout::Layout placed = layout::Place(c.width, c.height, c.fixed);
    EXPECT_EQ(placed.scale, c.scale);
    EXPECT_EQ(placed.left, c.left);
    EXPECT_EQ(placed.top, c.top);
  }
}

TEST(WindowLayout, WindowPositionsMapToPicturePixels) {
  const layout::Layout placed = layout::Place(3840, 2160, 0);  // scale 4 at (640, 120)
  const struct {
    int window_x, window_y, x, y;
  } cases[] = {
      {640, 120, 0, 0},      {643, 123, 0, 0},       {644, 124, 1, 1},
      {639, 119, 0, 0},      {0, 0, 0, 0},           // the border left of and above the picture
      {3199, 2039, 639, 479}, {3200, 2040, 639, 479}, {3839, 2159, 639, 479},
      {640 + 4 * 300 + 2, 120 + 4 * 200 + 3, 300, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window_x << "," << c.window_y);
    int x = -1, y = -1;
    layout::ToPicture(placed, c.window_x, c.window_y, x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  // Back and forth: the middle of every pixel maps to that pixel.
  for (int x = 0; x < 640; x += 37) {
    int window_x = 0, window_y = 0, back_x = 0, back_y = 0;
    layout::ToWindow(placed, x, 479 - x % 480, window_x, window_y);
    layout::ToPicture(placed, window_x, window_y, back_x, back_y);
    EXPECT_EQ(back_x, x);
    EXPECT_EQ(back_y, 479 - x % 480);
  }
}

}  // namespace
