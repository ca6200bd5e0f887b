// The 8 x 8 code page 437 font, taken as data from the packaged SDL2_gfx font table (all 256
// glyphs, most significant bit leftmost). Drawing text is left to graphics.cpp.
#include <SDL2/SDL2_gfxPrimitives_font.h>

#include "platform/backend.h"

static_assert(GFX_FONTDATAMAX == 8 * 256, "the font table must hold 256 glyphs of 8 rows");

namespace gfx {

const uint8_t* FontTable() { return gfxPrimitivesFontdata; }

}  // namespace gfx
