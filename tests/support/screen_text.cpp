// Reads texts and plain areas back from the framebuffer for the screen tests.
#include "tests/support/screen_text.h"

#include "platform/graphics.h"

namespace testing_screen {

bool TextShown(int x, int y, const std::string& text, uint8_t colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = gfx::Glyph(static_cast<uint8_t>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const bool lit = (glyph[row] & (0x80 >> column)) != 0;
        const int px = x + 8 * static_cast<int>(i) + column;
        if (px < 0 || px >= gfx::kWidth || y + row < 0 || y + row >= gfx::kHeight) return false;
        if ((gfx::GetPixel(px, y + row) == colour) != lit) return false;
      }
    }
  }
  return true;
}

bool AreaIs(int x1, int y1, int x2, int y2, uint8_t colour) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (gfx::GetPixel(x, y) != colour) return false;
    }
  }
  return true;
}

}  // namespace testing_screen
