// Decoding of CUT pictures: a header of width, height and a reserved word, then per row a byte
// count and run-length packets. Only the pixels go to the screen; no palette is read.
#include "cutconv/cutconv.h"
#include "platform/graphics.h"

namespace {

// Counts what was read, because a row ends exactly where its byte count says.
struct CountingReader {
  const ByteReader& read;
  int64_t position = 0;

  bool Byte(uint8_t& byte) {
    if (!read(byte)) return false;
    ++position;
    return true;
  }
  bool Word(uint16_t& word) {
    uint8_t low = 0;
    uint8_t high = 0;
    if (!Byte(low) || !Byte(high)) return false;
    word = static_cast<uint16_t>(low | (high << 8));
    return true;
  }
};

void Plot(int64_t x, int y, uint8_t value) {
  // The 16-colour screen keeps only the low four bits of a value.
  if (x >= 0 && x < gfx::kWidth && y >= 0 && y < gfx::kHeight)
    gfx::PutPixel(static_cast<int>(x), y, static_cast<uint8_t>(value & 15));
}

bool DecodeRow(CountingReader& in, int left, int y) {
  uint16_t length = 0;
  if (!in.Word(length)) return false;
  const int64_t end = in.position + length;
  int64_t x = left;
  // Packets that run past the row's end never meet it again: decoding then goes on through the
  // following bytes until the input runs out.
  while (in.position != end) {
    uint8_t count = 0;
    if (!in.Byte(count)) return false;
    const int n = count & 127;
    uint8_t value = 0;
    if (count >= 128 && !in.Byte(value)) return false;
    for (int i = 0; i < n; ++i) {
      if (count < 128 && !in.Byte(value)) return false;
      Plot(x + i, y, value);
    }
    // A count of 0 (rows end with one) draws nothing and still moves on by one.
    x += n == 0 ? 1 : n;
    if (x > gfx::kWidth) x = gfx::kWidth;
  }
  return true;
}

}  // namespace

bool DecodeCutPicture(const ByteReader& read, int left, int top) {
  CountingReader in{read};
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t reserved = 0;
  if (!in.Word(width) || !in.Word(height) || !in.Word(reserved)) return false;
  for (int row = 0; row < height; ++row)
    if (!DecodeRow(in, left, top + row)) return false;
  return true;
}
