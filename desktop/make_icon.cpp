// Draws the editor's desktop icon with its own graphics layer, in its own 16 colours: a framed
// panel titled MOD over the zoom panel's gauges. "make_icon SIZE FILE" writes it as a PNG of
// SIZE x SIZE pixels (a multiple of 64, scaled without smoothing). Installing it is CMake's job.
#include <png.h>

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

bool WriteIcon(int size, const std::string& path) {
  const int scale = size / kSide;
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      pixels[static_cast<size_t>(y) * size + x] = gfx::GetPixel(x / scale, y / scale);
    }
  }
  uint8_t colour_map[16 * 3];
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = gfx::PaletteRgb(static_cast<uint8_t>(i));
    colour_map[3 * i] = static_cast<uint8_t>(rgb >> 16);
    colour_map[3 * i + 1] = static_cast<uint8_t>(rgb >> 8);
    colour_map[3 * i + 2] = static_cast<uint8_t>(rgb);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  const bool written =
      png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), size, colour_map) != 0;
  png_image_free(&image);
  if (!written) std::remove(path.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < kSide || size % kSide != 0) {
    std::fprintf(stderr, "usage: make_icon SIZE FILE (SIZE a multiple of %d)\n", kSide);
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
