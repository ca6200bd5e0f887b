// Hot-zone lists and the drawing elements of every screen: frames, shadowed text, raised,
// bevelled and pressed buttons. The pixels come from the graphics layer; the pointer is the
// caller's to hide and show.
#include "ui/widgets.h"

#include "platform/graphics.h"

namespace {

constexpr int kButtonWidth = 64;

// Division rounding down, also for a label wider than its button.
int FloorDiv(int a, int b) { return (a >= 0) ? a / b : -((-a + b - 1) / b); }

// Counts bytes as 8-pixel cells, so a four-character label is 32 pixels wide.
int TextWidth(const std::string& text) { return 8 * static_cast<int>(text.size()); }

// Fills x to x+63 and y to y+h-1. The label is neither centred nor clipped: it starts at x+8, so
// six characters end at x+55 inside the face, while a seventh would run over the right bevel to
// x+63.
void DrawRaisedButton(int x, int y, int h, int label_row, const std::string& label) {
  gfx::SetColour(gfx::kBlack);
  gfx::Rectangle(x, y, x + 63, y + h - 1);
  gfx::SetColour(gfx::kLightGrey);
  // Grey diagonal for the top right corner, where the white rows and the dark columns below both
  // stop one pixel short of it.
  gfx::Line(x + 62, y + 1, x + 59, y + 4);
  gfx::SetColour(gfx::kWhite);
  for (int i = 0; i < 3; ++i) {
    gfx::Line(x + 1, y + 1 + i, x + 61 - i, y + 1 + i);
    gfx::Line(x + 1 + i, y + 1, x + 1 + i, y + h - 2 - i);
  }
  gfx::SetColour(gfx::kDarkGrey);
  for (int i = 0; i < 3; ++i) {
    gfx::Line(x + 2 + i, y + h - 2 - i, x + 61 - i, y + h - 2 - i);
    gfx::Line(x + 62 - i, y + 2 + i, x + 62 - i, y + h - 2 - i);
  }
  gfx::SetFillColour(gfx::kLightGrey);
  gfx::Bar(x + 4, y + 4, x + kButtonWidth - 5, y + h - 5);
  gfx::SetColour(gfx::kBlack);
  gfx::OutText(x + 8, y + label_row, label);
}

}  // namespace

// Only the help pointer is stored, so its text must outlive the list.
void AddHotZone(HotZoneList& list, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2,
                uint8_t extended, uint8_t key, const char* help) {
  list.push_back(HotZone{x1, y1, x2, y2, extended, key, help});
}

void AddHotZone(HotZoneList& list, const HotZone& zone) { list.push_back(zone); }

void FreeHotZones(HotZoneList& list) { list.clear(); }

// Covers one pixel more than its corners on the right and bottom, for the edge lines. Thickness
// grows inward: 2 on (10,10)-(50,40) adds a ring at (11,11)-(49,39), and 0 leaves just the edge.
void DrawFrame(int x1, int y1, int x2, int y2, uint8_t frame_colour, uint8_t edge_colour,
               uint8_t thickness) {
  gfx::SetColour(edge_colour);
  gfx::Line(x2 + 1, y1 + 5, x2 + 1, y2 + 1);
  gfx::Line(x1 + 4, y2 + 1, x2 + 1, y2 + 1);
  gfx::SetColour(frame_colour);
  for (int i = 0; i < thickness; ++i) {
    gfx::Line(x1, y1, x2, y1);
    gfx::Line(x2, y1, x2, y2);
    gfx::Line(x2, y2, x1, y2);
    gfx::Line(x1, y2, x1, y1);
    ++x1;
    ++y1;
    --x2;
    --y2;
  }
}

void DrawShadowText(int x, int y, const std::string& text) {
  // Shadow first, so the white text stays on top where they overlap.
  gfx::SetColour(gfx::kBlack);
  gfx::OutText(x + 2, y + 2, text);
  gfx::SetColour(gfx::kWhite);
  gfx::OutText(x, y, text);
}

void DrawButtonSmall(int x, int y, const std::string& label) { DrawRaisedButton(x, y, 16, 4, label); }
void DrawButtonMedium(int x, int y, const std::string& label) { DrawRaisedButton(x, y, 32, 14, label); }
void DrawButtonLarge(int x, int y, const std::string& label) { DrawRaisedButton(x, y, 48, 22, label); }

// Reaches x+w and y+h inclusive, one pixel more each way than w and h say.
void DrawBevelButton(int x, int y, int w, int h, int bevel, uint8_t line_colour,
                     const std::string& label) {
  const int b = bevel;
  gfx::SetFillColour(gfx::kLightGrey);
  gfx::Bar(x, y, x + w, y + h - 1);
  gfx::SetColour(line_colour);
  gfx::Line(x, y + h, x + w, y + h);
  gfx::SetColour(gfx::kBlack);
  gfx::SetFillColour(gfx::kWhite);
  // The four bevel sides are trapezoids meeting on the corner diagonals, light above and left,
  // dark below and right.
  gfx::FillPolygon({{x, y}, {x + w, y}, {x + w - b, y + b}, {x + b, y + b}});
  gfx::FillPolygon({{x, y}, {x, y + h}, {x + b, y + h - b}, {x + b, y + b}});
  gfx::SetFillColour(gfx::kDarkGrey);
  gfx::FillPolygon({{x, y + h}, {x + w, y + h}, {x + w - b, y + h - b}, {x + b, y + h - b}});
  gfx::FillPolygon({{x + w, y + h}, {x + w, y}, {x + w - b, y + b}, {x + w - b, y + h - b}});
  gfx::SetColour(gfx::kBlack);
  // FloorDiv keeps an overlong label centred: w 27 with a 40-pixel label gives -7, where plain
  // division gives -6.
  gfx::OutText(x + FloorDiv(w - TextWidth(label), 2), y + b + FloorDiv(h - 8, 2) - 2, label);
}

void DrawPressedButton(int x, int y, int w, int h, int depth, const std::string& label) {
  const int d = depth;
  gfx::SetFillColour(gfx::kLightGrey);
  gfx::Bar(x, y, x + w, y + h);
  gfx::SetFillColour(gfx::kDarkGrey);
  gfx::Bar(x, y, x + w, y + d);
  gfx::Bar(x, y, x + d, y + h);
  gfx::SetFillColour(gfx::kWhite);
  // Overpaints the innermost row and column of the dark bands, leaving depth pixels of them
  // visible.
  gfx::Bar(x + d, y + d, x + w, y + d);
  gfx::Bar(x + d, y + d, x + d, y + h);
  gfx::SetColour(gfx::kBlack);
  gfx::Line(x, y + h, x + w, y + h);
  gfx::Line(x + w, y, x + w, y + h);
  // Adding the depth to the centred position moves the label right and down, so it seems pushed
  // in.
  gfx::OutText(x + d + FloorDiv(w - TextWidth(label), 2), y + d + FloorDiv(h - 8, 2), label);
}
