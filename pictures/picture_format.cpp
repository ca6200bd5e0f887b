// The TXP layout: a 36 x 24 image block of four bit planes per row, 3 down to 0, leftmost
// pixel in the most significant bit. The screen's own GetImage/PutImage produce and consume the
// same bytes; these two functions say what the bytes mean, for checks and for building pictures.
#include "pictures/pictures.h"

namespace {

constexpr int kPlaneBytes = (kPictureWidth + 7) / 8;  // 5
constexpr int kRowBytes = 4 * kPlaneBytes;             // 20
constexpr int kHeaderBytes = 4;

// Offset of the byte holding pixel (x, y) in the plane of colour bit `bit`.
int PlaneByte(int x, int y, int bit) {
  return kHeaderBytes + y * kRowBytes + (3 - bit) * kPlaneBytes + x / 8;
}

}  // namespace

uint8_t PicturePixel(const std::vector<uint8_t>& data, int x, int y) {
  if (data.size() < static_cast<size_t>(kPictureFileSize) || x < 0 || y < 0 ||
      x >= kPictureWidth || y >= kPictureHeight)
    return 0;
  uint8_t colour = 0;
  for (int bit = 0; bit < 4; ++bit)
    if (data[PlaneByte(x, y, bit)] & (0x80 >> (x % 8))) colour |= static_cast<uint8_t>(1 << bit);
  return colour;
}

std::vector<uint8_t> EncodePicture(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> data(kPictureFileSize, 0);
  data[0] = kPictureWidth - 1;
  data[2] = kPictureHeight - 1;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      size_t index = static_cast<size_t>(y * kPictureWidth + x);
      uint8_t colour = index < pixels.size() ? pixels[index] : 0;
      for (int bit = 0; bit < 4; ++bit)
        if (colour & (1 << bit)) data[PlaneByte(x, y, bit)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  return data;
}
