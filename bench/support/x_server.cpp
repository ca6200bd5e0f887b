/*
 * Runs programs under a private Xvfb server and summarises their timings. The Server constructor
 * prepares a folder, starts Xvfb through Spawn, reads the display number from a pipe, and sets the
 * environment that later Spawn calls pass on. WaitForMap then reads map events from the connection
 * opened there, and the destructor undoes it all. A null display after construction means that
 * setup stopped early.
 */
#include "bench/support/x_server.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace bench_x {

namespace fs = std::filesystem;

namespace {

constexpr uid_t kUser = 65534;

// Reading a window that has just gone away is no failure of the benchmark.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Rounds to the nearest rank without interpolating: four values at share 0.5 give 0.5 * 3 + 0.5
  // = 2, the upper of the two middle values.
  const auto at = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void PinThisProcess(int core) {
  if (core < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  sched_setaffinity(0, sizeof set, &set);
}

std::vector<int> ThreeCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return {};
  std::vector<int> cores;
  for (int core = CPU_SETSIZE - 1; core >= 0 && cores.size() < 3; --core) {
    if (CPU_ISSET(core, &set)) cores.push_back(core);
  }
  if (cores.size() < 3) return {};
  return cores;
}

pid_t Spawn(const std::vector<std::string>& words, const fs::path& directory, bool as_user,
            int core) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  // A failed exec is not seen here: the caller still gets a pid, and the child exits with 127.
  if (pid != 0) return pid < 0 ? 0 : pid;
  const int null_in = open("/dev/null", O_RDONLY);
  const int null_out = open("/dev/null", O_WRONLY);
  dup2(null_in, 0);
  dup2(null_out, 1);
  dup2(null_out, 2);
  PinThisProcess(core);
  if (chdir(directory.c_str()) != 0) _exit(127);
  // The groups and the group id go first, since after setuid the process no longer has the right
  // to change them.
  if (as_user && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(kUser) != 0 || setuid(kUser) != 0)) {
    _exit(127);
  }
  // Ended with the benchmark, however it ends (set after the change of user, which clears it).
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  execv(argv[0], argv.data());
  _exit(127);
}

void End(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

Server::Server(const std::string& name, const std::string& screen, int core) {
  folder = fs::temp_directory_path() / name;
  fs::remove_all(folder);
  fs::create_directories(folder / "home");
  fs::copy_file(fs::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod", folder / "demo.mod");
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  pid = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", screen,
               "-nolisten", "tcp"},
              folder, false, core);
  // With this copy of the write end open, the read below would never see end of file if Xvfb
  // exited without writing a number.
  close(pipe_fds[1]);
  std::string number;
  char c = 0;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipe_fds[0]);
  if (number.empty()) return;
  const std::string display_name = ":" + number;
  setenv("DISPLAY", display_name.c_str(), 1);
  setenv("TRAXEL_HOME", (folder / "home").c_str(), 1);
  setenv("HOME", (folder / "user").c_str(), 1);
  unsetenv("XDG_CACHE_HOME");
  fs::create_directories(folder / "user");
  if (geteuid() == 0) {
    // Runs after the folders and the song are in place, so that programs started as kUser can
    // write to them.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (chown(entry.path().c_str(), kUser, kUser) != 0) return;
    }
    if (chown(folder.c_str(), kUser, kUser) != 0) return;
  }
  for (const char* variable : {"TRAXEL_VIDEO", "TRAXEL_INPUT", "TRAXEL_DRIVES", "TRAXEL_SCALE",
                               "TRAXEL_SCREENSHOT", "SDL_VIDEODRIVER"}) {
    unsetenv(variable);
  }
  XSetErrorHandler(IgnoreXError);
  display = XOpenDisplay(display_name.c_str());
  if (display != nullptr) XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
}

Server::~Server() {
  // Closed before Xvfb ends, because Xlib by default exits the whole process when its connection
  // breaks.
  if (display != nullptr) XCloseDisplay(display);
  if (pid > 0) End(pid);
  fs::remove_all(folder);
}

Window Server::WaitForMap(Clock::time_point deadline, pid_t child) {
  while (Clock::now() < deadline) {
    // Empties Xlib's own queue before polling, as events already read from the socket would not
    // wake poll.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) return event.xmap.window;
    }
    if (waitpid(child, nullptr, WNOHANG) == child) return 0;
    // The child's exit does not make this socket readable, so the 50 ms limit brings the loop back
    // to waitpid.
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, 50);
  }
  return 0;
}

}  // namespace bench_x
