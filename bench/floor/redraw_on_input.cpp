// The floor of the window response benchmark: the least X program that answers a key or a click
// by changing its picture. Its 1280 x 960 window at the top left of the screen is drawn from a
// picture of its own in shared memory, put on the window as SDL puts the editor's; each key
// press (modifier keys aside) and each button press repaints the rectangles named on its command
// line (X,Y,WIDTH,HEIGHT each) in the next colour and puts each on the window, then waits for the
// X server as SDL does. Uncovered, it puts its whole picture again, as the editor does.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 960;

struct Rectangle {
  int x = 0, y = 0, width = 0, height = 0;
};

void Paint(XImage* image, const Rectangle& r, uint32_t colour) {
  for (int y = r.y; y < r.y + r.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image->data + y * image->bytes_per_line);
    for (int x = r.x; x < r.x + r.width; ++x) row[x] = colour;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Rectangle> changes;
  for (int i = 1; i < argc; ++i) {
    Rectangle r;
    char end = 0;
    if (std::sscanf(argv[i], "%d,%d,%d,%d%c", &r.x, &r.y, &r.width, &r.height, &end) != 4 ||
        r.x < 0 || r.y < 0 || r.width < 1 || r.height < 1 || r.x + r.width > kWidth ||
        r.y + r.height > kHeight) {
      return 2;
    }
    changes.push_back(r);
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || !XShmQueryExtension(display)) return 1;
  const int screen = DefaultScreen(display);
  if (DefaultDepth(display, screen) != 24) return 1;
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth,
                                            kHeight, 0, 0, BlackPixel(display, screen));
  XSetWindowBackgroundPixmap(display, window, None);  // as SDL's: an uncovered part waits for us
  XSelectInput(display, window, KeyPressMask | ButtonPressMask | ExposureMask);
  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, nullptr,
                                  &segment, kWidth, kHeight);
  if (image == nullptr || image->bits_per_pixel != 32) return 1;
  segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * kHeight,
                         IPC_CREAT | 0600);
  if (segment.shmid < 0) return 1;
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  if (!XShmAttach(display, &segment)) return 1;
  XSync(display, False);
  shmctl(segment.shmid, IPC_RMID, nullptr);  // gone with the last of us to let go
  Paint(image, Rectangle{0, 0, kWidth, kHeight}, 0x000000);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  XMapWindow(display, window);
  uint32_t colour = 0;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) {
      XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
    } else if (event.type == ButtonPress ||
               (event.type == KeyPress && !IsModifierKey(XLookupKeysym(&event.xkey, 0)))) {
      colour = colour == 0xffffff ? 0x0000aa : 0xffffff;
      for (const Rectangle& r : changes) {
        Paint(image, r, colour);
        XShmPutImage(display, window, gc, image, r.x, r.y, r.x, r.y,
                     static_cast<unsigned>(r.width), static_cast<unsigned>(r.height), False);
      }
    } else {
      continue;
    }
    XSync(display, False);
  }
}
