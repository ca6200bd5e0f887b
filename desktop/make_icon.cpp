// Draws the editor's desktop icon with its own graphics layer, in its own 16 colours: a framed
// panel titled MOD over the zoom panel's gauges. "make_icon SIZE FILE" writes it as a PNG of
// SIZE x SIZE pixels. Installing it is CMake's job.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace {

constexpr int kSide = 64;

struct Gauge {
  int x;
  int height;
  uint8_t colour;
};

// Volume, octave, note and period, as the zoom panel shows them, and one more for balance.
constexpr Gauge kGauges[] = {
    {9, 26, gfx::kYellow}, {19, 16, gfx::kLightCyan}, {29, 30, gfx::kLightRed},
    {39, 22, gfx::kLightMagenta}, {49, 12, gfx::kLightGreen},
};

void DrawIcon() {
  gfx::SetFillColour(gfx::kLightGrey);
  gfx::Bar(0, 0, kSide - 1, kSide - 1);
  gfx::SetFillColour(gfx::kBlue);
  gfx::Bar(1, 1, kSide - 2, kSide - 2);
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(4, 4, kSide - 5, kSide - 5);
  gfx::SetFillColour(gfx::kBlue);
  gfx::Bar(4, 4, kSide - 5, 14);
  gfx::SetColour(gfx::kWhite);
  gfx::OutText(20, 6, "MOD");
  for (const Gauge& gauge : kGauges) {
    gfx::SetFillColour(gauge.colour);
    gfx::Bar(gauge.x, 50 - gauge.height, gauge.x + 5, 50);
  }
  gfx::SetColour(gfx::kGreen);
  gfx::Line(8, 54, 55, 54);
  gfx::Line(8, 55, 55, 55);
  gfx::SetColour(gfx::kRed);
  gfx::Line(24, 57, 48, 57);
  gfx::Line(24, 58, 48, 58);
}

// Each icon pixel is the average of the drawing's pixels under it: larger sizes repeat them
// (no smoothing), smaller ones keep the thin lines and the text as shades instead of losing them.
bool WriteIcon(int size, const std::string& path) {
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int x1 = x * kSide / size, x2 = std::max(x1 + 1, (x + 1) * kSide / size);
      const int y1 = y * kSide / size, y2 = std::max(y1 + 1, (y + 1) * kSide / size);
      uint32_t sum[3] = {};
      for (int sy = y1; sy < y2; ++sy) {
        for (int sx = x1; sx < x2; ++sx) {
          const uint32_t rgb = gfx::PaletteRgb(gfx::GetPixel(sx, sy));
          sum[0] += rgb >> 16 & 0xff;
          sum[1] += rgb >> 8 & 0xff;
          sum[2] += rgb & 0xff;
        }
      }
      const uint32_t count = static_cast<uint32_t>((x2 - x1) * (y2 - y1));
      uint8_t* out = &pixels[(static_cast<size_t>(y) * size + x) * 3];
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGB;
  const bool written =
      png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), size * 3, nullptr) != 0;
  png_image_free(&image);
  if (!written) std::remove(path.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: make_icon SIZE FILE (SIZE from 16 to 1024)\n");
    return 2;
  }
  // The framebuffer needs no window: run with TRAXEL_VIDEO=headless.
  if (!gfx::OpenScreen()) {
    std::fprintf(stderr, "make_icon: no screen to draw on (set TRAXEL_VIDEO=headless)\n");
    return 1;
  }
  DrawIcon();
  if (!WriteIcon(size, argv[2])) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
