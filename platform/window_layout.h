// Between the platform's own files only: where the 640 x 480 picture goes in a window of any
// size (the largest whole scale that fits, centred, black around it) and which picture pixel a
// window position is. Pure arithmetic, so the window backend and the tests share it.
#pragma once

namespace layout {

struct Layout {
  int scale = 1;
  int left = 0;  // window pixels left of and above the picture
  int top = 0;
};

// The largest whole scale at which the picture fits width x height; at least 1.
int FittingScale(int width, int height);
// The picture in a window of that size: at fixed_scale when it is above 0 and fits, else at
// the largest scale that fits.
Layout Place(int width, int height, int fixed_scale);
// The picture pixel under a window position; positions on the black border give the nearest
// pixel of the picture's edge.
void ToPicture(const Layout& layout, int window_x, int window_y, int& x, int& y);
// The window position at the middle of a picture pixel.
void ToWindow(const Layout& layout, int x, int y, int& window_x, int& window_y);

}  // namespace layout
