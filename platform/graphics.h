// The 640 x 480, 16-colour graphics screen: a framebuffer of colour indices with the drawing
// operations the screens use, the 8 x 8 code page 437 font, the planar image blocks that the
// picture files also store, and presentation in an SDL window or headless (TRAXEL_VIDEO).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

enum Colour : uint8_t {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
  kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
  kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15,
};

struct Point {
  int x = 0;
  int y = 0;
};

// "Register the built-in driver": starts SDL video, or the headless backend when
// TRAXEL_VIDEO=headless. False when no display can be had.
bool RegisterDriver();
// Opens the window (or the headless screen) cleared to black; closing returns to text mode.
bool OpenScreen();
void CloseScreen();
bool ScreenOpen();

void ClearScreen();
void SetColour(uint8_t colour);       // drawing colour: lines, outlines, circles, text
void SetFillColour(uint8_t colour);   // fill colour: bars and filled polygons
uint8_t DrawingColour();
uint8_t FillColour();
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
void Bar(int x1, int y1, int x2, int y2);
void FillPolygon(const std::vector<Point>& points);  // filled, then outlined
void OutText(int x, int y, const std::string& text);  // code page 437 bytes
void PutPixel(int x, int y, uint8_t colour);
uint8_t GetPixel(int x, int y);

// Image blocks: width-1 and height-1 as 16-bit little-endian values, then per row the bit
// planes 3, 2, 1, 0 of (width + 7) / 8 bytes each, then 2 spare bytes. Corners may come in
// either order; pixels outside the screen read as black and are not drawn.
uint32_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, std::vector<uint8_t>& block);
// Copy mode. False (and nothing drawn) when the block is shorter than its size words say.
bool PutImage(int x, int y, const std::vector<uint8_t>& block);

// A part of the screen kept as it is, row by row, to be put back unchanged: what a box drawn
// over the screen covers. Saving clips it to the screen.
struct SavedPixels {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};
SavedPixels SavePixels(int x1, int y1, int x2, int y2);
void RestorePixels(const SavedPixels& saved);

// The framebuffer itself (kWidth * kHeight indices, row by row), for tests and screenshots.
const uint8_t* Pixels();
// The standard 16-colour palette as 0xRRGGBB.
uint32_t PaletteRgb(uint8_t colour);
// Writes the framebuffer as a 16-colour PNG; false (and no file left) when it cannot.
bool WritePng(const std::string& host_path);
// The 8 x 8 glyph of a character: 8 rows, most significant bit leftmost.
const uint8_t* Glyph(uint8_t character);

// The window's title: asked of the source whenever the screen is presented (the program waits
// for input), so that it follows what it names; "TRAXEL" without a source. WindowTitle is the
// title as last presented, also headless.
void SetTitleSource(std::string (*source)());
std::string WindowTitle();

// Shows at once what changed of the framebuffer (with the software pointer) since the last
// present, converting only the changed spans; with TRAXEL_SCREENSHOT=DIR a changed picture is
// also written there as a numbered PNG. Called by the input layer whenever the program waits.
void Present();

}  // namespace gfx
