// What the benchmarks that run programs in a real window share: an X server of their own
// (Xvfb on a free display) with a connection to it, a folder with the demo song and the
// editor's home, programs started there as an ordinary user, optionally on a core of their own,
// and the median and spread of a run's figures.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_x {

using Clock = std::chrono::steady_clock;

// The value below which `share` (0 to 1) of the values lie; 0 for none.
double Percentile(std::vector<double> values, double share);
inline double Median(const std::vector<double>& values) { return Percentile(values, 0.5); }

// Started in the folder with no terminal, on the given core (none when negative); as the
// ordinary user nobody when the benchmark runs as root, since Xlib keeps some of its work
// between the starts of a user only. 0 when it could not be started.
pid_t Spawn(const std::vector<std::string>& words, const std::filesystem::path& directory,
            bool as_user, int core = -1);

// SIGTERM, as a desktop session ends a program; SIGKILL when it has not ended in two seconds.
void End(pid_t pid);

// Three cores this process may run on, for the benchmark, the X server and the program
// measured, so that they do not wait for each other; empty when there are fewer.
std::vector<int> ThreeCores();
void PinThisProcess(int core);

struct Server {
  pid_t pid = 0;
  Display* display = nullptr;  // selects SubstructureNotify on the root window
  std::filesystem::path folder;

  // `name` names the folder under the temporary folder; `screen` is Xvfb's, as "1920x1080x24".
  Server(const std::string& name, const std::string& screen, int core = -1);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Waits up to the deadline for a window mapped; 0 when none was or the child ended.
  Window WaitForMap(Clock::time_point deadline, pid_t child);
};

}  // namespace bench_x
