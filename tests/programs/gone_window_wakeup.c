/* Preloaded into the editor by wakeup_window.sh: SDL's wake-ups of its waiting thread (a
   client message to the editor's own window on a second connection) go to a window that does
   not exist, as a wake-up does that reaches the X server just after the window has closed. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <string.h>

Status XSendEvent(Display* display, Window window, Bool propagate, long mask, XEvent* event) {
  static Status (*real)(Display*, Window, Bool, long, XEvent*);
  if (real == NULL) real = (Status (*)(Display*, Window, Bool, long, XEvent*))dlsym(RTLD_NEXT, "XSendEvent");
  if (event->type == ClientMessage) {
    char* name = XGetAtomName(display, event->xclient.message_type);
    if (name != NULL && strcmp(name, "_SDL_WAKEUP") == 0) window = 0x1fffffff;  /* nobody's */
    if (name != NULL) XFree(name);
  }
  return real(display, window, propagate, mask, event);
}
