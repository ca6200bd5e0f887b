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
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Started in the folder with no terminal; as the ordinary user kUser when the benchmark runs as
// root, since Xlib keeps some of its work between the starts of a user only.
constexpr uid_t kUser = 65534;

pid_t Spawn(const std::vector<std::string>& words, const fs::path& directory, bool as_user) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid < 0 ? 0 : pid;
  const int null_in = open("/dev/null", O_RDONLY);
  const int null_out = open("/dev/null", O_WRONLY);
  dup2(null_in, 0);
  dup2(null_out, 1);
  dup2(null_out, 2);
  if (chdir(directory.c_str()) != 0) _exit(127);
  if (as_user && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(kUser) != 0 || setuid(kUser) != 0)) {
    _exit(127);
  }
  execv(argv[0], argv.data());
  _exit(127);
}

// SIGTERM, as a desktop session ends a program; SIGKILL when it has not ended in two seconds.
void End(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Reading a window that has just gone away is no failure of the benchmark.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct Times {
  double mapped = -1;   // milliseconds; negative when it did not happen
  double picture = -1;
};

// An X server of our own for the whole run, with a connection that hears every window mapped
// on its root, and a folder with the demo song and the editor's home.
struct Server {
  pid_t pid = 0;
  Display* display = nullptr;
  fs::path folder;

  Server() {
    folder = fs::temp_directory_path() / "traxel-bench-window";
    fs::remove_all(folder);
    fs::create_directories(folder / "home");
    fs::copy_file(fs::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod", folder / "demo.mod");
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    pid = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0",
                 "1920x1080x24", "-nolisten", "tcp"},
                folder, false);
    close(pipe_fds[1]);
    std::string number;
    char c = 0;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_fds[0]);
    if (number.empty()) return;
    const std::string name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    setenv("TRAXEL_HOME", (folder / "home").c_str(), 1);
    setenv("HOME", (folder / "user").c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
    fs::create_directories(folder / "user");
    if (geteuid() == 0) {
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (chown(entry.path().c_str(), kUser, kUser) != 0) return;
      }
      if (chown(folder.c_str(), kUser, kUser) != 0) return;
    }
    for (const char* variable : {"TRAXEL_VIDEO", "TRAXEL_INPUT", "TRAXEL_DRIVES", "TRAXEL_SCALE",
                                 "SDL_VIDEODRIVER"}) {
      unsetenv(variable);
    }
    XSetErrorHandler(IgnoreXError);
    display = XOpenDisplay(name.c_str());
    if (display != nullptr) XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  }

  ~Server() {
    if (display != nullptr) XCloseDisplay(display);
    if (pid > 0) End(pid);
    fs::remove_all(folder);
  }

  // Waits up to the deadline for a window mapped; 0 when none was.
  Window WaitForMap(Clock::time_point deadline, pid_t child) {
    while (Clock::now() < deadline) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect) return event.xmap.window;
      }
      if (waitpid(child, nullptr, WNOHANG) == child) return 0;
      pollfd ready{ConnectionNumber(display), POLLIN, 0};
      poll(&ready, 1, 50);
    }
    return 0;
  }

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
    const pid_t child = Spawn(words, folder, true);
    if (child == 0) return times;
    const auto deadline = start + std::chrono::seconds(5);
    const Window window = WaitForMap(deadline, child);
    if (window != 0) {
      times.mapped = Since(start);
      while (Clock::now() < deadline && !TopRowDrawn(window)) usleep(250);
      if (Clock::now() < deadline) times.picture = Since(start);
    }
    End(child);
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
