// The picture's place in the window: see window_layout.h.
#include "platform/window_layout.h"

#include <algorithm>

#include "platform/graphics.h"

namespace layout {

int FittingScale(int width, int height) {
  return std::max(1, std::min(width / gfx::kWidth, height / gfx::kHeight));
}

Layout Place(int width, int height, int fixed_scale) {
  Layout placed;
  const int fitting = FittingScale(width, height);
  placed.scale = fixed_scale > 0 ? std::min(fixed_scale, fitting) : fitting;
  // A window smaller than the picture shows its top left corner.
  placed.left = std::max(0, (width - gfx::kWidth * placed.scale) / 2);
  placed.top = std::max(0, (height - gfx::kHeight * placed.scale) / 2);
  return placed;
}

void ToPicture(const Layout& layout, int window_x, int window_y, int& x, int& y) {
  // Floor division: a position just left of the picture is not pixel 0.
  const auto picture = [&](int position, int origin, int size) {
    const int offset = position - origin;
    const int pixel = offset >= 0 ? offset / layout.scale : -1;
    return std::clamp(pixel, 0, size - 1);
  };
  x = picture(window_x, layout.left, gfx::kWidth);
  y = picture(window_y, layout.top, gfx::kHeight);
}

void ToWindow(const Layout& layout, int x, int y, int& window_x, int& window_y) {
  window_x = layout.left + x * layout.scale + layout.scale / 2;
  window_y = layout.top + y * layout.scale + layout.scale / 2;
}

}  // namespace layout
