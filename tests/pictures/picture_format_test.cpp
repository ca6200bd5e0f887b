// The TXP layout: fixed bytes of known pictures, the round trip through our encoder, and the
// screen's image blocks agreeing with it both ways.
#include <gtest/gtest.h>

#include <vector>

#include "pictures/pictures.h"
#include "platform/graphics.h"

namespace {

// Lists the pixels row by row from the top left, so pixel (x, y) sits at y * kPictureWidth + x,
// the order EncodePicture takes and the loops below index by.
std::vector<uint8_t> PixelsWhere(uint8_t (*colour_at)(int x, int y)) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) pixels.push_back(colour_at(x, y));
  return pixels;
}

// Keeps to the colours 0 to 15. The unequal factors expose swapped coordinates: (1, 0) gives 7 and
// (0, 1) gives 3.
uint8_t Mixed(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3 + x * y) % 16); }

TEST(PictureFormat, AllBlackIsTheHeaderAndZeros) {
  std::vector<uint8_t> data = EncodePicture(std::vector<uint8_t>(kPictureWidth * kPictureHeight, 0));
  // 4 header bytes, then 24 rows of 4 planes with 5 bytes each, which is 480, then 2 closing
  // bytes. The header holds width and height less one, low byte first: 35 and 23.
  ASSERT_EQ(data.size(), 486u);
  EXPECT_EQ(data[0], 35);
  EXPECT_EQ(data[1], 0);
  EXPECT_EQ(data[2], 23);
  EXPECT_EQ(data[3], 0);
  for (size_t i = 4; i < data.size(); ++i) ASSERT_EQ(data[i], 0) << "byte " << i;
}

TEST(PictureFormat, WhiteTopLeftPixelSetsTheFirstByteOfEachPlane) {
  std::vector<uint8_t> pixels(kPictureWidth * kPictureHeight, 0);
  pixels[0] = 15;
  std::vector<uint8_t> data = EncodePicture(pixels);
  for (size_t i = 4; i < data.size(); ++i) {
    // Colour 15 has its bit set in all four planes. A row of 36 pixels takes 5 bytes per plane, so
    // the planes of row 0 start at 4, 9, 14 and 19, and the leftmost pixel is bit 0x80.
    bool plane_start = i == 4 || i == 9 || i == 14 || i == 19;
    ASSERT_EQ(data[i], plane_start ? 0x80 : 0) << "byte " << i;
  }
}

TEST(PictureFormat, PlanesRunFromBitThreeToBitZero) {
  std::vector<uint8_t> pixels(kPictureWidth * kPictureHeight, 0);
  pixels[35] = 8;                       // last pixel of row 0: plane 3, fifth byte, bit 4
  pixels[kPictureWidth * 23 + 32] = 1;  // row 23, pixel 32: plane 0, fifth byte, bit 7
  std::vector<uint8_t> data = EncodePicture(pixels);
  EXPECT_EQ(data[4 + 4], 0x10);
  // 4 + 460 + 15 + 4 = 483 is the last byte of pixel data; the two after it stay zero.
  EXPECT_EQ(data[4 + 20 * 23 + 15 + 4], 0x80);
  EXPECT_EQ(data[484], 0);
  EXPECT_EQ(data[485], 0);
}

TEST(PictureFormat, DecodesWhatItEncodes) {
  std::vector<uint8_t> pixels = PixelsWhere(Mixed);
  std::vector<uint8_t> data = EncodePicture(pixels);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      ASSERT_EQ(PicturePixel(data, x, y), pixels[y * kPictureWidth + x]) << x << "," << y;
  // The spare low bits of each plane's fifth byte stay clear.
  for (int y = 0; y < kPictureHeight; ++y)
    for (int plane = 0; plane < 4; ++plane) ASSERT_EQ(data[4 + 20 * y + 5 * plane + 4] & 0x0F, 0);
}

TEST(PictureFormat, ScreenImageBlocksUseTheSameLayout) {
  ASSERT_TRUE(gfx::RegisterDriver());
  ASSERT_TRUE(gfx::OpenScreen());
  std::vector<uint8_t> pixels = PixelsWhere(Mixed);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) gfx::PutPixel(301 + x, 17 + y, pixels[y * kPictureWidth + x]);
  std::vector<uint8_t> block;
  // Both corners belong to the block, hence + 35 and + 23. Column 301 is not a multiple of 8, so
  // the pixels have to be shifted into place in the plane bytes.
  gfx::GetImage(301, 17, 301 + 35, 17 + 23, block);
  EXPECT_EQ(block, EncodePicture(pixels));
  EXPECT_EQ(gfx::ImageSize(301, 17, 336, 40), 486u);

  gfx::ClearScreen();
  gfx::PutImage(5, 400, EncodePicture(pixels));
  const uint8_t* screen = gfx::Pixels();
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      ASSERT_EQ(screen[(400 + y) * gfx::kWidth + 5 + x], pixels[y * kPictureWidth + x]) << x << "," << y;
  // Column 41 is the first one right of the picture, whose 36 columns run from 5 to 40.
  EXPECT_EQ(screen[400 * gfx::kWidth + 5 + 36], 0) << "drew past the picture";
  gfx::CloseScreen();
}

}  // namespace
