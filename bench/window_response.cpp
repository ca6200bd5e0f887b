// How soon the real editor answers in a real window: started as a user starts it, on the demo
// song, under an X server of its own (Xvfb), and taken into the pattern editor; then given
// input through XTest, as a hand on the keyboard or the mouse gives it, and timed from that
// input to its window changed, as the X server reports it (XDamage):
// - Click: track 1's ">" and "<" in turn (the track scrolls a row);
// - Key: "." and "," in turn (the same from the keyboard);
// - Redraw: ";" and "L" in turn (the next and the previous pattern: the screen drawn anew);
// - Uncover: a window over the editor's taken away (the whole picture put again).
// Beside each, in interleaved rounds, its floor: bench_floor_redraw_on_input, the least X
// program that answers the same input by putting the same rectangles as the editor's answer on
// its window, from a picture in shared memory as SDL puts the editor's.
// The benchmark, the X server and the program measured each run on a core of their own when
// there are three. Counters, in microseconds over the rounds: us, the median to the last change
// of the answer; first_us, to its first; p10_us and p90_us, the spread of us; floor_ the same
// for the floor; ratio, us over floor_us; kpixels, the area the answer changed.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/x_server.h"

namespace {

using bench_x::Clock;
using bench_x::Percentile;

// After this long without a change the answer is complete; longer than a frame of the editor
// (it shows at most 60 pictures a second), so a held-back picture is waited for.
constexpr auto kQuiet = std::chrono::milliseconds(30);
constexpr auto kAnswerLimit = std::chrono::seconds(1);
constexpr int kRounds = 300;

double Microseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// A program's window under watch: where it is on the screen and the X server's record of its
// changes.
struct Watched {
  pid_t pid = 0;
  Window window = 0;
  Damage damage = 0;
  int left = 0, top = 0, width = 0, height = 0;
};

struct Answer {
  double first_us = -1, last_us = -1;  // negative: no change came
  std::vector<XRectangle> changes;     // as the X server reported them
};

enum class Input { kClick, kKey, kRedraw, kUncover };

// The X server, the editor in the pattern editor and, per benchmark, the floor.
class Bench {
 public:
  Bench() : cores_(bench_x::ThreeCores()), server_("traxel-bench-response", "3840x1200x24", Core(1)) {
    display_ = server_.display;
    if (display_ == nullptr) return;
    int error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &error_base, &error_base, &major, &minor) ||
        !XDamageQueryExtension(display_, &damage_event_, &error_base)) {
      failure_ = "the X server has no XTest or XDamage";
      return;
    }
    bench_x::PinThisProcess(Core(0));
    editor_ = Start({TRAXEL_EDITOR, "demo.mod"});
    if (editor_.window == 0) {
      failure_ = "the editor showed no window";
      return;
    }
    Settle(std::chrono::seconds(5));
    Press(XK_2);  // the pattern editor
    Settle(std::chrono::seconds(5));
    ready_ = true;
  }

  ~Bench() {
    Stop(floor_);
    Stop(editor_);
  }

  const char* Failure() const { return ready_ ? nullptr : failure_; }

  // One answer of the editor (or the floor) to round `round` of the input.
  Answer Round(Input input, int round, bool floor) {
    const Watched& target = floor ? floor_ : editor_;
    const Gesture gesture = Prepare(input, round, target);
    Settle(std::chrono::seconds(2));
    const auto start = Clock::now();
    Give(gesture, true);
    const Answer answer = Await(start, target);
    Give(gesture, false);
    return answer;
  }

  // Which cores the benchmark, the X server and the programs run on.
  std::string Cores() const {
    if (cores_.empty()) return "not pinned";
    return "cores " + std::to_string(cores_[0]) + ", " + std::to_string(cores_[1]) + ", " +
           std::to_string(cores_[2]);
  }

  // The floor, answering with the same changes; false when it showed no window.
  bool StartFloor(const std::vector<XRectangle>& changes) {
    Stop(floor_);
    std::vector<std::string> words{TRAXEL_FLOOR};
    for (const XRectangle& r : changes) {
      words.push_back(std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                      std::to_string(r.width) + "," + std::to_string(r.height));
    }
    floor_ = Start(words);
    Settle(std::chrono::seconds(2));
    return floor_.window != 0;
  }

 private:
  int Core(size_t i) const { return i < cores_.size() ? cores_[i] : -1; }

  // What the hand does: a button or a key pressed, or a window over the target taken away.
  struct Gesture {
    unsigned button = 0;
    KeyCode key = 0;
  };

  // The keyboard focus on the target, and the pointer on the button or the cover on the window.
  Gesture Prepare(Input input, int round, const Watched& target) {
    XSetInputFocus(display_, target.window, RevertToPointerRoot, CurrentTime);
    Gesture gesture;
    switch (input) {
      case Input::kClick: {
        // Track 1's ">" and "<" in the editor's 640 x 480 picture.
        const int y = round % 2 == 0 ? 121 : 95;
        const int scale = std::max(1, std::min(target.width / 640, target.height / 480));
        XTestFakeMotionEvent(display_, -1,
                             target.left + (target.width - 640 * scale) / 2 + 117 * scale,
                             target.top + (target.height - 480 * scale) / 2 + y * scale,
                             CurrentTime);
        gesture.button = 1;
        break;
      }
      case Input::kKey:
        gesture.key = XKeysymToKeycode(display_, round % 2 == 0 ? XK_period : XK_comma);
        break;
      case Input::kRedraw:
        gesture.key = XKeysymToKeycode(display_, round % 2 == 0 ? XK_semicolon : XK_l);
        break;
      case Input::kUncover:
        if (cover_ == 0) {
          XSetWindowAttributes attributes;
          attributes.override_redirect = True;
          attributes.background_pixel = 0;
          cover_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &attributes);
        }
        XMoveResizeWindow(display_, cover_, target.left, target.top,
                          static_cast<unsigned>(target.width), static_cast<unsigned>(target.height));
        XMapRaised(display_, cover_);
        break;
    }
    XFlush(display_);
    return gesture;
  }

  // Presses (`down`) or lets go of what the gesture holds; without a button or a key, takes the
  // cover away.
  void Give(const Gesture& gesture, bool down) {
    if (gesture.button != 0) {
      XTestFakeButtonEvent(display_, gesture.button, down, CurrentTime);
    } else if (gesture.key != 0) {
      XTestFakeKeyEvent(display_, gesture.key, down, CurrentTime);
    } else if (down) {
      XUnmapWindow(display_, cover_);
    }
    XFlush(display_);
  }

  Watched Start(const std::vector<std::string>& words) {
    Watched watched;
    watched.pid = bench_x::Spawn(words, server_.folder, true, Core(2));
    if (watched.pid == 0) return watched;
    watched.window = server_.WaitForMap(Clock::now() + std::chrono::seconds(10), watched.pid);
    if (watched.window == 0) return watched;
    watched.damage = XDamageCreate(display_, watched.window, XDamageReportRawRectangles);
    XWindowAttributes attributes;
    Window child = 0;
    if (XGetWindowAttributes(display_, watched.window, &attributes)) {
      watched.width = attributes.width;
      watched.height = attributes.height;
      XTranslateCoordinates(display_, watched.window, DefaultRootWindow(display_), 0, 0,
                            &watched.left, &watched.top, &child);
    }
    return watched;
  }

  void Stop(Watched& watched) {
    if (watched.pid == 0) return;
    if (watched.damage != 0) XDamageDestroy(display_, watched.damage);
    XSync(display_, False);
    bench_x::End(watched.pid);
    watched = Watched{};
  }

  void Press(KeySym keysym) {
    XSetInputFocus(display_, editor_.window, RevertToPointerRoot, CurrentTime);
    const KeyCode key = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    XFlush(display_);
  }

  // The next change of any window before the deadline; false at the deadline.
  bool NextChange(Clock::time_point deadline, XDamageNotifyEvent& change) {
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == damage_event_ + XDamageNotify) {
          change = *reinterpret_cast<XDamageNotifyEvent*>(&event);
          return true;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{ConnectionNumber(display_), POLLIN, 0};
      poll(&ready, 1, static_cast<int>(left.count()) + 1);
    }
  }

  // Waits until no window has changed for kQuiet, at most `limit`.
  void Settle(Clock::duration limit) {
    const auto end = Clock::now() + limit;
    XDamageNotifyEvent change;
    while (Clock::now() < end && NextChange(std::min(end, Clock::now() + kQuiet), change)) {
    }
  }

  Answer Await(Clock::time_point start, const Watched& target) {
    Answer answer;
    XDamageNotifyEvent change;
    auto deadline = start + kAnswerLimit;
    while (NextChange(deadline, change)) {
      if (change.drawable != target.window) continue;
      const auto now = Clock::now();
      if (answer.first_us < 0) answer.first_us = Microseconds(start, now);
      answer.last_us = Microseconds(start, now);
      answer.changes.push_back(change.area);
      deadline = now + kQuiet;
    }
    return answer;
  }

  std::vector<int> cores_;
  bench_x::Server server_;
  Display* display_ = nullptr;
  int damage_event_ = 0;
  Watched editor_, floor_;
  Window cover_ = 0;
  bool ready_ = false;
  const char* failure_ = "Xvfb did not start";
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

struct Figures {
  std::vector<double> first, last;
  void Add(const Answer& answer) {
    first.push_back(answer.first_us);
    last.push_back(answer.last_us);
  }
};

// A few rounds of the editor alone give the size of its answer, which the floor then matches;
// then the editor and the floor answer in turn.
void Measure(benchmark::State& state, Input input) {
  Bench& bench = TheBench();
  if (const char* failure = bench.Failure()) {
    state.SkipWithError(failure);
    return;
  }
  Answer answer;
  for (int round = 0; round < 6; ++round) {
    answer = bench.Round(input, round, false);
    if (answer.last_us < 0) {
      state.SkipWithError("the editor did not answer");
      return;
    }
  }
  if (!bench.StartFloor(answer.changes)) {
    state.SkipWithError("the floor showed no window");
    return;
  }
  state.SetLabel(bench.Cores());
  Figures editor, floor;
  int round = 0;
  for (auto _ : state) {
    const Answer mine = bench.Round(input, round, false);
    const Answer least = bench.Round(input, round, true);
    ++round;
    if (mine.last_us < 0 || least.last_us < 0) {
      state.SkipWithError("a program did not answer");
      return;
    }
    editor.Add(mine);
    floor.Add(least);
    state.SetIterationTime(mine.last_us / 1e6);
  }
  state.counters["us"] = Percentile(editor.last, 0.5);
  state.counters["first_us"] = Percentile(editor.first, 0.5);
  state.counters["p10_us"] = Percentile(editor.last, 0.1);
  state.counters["p90_us"] = Percentile(editor.last, 0.9);
  state.counters["floor_us"] = Percentile(floor.last, 0.5);
  state.counters["floor_first_us"] = Percentile(floor.first, 0.5);
  state.counters["floor_p10_us"] = Percentile(floor.last, 0.1);
  state.counters["floor_p90_us"] = Percentile(floor.last, 0.9);
  state.counters["ratio"] = Percentile(editor.last, 0.5) / Percentile(floor.last, 0.5);
  double pixels = 0;
  for (const XRectangle& r : answer.changes) pixels += r.width * r.height;
  state.counters["kpixels"] = pixels / 1000;
}

void BM_ClickInWindow(benchmark::State& state) { Measure(state, Input::kClick); }
void BM_KeyInWindow(benchmark::State& state) { Measure(state, Input::kKey); }
void BM_RedrawInWindow(benchmark::State& state) { Measure(state, Input::kRedraw); }
void BM_UncoverInWindow(benchmark::State& state) { Measure(state, Input::kUncover); }
BENCHMARK(BM_ClickInWindow)->Unit(benchmark::kMicrosecond)->Iterations(kRounds)->UseManualTime();
BENCHMARK(BM_KeyInWindow)->Unit(benchmark::kMicrosecond)->Iterations(kRounds)->UseManualTime();
BENCHMARK(BM_RedrawInWindow)->Unit(benchmark::kMicrosecond)->Iterations(kRounds)->UseManualTime();
BENCHMARK(BM_UncoverInWindow)->Unit(benchmark::kMicrosecond)->Iterations(kRounds)->UseManualTime();

}  // namespace
