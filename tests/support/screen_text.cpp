// Reads texts and plain areas back from the framebuffer for the screen tests.
#include "tests/support/screen_text.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/graphics.h"

namespace testing_screen {

namespace {

// Whether the pixel at (x, y) has the colour, for text drawn at the place.
template <typename HasColour>
bool GlyphsMatch(int x, int y, const std::string& text, HasColour has_colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast keeps characters above 127 from becoming negative where char is signed.
    const uint8_t* glyph = gfx::Glyph(static_cast<uint8_t>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // The highest bit is the leftmost pixel: a row of 0x81 lights columns 0 and 7.
        const bool lit = (glyph[row] & (0x80 >> column)) != 0;
        const int px = x + 8 * static_cast<int>(i) + column;
        // Text reaching off the screen counts as not shown, and has_colour is never asked about a
        // pixel outside it.
        if (px < 0 || px >= gfx::kWidth || y + row < 0 || y + row >= gfx::kHeight) return false;
        // Fails both ways, so a solid block of the colour does not pass for text.
        if (has_colour(px, y + row) != lit) return false;
      }
    }
  }
  return true;
}

}  // namespace

bool TextShown(int x, int y, const std::string& text, uint8_t colour) {
  return GlyphsMatch(x, y, text, [&](int px, int py) { return gfx::GetPixel(px, py) == colour; });
}

bool ShotShowsText(const std::string& png_path, int x, int y, const std::string& text,
                   uint8_t colour) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, png_path.c_str())) return false;
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it: 3 bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // The size is checked first because the offsets below assume rows of kWidth pixels.
  if (image.width != gfx::kWidth || image.height != gfx::kHeight ||
      !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  // Looked up in the palette as it is now, not as it was when the shot was taken.
  const uint32_t wanted = gfx::PaletteRgb(colour);
  return GlyphsMatch(x, y, text, [&](int px, int py) {
    const std::size_t at = 3 * static_cast<std::size_t>(py * gfx::kWidth + px);
    return (uint32_t(rgb[at]) << 16 | uint32_t(rgb[at + 1]) << 8 | rgb[at + 2]) == wanted;
  });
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
