// The drawing elements every screen is made of (bevelled buttons, frames, shadowed text) and
// the hot-zone list that tells the event wait which rectangles and keys a screen accepts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HotZone {
  uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // corners included
  uint8_t extended = 0;  // 1 when key is the second byte of a two-byte PC key
  uint8_t key = 0;       // never 255
  // What the zone does, as F1 lists it (at most 21 characters); zones in a row that say the
  // same are listed as one line.
  const char* help = nullptr;
};

// Zones in the order added; lookups take the first match.
using HotZoneList = std::vector<HotZone>;

// Keys without a clickable area sit on this rectangle, which no click reaches.
constexpr uint16_t kOffScreen = 999;

void AddHotZone(HotZoneList& list, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2,
                uint8_t extended, uint8_t key, const char* help = nullptr);
void AddHotZone(HotZoneList& list, const HotZone& zone);
void FreeHotZones(HotZoneList& list);

void DrawFrame(int x1, int y1, int x2, int y2, uint8_t frame_colour, uint8_t edge_colour,
               uint8_t thickness);
void DrawShadowText(int x, int y, const std::string& text);
void DrawButtonSmall(int x, int y, const std::string& label);   // 64 x 16
void DrawButtonMedium(int x, int y, const std::string& label);  // 64 x 32
void DrawButtonLarge(int x, int y, const std::string& label);   // 64 x 48
void DrawBevelButton(int x, int y, int w, int h, int bevel, uint8_t line_colour,
                     const std::string& label);
void DrawPressedButton(int x, int y, int w, int h, int depth, const std::string& label);
