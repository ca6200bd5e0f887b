/* Plays the source side of one drag and drop over a private X connection. main makes a window that
   owns the drag selection, announces the drag with enter and position messages, then polls for
   events until a deadline. The first status reply decides whether the drop is sent, and a request
   for the selection is met by Answer with the URI. The connection, both windows and the two atoms
   are file-wide state that main must fill in before Send or Answer can work. */
#define _POSIX_C_SOURCE 199309L
/* Drops a file on a window as a file manager does, through the XDND protocol (enter, position,
   drop, the file's URI handed over as text/uri-list, finished), for the window tests: usage
   xdnd_drop WINDOW-ID ABSOLUTE-PATH. Exits 0 once the window has finished the drop and
   accepted it. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* display;
static Window source, target;
static Atom xdnd_selection, uri_list;

static Atom Intern(const char* name) { return XInternAtom(display, name, False); }

static void Send(const char* type, long l1, long l2, long l3, long l4) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = Intern(type);
  /* Format 32 makes Xlib send each long as a 32-bit item, even where long is 64 bits wide. */
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)source;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

/* Hands the URI to whoever asks for the drop's selection. */
static void Answer(const XSelectionRequestEvent* request, const char* uri) {
  XEvent reply;
  memset(&reply, 0, sizeof reply);
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request->requestor;
  reply.xselection.selection = request->selection;
  reply.xselection.target = request->target;
  reply.xselection.time = request->time;
  /* None tells the requestor that the conversion was refused, and it stays so for a target other
     than the URI list. */
  reply.xselection.property = None;
  if (request->target == uri_list && request->property != None) {
    /* The data must be in place before the notify goes out, because the requestor reads the
       property on receiving it. */
    XChangeProperty(display, request->requestor, request->property, uri_list, 8, PropModeReplace,
                    (const unsigned char*)uri, (int)strlen(uri));
    reply.xselection.property = request->property;
  }
  XSendEvent(display, request->requestor, False, NoEventMask, &reply);
  XFlush(display);
}

int main(int argc, char** argv) {
  if (argc != 3 || argv[2][0] != '/') {
    fprintf(stderr, "usage: %s WINDOW-ID ABSOLUTE-PATH\n", argv[0]);
    return 2;
  }
  display = XOpenDisplay(NULL);
  if (display == NULL) return 1;
  target = (Window)strtoul(argv[1], NULL, 0);
  char uri[4200];
  snprintf(uri, sizeof uri, "file://%s\r\n", argv[2]);
  source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  xdnd_selection = Intern("XdndSelection");
  uri_list = Intern("text/uri-list");
  XSetSelectionOwner(display, xdnd_selection, source, CurrentTime);

  XWindowAttributes attributes;
  XGetWindowAttributes(display, target, &attributes);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2,
                        attributes.height / 2, &x, &y, &child);
  /* The top byte carries protocol version 5; the clear low bit says the types are all in this
     message. */
  Send("XdndEnter", 5L << 24, (long)uri_list, None, None);
  /* Root coordinates share one item: x 300 and y 200 give 300 * 65536 + 200 = 19661000. */
  Send("XdndPosition", 0, ((long)x << 16) | y, CurrentTime, (long)Intern("XdndActionCopy"));

  const time_t give_up = time(NULL) + 10;
  int dropped = 0;
  while (time(NULL) < give_up) {
    /* XNextEvent would block past the deadline, so it is called only when an event is waiting. */
    if (!XPending(display)) {
      struct timespec pause = {0, 10000000};
      nanosleep(&pause, NULL);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionRequest) {
      Answer(&event.xselectionrequest, uri);
    } else if (event.type == ClientMessage && event.xclient.message_type == Intern("XdndStatus")) {
      /* A target may send several statuses; only the first is acted on, so the drop goes out once. */
      if (!dropped) {
        if (!(event.xclient.data.l[1] & 1)) {
          fprintf(stderr, "xdnd_drop: the window does not accept the drop\n");
          return 1;
        }
        Send("XdndDrop", 0, CurrentTime, 0, 0);
        dropped = 1;
      }
    } else if (event.type == ClientMessage && event.xclient.message_type == Intern("XdndFinished")) {
      XCloseDisplay(display);
      return 0;
    }
  }
  fprintf(stderr, "xdnd_drop: the window did not finish the drop\n");
  return 1;
}
