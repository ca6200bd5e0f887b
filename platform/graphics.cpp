// The framebuffer of colour indices and every drawing operation on it, clipped to the screen;
// the planar image blocks; PNG screenshots. Showing the picture in a window is left to the SDL
// backend, which this file only asks to present.
#include "platform/graphics.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/text_screen.h"

namespace gfx {
namespace {

// Shapes, text and image blocks all end up as one-byte colour indices in a single static screen,
// through Plot for pixels and Span for pieces of a row; these two do the clipping and keep just
// the low four bits. The drawing calls then raise a generation number, which Present compares to
// tell whether there is a new picture to save. RegisterDriver chooses between a window and
// headless running, and OpenScreen calls it when no choice has been made yet. Drawing touches
// memory alone, so it works the same under both drivers.
enum class Driver { kNone, kHeadless, kWindow };

// Apart from the screen's other state, so that it starts as the zero pages the program is
// given, not filled at start-up.
uint8_t framebuffer[kWidth * kHeight];

struct Screen {
  uint8_t colour = kWhite;
  uint8_t fill_colour = kWhite;
  uint64_t generation = 1;
  Driver driver = Driver::kNone;
  bool open = false;
  uint64_t last_auto_shot = 0;
  bool auto_shots_failed = false;
  std::string (*title_source)() = nullptr;
  std::string title = "TRAXEL";
};

Screen screen;

// Packed as 0xRRGGBB; WritePng takes the bytes apart by shifting 16, 8 and 0 bits.
constexpr uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void Plot(int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  framebuffer[y * kWidth + x] = colour & 15;
}

// A clipped, filled span of one row; the caller counts the change.
void Span(int x1, int x2, int y, uint8_t colour) {
  if (y < 0 || y >= kHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kWidth - 1);
  if (x1 > x2) return;
  std::memset(&framebuffer[y * kWidth + x1], colour & 15, static_cast<size_t>(x2 - x1 + 1));
}

// Called once per finished drawing call rather than per pixel, and even when clipping left nothing
// to draw.
void Changed() { ++screen.generation; }

// Bresenham with 64-bit error terms, both end points drawn.
void PlotLine(int x1, int y1, int x2, int y2, uint8_t colour) {
  const int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1);
  // Kept negative, so that one error value serves both axes. From (0,0) to (3,1), dx is 3, dy is
  // -1 and the error starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1).
  const int64_t dy = -std::llabs(static_cast<int64_t>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int64_t error = dx + dy;
  for (;;) {
    Plot(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    // Taken once before both tests, because the x step alters error and the y test must still see
    // the old value.
    const int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

int BytesPerPlaneRow(int width) { return (width + 7) / 8; }

// Eight pixels at a time: bit 7 of a plane byte is the leftmost pixel, the lowest byte of a
// 64-bit group, on any byte order.
uint64_t LoadEight(const uint8_t* pixels) {
  uint64_t group;
  std::memcpy(&group, pixels, 8);
  if constexpr (std::endian::native == std::endian::big) group = __builtin_bswap64(group);
  return group;
}

void StoreEight(uint64_t group, uint8_t* pixels) {
  if constexpr (std::endian::native == std::endian::big) group = __builtin_bswap64(group);
  std::memcpy(pixels, &group, 8);
}

// A plane byte spread over a group: each set bit becomes a byte of 1 in its pixel's place.
struct SpreadTable {
  uint64_t groups[256] = {};
  constexpr SpreadTable() {
    for (int bits = 0; bits < 256; ++bits) {
      for (int i = 0; i < 8; ++i) {
        if (bits & (0x80 >> i)) groups[bits] |= uint64_t{1} << (8 * i);
      }
    }
  }
};
constexpr SpreadTable kSpread;

// The opposite: bit 0 of each pixel's byte, gathered into a plane byte. The multiplier moves
// byte i's bit to bit 7 - i of the top byte, with no two products meeting.
uint8_t GatherBits(uint64_t group) {
  return static_cast<uint8_t>(((group & 0x0101010101010101) * 0x8040201008040201) >> 56);
}

// One row of a block: which part of a row of `width` pixels from x is on the screen.
struct RowSpan {
  int from = 0;  // first pixel of the row that is on the screen
  int count = 0;
};

RowSpan OnScreen(int x, int y, int width) {
  if (y < 0 || y >= kHeight) return {};
  const int from = std::max(0, -x);
  const int to = std::min(width, kWidth - x);
  return to > from ? RowSpan{from, to - from} : RowSpan{};
}

// Low byte first, matching the header GetImage writes; the caller makes sure that at + 1 is inside
// the block.
uint16_t Word(const std::vector<uint8_t>& block, size_t at) {
  return static_cast<uint16_t>(block[at] | (block[at + 1] << 8));
}

}  // namespace

bool RegisterDriver() {
  const char* video = std::getenv("TRAXEL_VIDEO");
  // Tested before the early return below, so the headless setting wins even after a window driver
  // was chosen.
  if (video != nullptr && std::strcmp(video, "headless") == 0) {
    screen.driver = Driver::kHeadless;
    return true;
  }
  if (screen.driver == Driver::kWindow) return true;
  if (!backend::StartVideo()) return false;
  screen.driver = Driver::kWindow;
  return true;
}

bool OpenScreen() {
  // The driver survives CloseScreen, so reopening skips this step.
  if (screen.driver == Driver::kNone && !RegisterDriver()) return false;
  if (screen.driver == Driver::kWindow && !backend::WindowOpen() && !backend::OpenWindow()) {
    return false;
  }
  screen.open = true;
  ClearScreen();
  return true;
}

// Leaving the graphics mode sets the text mode again, which starts on a cleared screen.
void CloseScreen() {
  if (screen.driver == Driver::kWindow) backend::CloseWindow();
  screen.open = false;
  textscreen::ClearForTextMode();
}

bool ScreenOpen() { return screen.open; }

void ClearScreen() {
  std::memset(framebuffer, kBlack, sizeof framebuffer);
  Changed();
}

void SetColour(uint8_t colour) { screen.colour = colour & 15; }
void SetFillColour(uint8_t colour) { screen.fill_colour = colour & 15; }
uint8_t DrawingColour() { return screen.colour; }
uint8_t FillColour() { return screen.fill_colour; }

// Level and upright lines, the most drawn (frames, buttons), go a row or a column at a time.
void Line(int x1, int y1, int x2, int y2) {
  if (y1 == y2) {
    Span(std::min(x1, x2), std::max(x1, x2), y1, screen.colour);
  } else if (x1 == x2 && x1 >= 0 && x1 < kWidth) {
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), kHeight - 1);
    for (int y = top; y <= bottom; ++y) framebuffer[y * kWidth + x1] = screen.colour;
  } else if (x1 != x2) {
    PlotLine(x1, y1, x2, y2, screen.colour);
  }
  Changed();
}

void Rectangle(int x1, int y1, int x2, int y2) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  Span(left, right, top, screen.colour);
  Span(left, right, bottom, screen.colour);
  // The two spans already drew the corners, so the sides cover just the rows between, cut to the
  // screen so that a very tall rectangle costs no extra steps.
  for (int y = std::max(top + 1, 0); y < std::min(bottom, kHeight); ++y) {
    Plot(left, y, screen.colour);
    Plot(right, y, screen.colour);
  }
  Changed();
}

// Midpoint circle: the eight symmetric points of each step (square pixels at 640 x 480).
void Circle(int cx, int cy, int radius) {
  if (radius < 0) return;
  // A negative error means the midpoint is still inside the circle, so x stays. Radius 2 starts
  // with error -1 and plots (2,0), then (2,1) with error 2, then x drops to 1 below y = 2 and the
  // loop ends. Radius 0 plots the centre alone.
  int x = radius, y = 0, error = 1 - radius;
  while (x >= y) {
    const int points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y},
                              {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : points) Plot(cx + p[0], cy + p[1], screen.colour);
    ++y;
    if (error < 0) {
      error += 2 * y + 1;
    } else {
      --x;
      error += 2 * (y - x) + 1;
    }
  }
  Changed();
}

void Bar(int x1, int y1, int x2, int y2) {
  // Rows are cut here so that the loop stays within the screen; Span cuts the columns.
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kHeight - 1);
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  for (int y = top; y <= bottom; ++y) Span(left, right, y, screen.fill_colour);
  Changed();
}

// Even-odd scanline fill sampled on whole rows (each edge counts for y0 <= y < y1), then the
// closed outline, which also covers the rows and columns the fill leaves out.
void FillPolygon(const std::vector<Point>& points) {
  if (points.empty()) return;
  int top = points[0].y, bottom = points[0].y;
  for (const Point& p : points) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, kHeight - 1);
  std::vector<double> crossings;
  for (int y = top; y <= bottom; ++y) {
    crossings.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const Point& a = points[i];
      const Point& b = points[(i + 1) % points.size()];
      // A level edge has no single crossing and would divide by zero below.
      if (a.y == b.y) continue;
      const Point& low = a.y < b.y ? a : b;
      const Point& high = a.y < b.y ? b : a;
      // Leaving out the lower end counts a corner shared by two edges once when the outline passes
      // through it, and twice or not at all at a tip, so crossings come in pairs. A box from y = 0
      // to 2 is filled on rows 0 and 1; the outline draws row 2.
      if (y < low.y || y >= high.y) continue;
      crossings.push_back(low.x + static_cast<double>(y - low.y) * (high.x - low.x) /
                                      static_cast<double>(high.y - low.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Rounds inwards: crossings at 1.5 and 4.5 fill columns 2 to 4, while 1.2 and 1.8 give 2 to
      // 1, which Span ignores.
      const int from = static_cast<int>(std::ceil(crossings[i]));
      Span(from, static_cast<int>(std::floor(crossings[i + 1])), y, screen.fill_colour);
    }
  }
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % points.size()];
    PlotLine(a.x, a.y, b.x, b.y, screen.colour);
  }
  Changed();
}

// Only the set bits of a glyph are drawn: the background shows through.
void OutText(int x, int y, const std::string& text) {
  const uint64_t colour = kSpread.groups[0xFF] * screen.colour;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = Glyph(static_cast<uint8_t>(text[i]));
    const int left = x + 8 * static_cast<int>(i);
    const bool whole = left >= 0 && y >= 0 && left + 8 <= kWidth && y + 8 <= kHeight;
    for (int row = 0; row < 8; ++row) {
      if (glyph[row] == 0) continue;
      if (whole) {
        uint8_t* pixels = &framebuffer[(y + row) * kWidth + left];
        const uint64_t mask = kSpread.groups[glyph[row]] * 0xFF;
        StoreEight((LoadEight(pixels) & ~mask) | (colour & mask), pixels);
        continue;
      }
      for (int column = 0; column < 8; ++column) {
        if (glyph[row] & (0x80 >> column)) Plot(left + column, y + row, screen.colour);
      }
    }
  }
  Changed();
}

void PutPixel(int x, int y, uint8_t colour) {
  Plot(x, y, colour);
  Changed();
}

uint8_t GetPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return kBlack;
  return framebuffer[y * kWidth + x];
}

uint32_t ImageSize(int x1, int y1, int x2, int y2) {
  const uint32_t width = static_cast<uint32_t>(std::abs(x2 - x1)) + 1;
  const uint32_t height = static_cast<uint32_t>(std::abs(y2 - y1)) + 1;
  // Four header bytes, two spare ones, and four planes per row. A 10 by 2 area needs 2 bytes per
  // plane row, so 6 + 4 * 2 * 2 = 22.
  return 6 + 4 * ((width + 7) / 8) * height;
}

// Pixels outside the screen read as black. A row is packed from a copy padded to whole
// groups, eight pixels at a time.
void GetImage(int x1, int y1, int x2, int y2, std::vector<uint8_t>& block) {
  const int left = std::min(x1, x2), top = std::min(y1, y2);
  const int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
  const int row_bytes = BytesPerPlaneRow(width);
  block.assign(ImageSize(x1, y1, x2, y2), 0);
  block[0] = static_cast<uint8_t>((width - 1) & 0xFF);
  block[1] = static_cast<uint8_t>(((width - 1) >> 8) & 0xFF);
  block[2] = static_cast<uint8_t>((height - 1) & 0xFF);
  block[3] = static_cast<uint8_t>(((height - 1) >> 8) & 0xFF);
  std::vector<uint8_t> line(8 * static_cast<size_t>(row_bytes));
  for (int row = 0; row < height; ++row) {
    const RowSpan span = OnScreen(left, top + row, width);
    if (span.count == 0) continue;  // black: no bits
    std::fill(line.begin(), line.end(), kBlack);
    std::memcpy(&line[span.from], &framebuffer[(top + row) * kWidth + left + span.from],
                static_cast<size_t>(span.count));
    uint8_t* planes = &block[4 + static_cast<size_t>(row) * 4 * row_bytes];
    for (int byte = 0; byte < row_bytes; ++byte) {
      const uint64_t group = LoadEight(&line[8 * static_cast<size_t>(byte)]);
      for (int k = 0; k < 4; ++k) planes[k * row_bytes + byte] = GatherBits(group >> (3 - k));
    }
  }
}

// A row is unpacked eight pixels at a time into a padded copy, of which the part on the
// screen is drawn.
bool PutImage(int x, int y, const std::vector<uint8_t>& block) {
  if (block.size() < 4) return false;
  const int width = Word(block, 0) + 1, height = Word(block, 2) + 1;
  const int row_bytes = BytesPerPlaneRow(width);
  // The two spare bytes at the end are not needed to draw.
  if (block.size() < 4 + 4 * static_cast<size_t>(row_bytes) * height) return false;
  std::vector<uint8_t> line(8 * static_cast<size_t>(row_bytes));
  for (int row = 0; row < height; ++row) {
    const RowSpan span = OnScreen(x, y + row, width);
    if (span.count == 0) continue;
    const uint8_t* planes = &block[4 + static_cast<size_t>(row) * 4 * row_bytes];
    for (int byte = 0; byte < row_bytes; ++byte) {
      uint64_t group = 0;
      for (int k = 0; k < 4; ++k) group |= kSpread.groups[planes[k * row_bytes + byte]] << (3 - k);
      StoreEight(group, &line[8 * static_cast<size_t>(byte)]);
    }
    std::memcpy(&framebuffer[(y + row) * kWidth + x + span.from], &line[span.from],
                static_cast<size_t>(span.count));
  }
  Changed();
  return true;
}

SavedPixels SavePixels(int x1, int y1, int x2, int y2) {
  SavedPixels saved;
  saved.x = std::max(std::min(x1, x2), 0);
  saved.y = std::max(std::min(y1, y2), 0);
  saved.width = std::max(std::min(std::max(x1, x2), kWidth - 1) - saved.x + 1, 0);
  saved.height = std::max(std::min(std::max(y1, y2), kHeight - 1) - saved.y + 1, 0);
  if (saved.width == 0 || saved.height == 0) saved.width = saved.height = 0;
  saved.pixels.resize(static_cast<size_t>(saved.width) * saved.height);
  for (int row = 0; row < saved.height; ++row) {
    std::memcpy(&saved.pixels[static_cast<size_t>(row) * saved.width],
                &framebuffer[(saved.y + row) * kWidth + saved.x], static_cast<size_t>(saved.width));
  }
  return saved;
}

void RestorePixels(const SavedPixels& saved) {
  const bool fits = saved.x >= 0 && saved.y >= 0 && saved.width >= 0 && saved.height >= 0 &&
                    saved.x + saved.width <= kWidth && saved.y + saved.height <= kHeight;
  if (!fits || saved.pixels.size() < static_cast<size_t>(saved.width) * saved.height) return;
  for (int row = 0; row < saved.height; ++row) {
    std::memcpy(&framebuffer[(saved.y + row) * kWidth + saved.x],
                &saved.pixels[static_cast<size_t>(row) * saved.width], static_cast<size_t>(saved.width));
  }
  Changed();
}

const uint8_t* Pixels() { return framebuffer; }

uint32_t PaletteRgb(uint8_t colour) { return kPalette[colour & 15]; }

bool WritePng(const std::string& host_path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  uint8_t colour_map[16 * 3];
  for (int i = 0; i < 16; ++i) {
    colour_map[3 * i] = static_cast<uint8_t>(kPalette[i] >> 16);
    colour_map[3 * i + 1] = static_cast<uint8_t>(kPalette[i] >> 8);
    colour_map[3 * i + 2] = static_cast<uint8_t>(kPalette[i]);
  }
  const bool written = png_image_write_to_file(&image, host_path.c_str(), 0, framebuffer,
                                               kWidth, colour_map) != 0;
  png_image_free(&image);
  if (!written) std::remove(host_path.c_str());
  return written;
}

// Eight bytes per glyph, one per row: character 65 starts at byte 520.
const uint8_t* Glyph(uint8_t character) { return FontTable() + 8 * character; }

// The pointer over one row of the picture: (screen AND screen mask) XOR cursor mask, on each
// of the four colour bits.
void DrawPointerRow(const input::PointerPicture& pointer, int y, uint8_t* row) {
  const int top = pointer.y - pointer.hot_y, left = pointer.x - pointer.hot_x;
  const int r = y - top;
  if (!pointer.shown || r < 0 || r >= 16) return;
  for (int c = 0; c < 16; ++c) {
    const int x = left + c;
    if (x < 0 || x >= kWidth) continue;
    // The first 16 masks are the screen masks, the next 16 the cursor masks, with the top bit
    // leftmost.
    const bool keep = (pointer.masks[r] >> (15 - c)) & 1;
    const bool flip = (pointer.masks[16 + r] >> (15 - c)) & 1;
    // Keep alone leaves the pixel, flip alone gives white, neither gives black, and both invert
    // it, turning 1 into 14.
    row[x] = static_cast<uint8_t>((keep ? row[x] : 0) ^ (flip ? 15 : 0));
  }
}

uint64_t FrameGeneration() { return screen.generation; }

// With TRAXEL_SCREENSHOT set, every changed picture the program waits on is also written out.
void SetTitleSource(std::string (*source)()) { screen.title_source = source; }

std::string WindowTitle() { return screen.title; }

void Present() {
  if (screen.title_source != nullptr) {
    std::string title = screen.title_source();
    if (title != screen.title) {
      screen.title = std::move(title);
      if (screen.driver == Driver::kWindow) backend::SetWindowTitle(screen.title);
    }
  }
  if (screen.driver == Driver::kWindow) backend::Present(backend::PresentMode::kNow);
  const char* folder = std::getenv("TRAXEL_SCREENSHOT");
  if (folder == nullptr || *folder == '\0' || !screen.open || screen.auto_shots_failed) return;
  if (screen.last_auto_shot == screen.generation) return;
  screen.last_auto_shot = screen.generation;
  const std::string path = backend::NextScreenshotPath();
  if (!WritePng(path)) {
    // Said once; the folder will not become writable by itself.
    std::fprintf(stderr, "traxel: cannot write screenshot %s; no more are taken\n", path.c_str());
    screen.auto_shots_failed = true;
  }
}

}  // namespace gfx
