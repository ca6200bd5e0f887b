// Test helpers that read the framebuffer: whether a text is drawn at a place in a colour, and
// whether a rectangle holds only one colour; the first also on a screenshot.
#pragma once

#include <cstdint>
#include <string>

namespace testing_screen {

// True when every lit pixel of the text's 8 x 8 glyphs at (x, y) has the colour and no unlit
// one has it.
bool TextShown(int x, int y, const std::string& text, uint8_t colour);
// True when every pixel of the rectangle (corners included) has the colour.
bool AreaIs(int x1, int y1, int x2, int y2, uint8_t colour);
// The same as TextShown on a PNG screenshot (a script's "shot"): what a box shows while it
// waits for the key that closes it.
bool ShotShowsText(const std::string& png_path, int x, int y, const std::string& text,
                   uint8_t colour);

}  // namespace testing_screen
