// Drawing operations on the headless framebuffer, checked pixel by pixel, and the planar image
// blocks byte by byte.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "tests/support/temp_drive.h"

namespace {

// Most tests here draw through gfx calls, then read the framebuffer back with GetPixel or Pixels
// and compare it with colours worked out separately in the test. The framebuffer and the current
// line and fill colours are state shared by those calls, so a test sets the colour before drawing
// and clears or repaints the screen between cases. This fixture registers the driver and opens the
// screen ahead of each test body, and several tests count on starting from an all-black picture.
// The driver, font and pointer tests do without it, as they need no open screen.
class Graphics : public testing::Test {
 protected:
  // The driver has to be registered before the screen is opened. A failed ASSERT here is fatal, so
  // the test body is skipped rather than run without a framebuffer.
  void SetUp() override {
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
  }
};

// Scans the framebuffer as one byte per pixel. Tests pair an exact total with a few probed
// positions, so a stray pixel anywhere on the screen makes the count wrong.
int CountColour(uint8_t colour) {
  int count = 0;
  for (int i = 0; i < gfx::kWidth * gfx::kHeight; ++i) count += gfx::Pixels()[i] == colour;
  return count;
}

TEST_F(Graphics, ImageBlockOfAPictureHasTheFileLayout) {
  // Corners are inclusive: 45 - 10 + 1 = 36 columns and 24 rows. A row needs 5 bytes per plane, so
  // 4 planes * 5 * 24 = 480, plus 4 size bytes and 2 spare ones gives 486.
  EXPECT_EQ(gfx::ImageSize(10, 20, 45, 43), 486u);
  gfx::PutPixel(10, 20, gfx::kWhite);
  std::vector<uint8_t> block;
  gfx::GetImage(10, 20, 45, 43, block);
  ASSERT_EQ(block.size(), 486u);
  // The sizes are stored as width - 1 and height - 1, each in two bytes with the low byte first:
  // 35 for 36 columns, 23 for 24 rows.
  EXPECT_EQ(block[0], 35);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(block[2], 23);
  EXPECT_EQ(block[3], 0);
  for (size_t i = 4; i < block.size(); ++i) {
    // White has all four colour bits set, so the single top-left pixel shows up once in each plane
    // of row 0. The planes are 5 bytes long and follow one another from byte 4, hence 4, 9, 14 and
    // 19.
    const bool plane_start = i == 4 || i == 9 || i == 14 || i == 19;
    EXPECT_EQ(block[i], plane_start ? 0x80 : 0) << "byte " << i;
  }
}

// Colours 0..9 across a row 10 wide: two bytes per plane, the last with six unused bits.
TEST_F(Graphics, ImageBlockPlanesAreThreeToZeroMostSignificantBitLeft) {
  for (int x = 0; x < 10; ++x) gfx::PutPixel(100 + x, 200, static_cast<uint8_t>(x));
  gfx::PutPixel(100, 201, gfx::kYellow);
  std::vector<uint8_t> block;
  gfx::GetImage(109, 201, 100, 200, block);  // corners in either order
  // In row 0 the first pair is plane 3, set just for colours 8 and 9, which are the top two bits
  // of the second byte: 0xC0. Plane 0 holds the odd colours: 0x55 for 1, 3, 5 and 7, then 0x40 for
  // 9. In row 1 yellow is 14, binary 1110, so the first three planes have their left bit set and
  // the last has none.
  const std::vector<uint8_t> expected = {9,    0,    1,    0,                         // sizes
                                         0x00, 0xC0, 0x0F, 0x00, 0x33, 0x00, 0x55, 0x40,  // row 0
                                         0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00,  // row 1
                                         0,    0};                                    // spare
  EXPECT_EQ(block, expected);
  EXPECT_EQ(gfx::ImageSize(100, 200, 109, 201), expected.size());
}

TEST_F(Graphics, GetThenPutRestoresEveryPixelAndClipsAtTheEdges) {
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 37; ++x) {
      gfx::PutPixel(300 + x, 100 + y, static_cast<uint8_t>((x * 7 + y * 3) % 16));
    }
  }
  std::vector<uint8_t> block;
  gfx::GetImage(300, 100, 336, 129, block);
  // Clearing first means the pixels compared below can only come from PutImage, not from the
  // original drawing.
  gfx::ClearScreen();
  ASSERT_TRUE(gfx::PutImage(300, 100, block));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 37; ++x) {
      ASSERT_EQ(gfx::GetPixel(300 + x, 100 + y), (x * 7 + y * 3) % 16) << x << "," << y;
    }
  }
  EXPECT_TRUE(gfx::PutImage(620, 470, block));  // partly off screen: the rest is dropped
  EXPECT_EQ(gfx::GetPixel(639, 479), (19 * 7 + 9 * 3) % 16);
  std::vector<uint8_t> edge;
  gfx::GetImage(635, 475, 644, 484, edge);  // off-screen pixels read as black
  // The block keeps the full size of the 10 by 10 box asked for, although only 5 by 5 of it is on
  // the screen. ImageSize depends on the extent alone, so a box at the origin gives the same
  // number.
  EXPECT_EQ(edge.size(), gfx::ImageSize(0, 0, 9, 9));
}

// Every colour bit of every pixel lands where the layout says, for blocks wholly on the screen,
// across each edge, and of widths around whole plane bytes.
TEST_F(Graphics, ImageBlocksMatchThePixelsAtAnyPlaceAndWidth) {
  // The x * y term makes the pattern differ from row to row, so a block read from the wrong row or
  // column is noticed. It is called with on-screen coordinates only, because a negative sum would
  // give a negative remainder.
  auto colour_at = [](int x, int y) { return static_cast<uint8_t>((x * 5 + y * 11 + x * y) % 16); };
  struct Case {
    int x, y, width, height;
  };
  const Case cases[] = {{100, 50, 8, 3},  {101, 50, 1, 2},  {37, 9, 7, 4},    {200, 300, 9, 2},
                        {8, 8, 65, 3},    {-5, 20, 19, 3},  {630, 100, 17, 2}, {-3, -2, 12, 5},
                        {633, 476, 9, 6}, {-20, 10, 8, 2},  {0, 0, 640, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    for (int y = 0; y < gfx::kHeight; ++y) {
      for (int x = 0; x < gfx::kWidth; ++x) gfx::PutPixel(x, y, colour_at(x, y));
    }
    std::vector<uint8_t> block;
    gfx::GetImage(c.x, c.y, c.x + c.width - 1, c.y + c.height - 1, block);
    // Rounds up to whole bytes: width 8 takes 1 byte, 9 takes 2 and 65 takes 9.
    const int row_bytes = (c.width + 7) / 8;
    ASSERT_EQ(block.size(), 6u + 4 * row_bytes * c.height);
    for (int r = 0; r < c.height; ++r) {
      // Runs past the width to the end of the last byte, so the unused bits are checked to be zero
      // as well. For width 9 these are columns 9 to 15.
      for (int column = 0; column < 8 * row_bytes; ++column) {
        const int x = c.x + column, y = c.y + r;
        const bool on_screen = column < c.width && x >= 0 && y >= 0 && x < 640 && y < 480;
        const uint8_t colour = on_screen ? colour_at(x, y) : 0;
        for (int k = 0; k < 4; ++k) {
          // Skips the 4 size bytes, then whole plane rows, with k = 0 being plane 3. For width 9,
          // row 1, k = 2, column 8 the index is 4 + (4 + 2) * 2 + 1 = 17.
          const uint8_t byte = block[4 + (4 * r + k) * row_bytes + column / 8];
          ASSERT_EQ((byte >> (7 - column % 8)) & 1, (colour >> (3 - k)) & 1)
              << "pixel " << column << "," << r << " plane " << 3 - k;
        }
      }
    }
    // Put back one pixel to the right and below, over a white screen: the block's own pixels
    // where they are on the screen, white elsewhere.
    gfx::SetFillColour(gfx::kWhite);
    gfx::Bar(0, 0, 639, 479);
    ASSERT_TRUE(gfx::PutImage(c.x + 1, c.y + 1, block));
    for (int y = 0; y < gfx::kHeight; ++y) {
      for (int x = 0; x < gfx::kWidth; ++x) {
        // Maps the screen pixel back into the block, whose corner now lies at c.x + 1, c.y + 1.
        // For the case at -5,20 screen pixel 0,21 is column 4, which was read from x = -1. It was
        // off the screen then, so black is expected there, not white.
        const int column = x - c.x - 1, r = y - c.y - 1;
        const bool inside = column >= 0 && column < c.width && r >= 0 && r < c.height;
        const int from_x = c.x + column, from_y = c.y + r;
        const bool read = from_x >= 0 && from_y >= 0 && from_x < 640 && from_y < 480;
        const uint8_t expected = !inside ? gfx::kWhite : read ? colour_at(from_x, from_y) : 0;
        ASSERT_EQ(gfx::GetPixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

// What a box covers comes back exactly, also when the box reaches past the screen's edges.
TEST_F(Graphics, SavedPixelsPutTheScreenBackAsItWas) {
  for (int y = 0; y < gfx::kHeight; ++y) {
    for (int x = 0; x < gfx::kWidth; ++x) gfx::PutPixel(x, y, static_cast<uint8_t>((x ^ y) % 16));
  }
  // A copy, since the bar drawn later overwrites the framebuffer itself.
  const std::vector<uint8_t> before(gfx::Pixels(), gfx::Pixels() + gfx::kWidth * gfx::kHeight);
  const gfx::SavedPixels saved = gfx::SavePixels(650, 490, 600, 400);  // corners either way
  // The corners are sorted and the box is cut to the screen: columns 600 to 639 make 40, rows 400
  // to 479 make 80.
  EXPECT_EQ(saved.x, 600);
  EXPECT_EQ(saved.width, 40);
  EXPECT_EQ(saved.height, 80);
  const gfx::SavedPixels left = gfx::SavePixels(-10, -10, 20, 5);
  gfx::SetFillColour(gfx::kWhite);
  gfx::Bar(0, 0, 639, 479);
  gfx::RestorePixels(saved);
  gfx::RestorePixels(left);
  for (int y = 0; y < gfx::kHeight; ++y) {
    for (int x = 0; x < gfx::kWidth; ++x) {
      // The two saved boxes after clipping, both edges included. The second one started at
      // -10,-10, so only columns 0 to 20 and rows 0 to 5 of it exist.
      const bool kept = (x >= 600 && y >= 400) || (x <= 20 && y <= 5);
      const uint8_t expected = kept ? before[y * gfx::kWidth + x] : uint8_t{gfx::kWhite};
      ASSERT_EQ(gfx::GetPixel(x, y), expected) << x << "," << y;
    }
  }
  gfx::RestorePixels(gfx::SavePixels(700, 10, 800, 20));  // wholly off the screen: nothing
}

TEST_F(Graphics, ShortImageBlockIsRefusedAndDrawsNothing) {
  std::vector<uint8_t> block(486, 0xFF);
  block[0] = 35;
  block[1] = 0;
  block[2] = 23;
  block[3] = 0;
  // A 36 by 24 picture needs 4 + 480 = 484 bytes to draw, so 483 is one too few. The next call
  // passes a block too short even to hold both sizes.
  EXPECT_FALSE(gfx::PutImage(0, 0, std::vector<uint8_t>(block.begin(), block.begin() + 483)));
  EXPECT_FALSE(gfx::PutImage(0, 0, {1, 0}));
  // A refused block must leave the screen untouched, not draw the rows that were complete.
  EXPECT_EQ(CountColour(gfx::kBlack), gfx::kWidth * gfx::kHeight);
  // The spare bytes are not needed to draw.
  EXPECT_TRUE(gfx::PutImage(0, 0, std::vector<uint8_t>(block.begin(), block.begin() + 484)));
  EXPECT_EQ(CountColour(gfx::kWhite), 36 * 24);
}

TEST_F(Graphics, BarFillsCornersIncludedRectangleOnlyOutlines) {
  gfx::SetFillColour(gfx::kBlue);
  gfx::SetColour(gfx::kRed);
  gfx::Bar(20, 10, 10, 15);
  // Both edges count: columns 10 to 20 are 11 and rows 10 to 15 are 6, with the x corners given in
  // reverse.
  EXPECT_EQ(CountColour(gfx::kBlue), 11 * 6);
  EXPECT_EQ(gfx::GetPixel(10, 10), gfx::kBlue);
  EXPECT_EQ(gfx::GetPixel(20, 15), gfx::kBlue);
  EXPECT_EQ(gfx::GetPixel(21, 15), gfx::kBlack);
  gfx::Rectangle(100, 100, 104, 103);
  // Top and bottom rows of 5 pixels, plus two sides over the 2 rows between them, 14 in all.
  // Corners are not counted twice.
  EXPECT_EQ(CountColour(gfx::kRed), 2 * 5 + 2 * 2);
  EXPECT_EQ(gfx::GetPixel(102, 101), gfx::kBlack);
  gfx::Bar(630, 470, 700, 500);  // clipped to the screen
  EXPECT_EQ(CountColour(gfx::kBlue), 11 * 6 + 10 * 10);
}

TEST_F(Graphics, LineAndCircleAreOnePixelWide) {
  gfx::SetColour(gfx::kYellow);
  gfx::Line(10, 10, 14, 14);
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(gfx::GetPixel(10 + i, 10 + i), gfx::kYellow);
  EXPECT_EQ(CountColour(gfx::kYellow), 5);
  gfx::Line(-100, 5, 2000, 5);  // clipped
  // Row 5 does not touch the diagonal, which starts at row 10, so the totals simply add up.
  EXPECT_EQ(CountColour(gfx::kYellow), 5 + 640);
  gfx::ClearScreen();
  struct Upright {
    int x, y1, y2, first, last;  // the rows drawn
  };
  // Covers clipping at the bottom and top, ends given in reverse, a single point, and columns just
  // off either side. For those last two, first 1 and last 0 describe an empty range, so the
  // expected count is 0 and the loop below does not run.
  for (const Upright& line : {Upright{0, 470, 600, 470, 479}, Upright{639, 7, -30, 0, 7},
                              Upright{300, 12, 12, 12, 12}, Upright{-1, 0, 100, 1, 0},
                              Upright{640, 0, 100, 1, 0}}) {
    gfx::ClearScreen();
    gfx::Line(line.x, line.y1, line.x, line.y2);
    EXPECT_EQ(CountColour(gfx::kYellow), std::max(line.last - line.first + 1, 0)) << line.x;
    for (int y = line.first; y <= line.last; ++y) EXPECT_EQ(gfx::GetPixel(line.x, y), gfx::kYellow);
  }
  gfx::ClearScreen();
  gfx::ClearScreen();
  gfx::SetColour(gfx::kLightBlue);
  gfx::Circle(30, 117, 16);
  // The four extreme points lie exactly one radius from the centre, for example 30 + 16 = 46.
  // Column 47 must stay black, and so must the centre, as the circle is not filled.
  for (const auto& p :
       {gfx::Point{46, 117}, gfx::Point{14, 117}, gfx::Point{30, 101}, gfx::Point{30, 133}}) {
    EXPECT_EQ(gfx::GetPixel(p.x, p.y), gfx::kLightBlue) << p.x << "," << p.y;
  }
  EXPECT_EQ(gfx::GetPixel(30, 117), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(47, 117), gfx::kBlack);
}

TEST_F(Graphics, FilledPolygonIsFilledThenOutlined) {
  gfx::SetFillColour(gfx::kGreen);
  gfx::SetColour(gfx::kWhite);
  gfx::FillPolygon({{100, 100}, {140, 100}, {120, 140}});
  EXPECT_EQ(gfx::GetPixel(120, 110), gfx::kGreen);
  // Besides the corners these are points on the edges: the left side runs from 100,100 to 120,140,
  // so halfway down, at row 120, it is at x = 110.
  for (const auto& p : {gfx::Point{100, 100}, gfx::Point{140, 100}, gfx::Point{120, 140},
                        gfx::Point{120, 100}, gfx::Point{110, 120}, gfx::Point{130, 120}}) {
    EXPECT_EQ(gfx::GetPixel(p.x, p.y), gfx::kWhite) << p.x << "," << p.y;
  }
  EXPECT_EQ(gfx::GetPixel(105, 120), gfx::kBlack);
  // No fill pixel lies outside the outline: each row is white, green..., white.
  for (int y = 101; y < 140; ++y) {
    // Starts left of the shape and steps over each run of colour in turn. A run may be empty, as
    // near the tip where no green is left between the sides. Any pixel that breaks the order is
    // still ahead when the last loop starts, and fails there.
    int x = 90;
    while (gfx::GetPixel(x, y) == gfx::kBlack) ++x;
    while (gfx::GetPixel(x, y) == gfx::kWhite) ++x;
    while (gfx::GetPixel(x, y) == gfx::kGreen) ++x;
    while (gfx::GetPixel(x, y) == gfx::kWhite) ++x;
    for (; x < 150; ++x) ASSERT_EQ(gfx::GetPixel(x, y), gfx::kBlack) << x << "," << y;
  }
}

TEST_F(Graphics, TextDrawsGlyphBitsOnlyEightPixelsACharacter) {
  gfx::SetFillColour(gfx::kBlue);
  gfx::Bar(0, 0, 639, 20);
  gfx::SetColour(gfx::kYellow);
  gfx::OutText(50, 4, "A\x18");
  for (int c = 0; c < 2; ++c) {
    const uint8_t* glyph = gfx::Glyph(c == 0 ? 'A' : 24);
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // Bit 7 is the leftmost column. Clear bits must show the blue bar, so text leaves its
        // background alone.
        const bool set = glyph[row] & (0x80 >> column);
        EXPECT_EQ(gfx::GetPixel(50 + 8 * c + column, 4 + row), set ? gfx::kYellow : gfx::kBlue);
      }
    }
  }
  gfx::OutText(636, 470, "W");  // partly off screen: no harm
}

// A glyph across an edge draws the part on the screen, bit for bit as one wholly on it.
TEST_F(Graphics, TextAcrossTheEdgesDrawsItsVisiblePart) {
  const std::string text = "M@\xDB";  // the full block lights the columns the others leave
  // The text is 24 pixels wide and 8 high. At x = -12 the first glyph is wholly hidden and the
  // second cut in half; at x = 617 only the last column, 640, is lost; at y = -5 rows 5 to 7
  // remain.
  const gfx::Point places[] = {{-12, 100}, {617, 100}, {300, -5}, {300, 473}, {-3, 475}};
  gfx::SetColour(gfx::kLightCyan);
  for (const gfx::Point& place : places) {
    SCOPED_TRACE(testing::Message() << place.x << "," << place.y);
    gfx::SetFillColour(gfx::kBrown);
    gfx::Bar(0, 0, 639, 479);
    gfx::OutText(place.x, place.y, text);
    int lit = 0;
    for (int y = 0; y < gfx::kHeight; ++y) {
      for (int x = 0; x < gfx::kWidth; ++x) {
        const int column = x - place.x, row = y - place.y;
        // The range checks come first so that text is never indexed outside its three characters.
        // The cast matters because 0xDB may be negative as a plain char and would then give a
        // wrong glyph number.
        const bool set =
            column >= 0 && column < 24 && row >= 0 && row < 8 &&
            (gfx::Glyph(static_cast<uint8_t>(text[column / 8]))[row] & (0x80 >> column % 8));
        ASSERT_EQ(gfx::GetPixel(x, y), set ? gfx::kLightCyan : gfx::kBrown) << x << "," << y;
        lit += set;
      }
    }
    // Makes sure each place leaves some lit glyph bits on the screen; otherwise the loop would
    // have compared nothing but background.
    EXPECT_GT(lit, 0);
  }
}

TEST(GraphicsDriver, FailsWithoutADisplay) {
  // The body runs in a child process, so the changed environment does not reach the other tests.
  // The exit code is inverted: 0 means RegisterDriver returned false, as wanted.
  EXPECT_EXIT(
      {
        unsetenv("TRAXEL_VIDEO");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::exit(gfx::RegisterDriver() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// Without a display SDL would fall back to a driver that shows nothing.
TEST(GraphicsDriver, RefusesAnInvisibleFallback) {
  // Here SDL_VIDEODRIVER is cleared too, leaving the choice of driver to SDL, and RegisterDriver
  // must still return false.
  EXPECT_EXIT(
      {
        unsetenv("TRAXEL_VIDEO");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        std::exit(gfx::RegisterDriver() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Font, IsTheCodePage437Font) {
  struct Case {
    uint8_t character;
    uint8_t rows[8];
  };
  const Case cases[] = {
      {24, {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x00}},   // up arrow
      {25, {0x18, 0x18, 0x18, 0x18, 0x7E, 0x3C, 0x18, 0x00}},   // down arrow
      {201, {0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36}},  // double top-left corner
      {205, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // double horizontal
      {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // full block
      {'A', {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}},
  };
  for (const Case& c : cases) {
    // Compares all 8 rows, top row first. The character is printed as an int because a uint8_t
    // would be streamed as a raw character.
    EXPECT_EQ(std::memcmp(gfx::Glyph(c.character), c.rows, 8), 0) << int(c.character);
  }
}

TEST_F(Graphics, PixelsOutsideTheScreenAreIgnored) {
  gfx::PutPixel(-1, 0, gfx::kWhite);
  // In a row by row buffer both 640,479 and 0,480 would land one place past the last pixel, so
  // each coordinate has to be checked by itself.
  gfx::PutPixel(640, 479, gfx::kWhite);
  gfx::PutPixel(0, 480, gfx::kWhite);
  EXPECT_EQ(CountColour(gfx::kBlack), gfx::kWidth * gfx::kHeight);
  EXPECT_EQ(gfx::GetPixel(-5, 3), gfx::kBlack);
  gfx::PutPixel(639, 479, 0x1F);  // only the colour's four bits count
  EXPECT_EQ(gfx::GetPixel(639, 479), gfx::kWhite);
}

TEST_F(Graphics, PngHoldsThePictureInThePaletteColours) {
  gfx::PutPixel(0, 0, gfx::kLightRed);
  gfx::PutPixel(639, 479, gfx::kBrown);
  const std::string path = ScratchPath("traxel_graphics_test.png");
  ASSERT_TRUE(gfx::WritePng(path));
  png_image image;
  // libpng's simplified reader wants a zeroed structure with the version set. The begin call then
  // fills in the sizes from the file, and the output format must be chosen after it and before the
  // buffer size is computed.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  ASSERT_EQ(image.width, 640u);
  ASSERT_EQ(image.height, 480u);
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // Packs three bytes as 0xRRGGBB, the form PaletteRgb returns. Pixels are numbered row by row, so
  // 640 * 480 - 1 is the bottom right one.
  auto at = [&](size_t pixel) {
    return uint32_t(rgb[3 * pixel] << 16 | rgb[3 * pixel + 1] << 8 | rgb[3 * pixel + 2]);
  };
  EXPECT_EQ(at(0), gfx::PaletteRgb(gfx::kLightRed));
  EXPECT_EQ(at(1), gfx::PaletteRgb(gfx::kBlack));
  EXPECT_EQ(at(640 * 480 - 1), 0xAA5500u);
  std::remove(path.c_str());
  EXPECT_FALSE(gfx::WritePng(testing::TempDir() + "no/such/folder/x.png"));
}

// Mask bits 0/0 black, 0/1 white, 1/0 unchanged, 1/1 inverted; the hot spot is the position.
TEST(Pointer, IsDrawnFromItsMasksAroundTheHotSpot) {
  input::PointerPicture pointer;
  pointer.shown = true;
  pointer.x = 100;
  pointer.y = 50;
  // The shape's corner is the position minus the hot spot: 100 + 1 = 101 across and 50 + 1 = 51
  // down. Screen row 51 is therefore the shape's row 0, and column 0 falls on x = 101.
  pointer.hot_x = -1;
  pointer.hot_y = -1;
  pointer.masks[0] = 0x3FFF;       // row 0: columns 0 and 1 take the cursor mask
  pointer.masks[16 + 0] = 0x5000;  // column 1 white, column 3 inverted
  std::vector<uint8_t> row(gfx::kWidth, gfx::kLightRed);
  gfx::DrawPointerRow(pointer, 50, row.data());  // above the shape: nothing
  EXPECT_EQ(row, std::vector<uint8_t>(gfx::kWidth, gfx::kLightRed));
  gfx::DrawPointerRow(pointer, 51, row.data());
  EXPECT_EQ(row[100], gfx::kLightRed);
  EXPECT_EQ(row[101], gfx::kBlack);
  EXPECT_EQ(row[102], gfx::kWhite);
  EXPECT_EQ(row[103], gfx::kLightRed);
  // Shape column 3 has both mask bits set, so all four colour bits flip: light red 12 becomes 3.
  EXPECT_EQ(row[104], 12 ^ 15);
  EXPECT_EQ(row[105], gfx::kLightRed);
  pointer.shown = false;
  std::vector<uint8_t> hidden(gfx::kWidth, gfx::kBlue);
  gfx::DrawPointerRow(pointer, 51, hidden.data());
  EXPECT_EQ(hidden, std::vector<uint8_t>(gfx::kWidth, gfx::kBlue));
  pointer.shown = true;
  pointer.x = 639;  // off the right edge: only what is on screen
  // With the hot spot at -1 the shape now starts at x = 640, so no column of it may be written
  // into the row.
  gfx::DrawPointerRow(pointer, 51, hidden.data());
  EXPECT_EQ(hidden, std::vector<uint8_t>(gfx::kWidth, gfx::kBlue));
}

TEST_F(Graphics, ScreenshotFolderGetsEveryChangedPictureThatIsWaitedOn) {
  const std::filesystem::path folder = ScratchPath("traxel_shots");
  // Removes files left by an earlier run, which would upset the checks below. The folder itself
  // goes too, so Present has to create it.
  std::filesystem::remove_all(folder);
  // Set after the fixture has opened the screen, so the variable must still take effect at that
  // point.
  setenv("TRAXEL_SCREENSHOT", folder.c_str(), 1);
  gfx::PutPixel(1, 1, gfx::kCyan);
  gfx::Present();
  gfx::Present();  // nothing changed: no second file
  gfx::PutPixel(2, 1, gfx::kCyan);
  gfx::Present();
  // Cleared again so that later tests in the same process do not write pictures.
  unsetenv("TRAXEL_SCREENSHOT");
  EXPECT_TRUE(std::filesystem::exists(folder / "traxel-0001.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "traxel-0002.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "traxel-0003.png"));
  std::filesystem::remove_all(folder);
}

}  // namespace
