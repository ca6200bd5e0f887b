// The floor of the start-to-window benchmark: the least an X program does to show a picture
// (connect, create a 1280 x 960 window with a white background, map it), then waits to be
// ended.
#include <X11/Xlib.h>
#include <unistd.h>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1280, 960,
                                            0, 0, WhitePixel(display, screen));
  XMapWindow(display, window);
  XFlush(display);
  pause();
}
