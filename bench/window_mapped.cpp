// The real editor started as a user starts it, on the demo song, under an X server of its own
// (Xvfb, started here on a free display), beside the least X program that shows a window
// (bench_floor_map_a_window), each started afresh per iteration and ended afterwards, as an
// ordinary user (nobody, when the benchmark runs as root) with a home of its own:
// - ms: from the start of the program to its window mapped, as the X server reports it (a
//   MapNotify on the root window, heard by a client selecting SubstructureNotify there);
// - picture_ms: to the first picture in the window (its top row no longer all black, polled
//   every quarter millisecond after the map);
// - floor_ms, floor_picture_ms: the same for the floor; ratio: ms over floor_ms.
// Each start waits a tenth of a second after the previous program has gone. Figures are medians
// of the iterations, as the machine is shared with other work.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/support/x_server.h"

namespace {

using bench_x::Clock;
using bench_x::Median;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Times {
  double mapped = -1;   // milliseconds; negative when it did not happen
  double picture = -1;
};

// An X server of our own for the whole run, with a connection that hears every window mapped
// on its root, and a folder with the demo song and the editor's home.
struct Server : bench_x::Server {
  Server() : bench_x::Server("traxel-bench-window", "1920x1080x24") {}

  bool TopRowDrawn(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    XImage* row = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width), 1,
                            AllPlanes, ZPixmap);
    if (row == nullptr) return false;
    bool drawn = false;
    for (int x = 0; x < attributes.width && !drawn; ++x) drawn = XGetPixel(row, x, 0) != 0;
    XDestroyImage(row);
    return drawn;
  }

  Times Start(const std::vector<std::string>& words) {
    // The X server is still busy for some 20 ms after a client has gone, which would hold up
    // the next one's connection; a user does not start the editor in that moment.
    usleep(100000);
    XSync(display, True);  // what earlier runs left
    Times times;
    const auto start = Clock::now();
    const pid_t child = bench_x::Spawn(words, folder, true);
    if (child == 0) return times;
    const auto deadline = start + std::chrono::seconds(5);
    const Window window = WaitForMap(deadline, child);
    if (window != 0) {
      times.mapped = Since(start);
      while (Clock::now() < deadline && !TopRowDrawn(window)) usleep(250);
      if (Clock::now() < deadline) times.picture = Since(start);
    }
    bench_x::End(child);
    return times;
  }
};

Server& TheServer() {
  static Server server;
  return server;
}

void BM_StartToWindowMapped(benchmark::State& state) {
  Server& server = TheServer();
  if (server.display == nullptr) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  std::vector<double> mapped, picture, floor_mapped, floor_picture;
  for (auto _ : state) {
    const Times editor = server.Start({TRAXEL_EDITOR, "demo.mod"});
    const Times floor = server.Start({TRAXEL_FLOOR});
    if (editor.picture < 0 || floor.picture < 0) {
      state.SkipWithError("a program showed no picture in a window");
      return;
    }
    mapped.push_back(editor.mapped);
    picture.push_back(editor.picture);
    floor_mapped.push_back(floor.mapped);
    floor_picture.push_back(floor.picture);
  }
  state.counters["ms"] = Median(mapped);
  state.counters["picture_ms"] = Median(picture);
  state.counters["floor_ms"] = Median(floor_mapped);
  state.counters["floor_picture_ms"] = Median(floor_picture);
  state.counters["ratio"] = Median(mapped) / Median(floor_mapped);
}
BENCHMARK(BM_StartToWindowMapped)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();

}  // namespace
