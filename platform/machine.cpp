// The machine services besides files and screens: where the program directory is, the
// arguments and the executable, the exit-procedure chain, Ctrl-C, and the emulated memory
// budget. What the editor does on exit is added to the chain by its own rooms.
#include "platform/machine.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace machine {
namespace {

constexpr int32_t kDefaultFreeBytes = 600 * 1024;

std::vector<std::string> g_arguments;
std::vector<std::function<void()>> g_exit_procedures;
std::vector<std::function<void()>> g_file_cleanups;
bool g_exit_hook_installed = false;
void (*g_final_exit)(int) = std::exit;

struct sigaction g_saved_interrupt;
bool g_ctrl_break_disabled = false;

volatile sig_atomic_t g_end_signal = 0;  // an end asked for, not yet carried out
volatile sig_atomic_t g_waiting = 0;     // inside a BlockingWait
volatile sig_atomic_t g_exiting = 0;     // the exit chain is running
volatile sig_atomic_t g_by_signal = 0;   // and it runs for a signal
volatile sig_atomic_t g_forced = 0;      // the display went away
bool g_interrupt_ends = false;

[[noreturn]] void EndBySignal(int signal_number) {
  g_by_signal = 1;
  if (!g_exiting) RunExitProcedures();
  std::fflush(nullptr);
  signal(signal_number, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void OnEndSignal(int signal_number) {
  if (g_exiting) {
    // Ending already (a player started by the batch file, the chain itself): die as told.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    return;
  }
  g_end_signal = signal_number;
  if (g_waiting) EndBySignal(signal_number);
}

void SetHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

int32_t g_budget_free = kDefaultFreeBytes;     // free memory at start
int32_t g_budget_largest = kDefaultFreeBytes;  // largest free block at start
int32_t g_charged = 0;

void RunExitProceduresAtExit() { RunExitProcedures(); }

// Creates a directory and the ones above it; private to the user, as configuration is.
bool MakeDirectories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return "/tmp";
}

// Reads "bytes" or "bytes,largest"; false when the text is not that.
bool ParseMemory(const std::string& text, int32_t& free_bytes, int32_t& largest) {
  char* end = nullptr;
  const long long total = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || total < 0 || total > INT32_MAX) return false;
  long long biggest = total;
  if (*end == ',') {
    const char* start = end + 1;
    biggest = std::strtoll(start, &end, 10);
    if (end == start || biggest < 0) return false;
  }
  if (*end != '\0') return false;
  free_bytes = static_cast<int32_t>(total);
  largest = static_cast<int32_t>(biggest < total ? biggest : total);
  return true;
}

}  // namespace

std::string ProgramDirectoryHost() {
  std::string directory;
  if (const char* home = std::getenv("TRAXEL_HOME"); home && *home) {
    directory = home;
  } else if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    directory = std::string(config) + "/traxel";
  } else {
    directory = HomeDirectory() + "/.config/traxel";
  }
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (!MakeDirectories(directory))
    std::fprintf(stderr, "traxel: cannot create the program directory %s\n", directory.c_str());
  return directory;
}

std::string ProgramFileDos() { return "Z:\\TRAXEL.EXE"; }

std::string DataDirectoryHost() {
  std::string directory;
  if (const char* home = std::getenv("TRAXEL_HOME"); home && *home) {
    directory = home;
  } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    directory = std::string(data) + "/traxel";
  } else {
    directory = HomeDirectory() + "/.local/share/traxel";
  }
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return MakeDirectories(directory) ? directory : "";
}

std::string CacheFolderHost(const std::string& name) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const std::string base =
      cache != nullptr && *cache == '/' ? std::string(cache) : HomeDirectory() + "/.cache";
  const std::string folder = base + "/traxel/" + name;
  return MakeDirectories(folder) ? folder : "";
}

void SetArguments(const std::vector<std::string>& arguments) { g_arguments = arguments; }

const std::vector<std::string>& Arguments() { return g_arguments; }

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "";
  return std::string(buffer, static_cast<std::size_t>(length));
}

void AddExitProcedure(std::function<void()> procedure) {
  if (!g_exit_hook_installed) {
    std::atexit(RunExitProceduresAtExit);  // a normal return from main runs the chain too
    g_exit_hook_installed = true;
  }
  g_exit_procedures.push_back(std::move(procedure));
}

void AddFileCleanup(std::function<void()> procedure) {
  if (!g_exit_hook_installed) {
    std::atexit(RunExitProceduresAtExit);
    g_exit_hook_installed = true;
  }
  g_file_cleanups.push_back(std::move(procedure));
}

bool EndingBySignal() { return g_by_signal != 0; }

void NoteForcedEnd() { g_forced = 1; }

bool EndingByForce() { return g_by_signal != 0 || g_forced != 0; }

void RunExitProcedures() {
  g_exiting = 1;
  // Each procedure leaves the chain before it runs, so one that exits cannot run twice.
  while (!g_file_cleanups.empty()) {
    std::function<void()> procedure = std::move(g_file_cleanups.back());
    g_file_cleanups.pop_back();
    if (procedure) procedure();
  }
  while (!g_exit_procedures.empty()) {
    std::function<void()> procedure = std::move(g_exit_procedures.back());
    g_exit_procedures.pop_back();
    if (procedure) procedure();
  }
}

void Exit(int code) {
  RunExitProcedures();
  std::fflush(nullptr);
  if (g_final_exit != std::exit) {
    g_exiting = 0;  // a test program goes on after its check
    g_final_exit(code);
  }
  std::exit(code);
}

void SetFinalExit(void (*final_exit)(int code)) { g_final_exit = final_exit ? final_exit : std::exit; }

void DisableCtrlBreak() {
  if (g_ctrl_break_disabled) return;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGINT, &ignore, &g_saved_interrupt) != 0) return;
  g_ctrl_break_disabled = true;
  AddExitProcedure(RestoreCtrlBreak);
}

void CatchEndSignals() {
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) SetHandler(signal_number, OnEndSignal);
  if (g_interrupt_ends) SetHandler(SIGINT, OnEndSignal);
}

void SetInterruptEnds(bool ends) {
  g_interrupt_ends = ends;
  if (ends) {
    SetHandler(SIGINT, OnEndSignal);
  } else if (g_ctrl_break_disabled) {
    SetHandler(SIGINT, SIG_IGN);
  } else {
    sigaction(SIGINT, &g_saved_interrupt, nullptr);
  }
}

void EndIfAsked() {
  if (g_end_signal != 0 && !g_exiting) EndBySignal(g_end_signal);
}

BlockingWait::BlockingWait() {
  g_waiting = 1;  // first, so that a signal from now on ends the run at once
  EndIfAsked();
}

BlockingWait::~BlockingWait() {
  g_waiting = 0;
}

void RestoreCtrlBreak() {
  if (!g_ctrl_break_disabled) return;
  if (!g_interrupt_ends) sigaction(SIGINT, &g_saved_interrupt, nullptr);
  g_ctrl_break_disabled = false;
}

void InitMemory() {
  g_budget_free = kDefaultFreeBytes;
  g_budget_largest = kDefaultFreeBytes;
  g_charged = 0;
  const char* setting = std::getenv("TRAXEL_MEMORY");
  if (!setting || !*setting) return;
  if (!ParseMemory(setting, g_budget_free, g_budget_largest)) {
    std::fprintf(stderr, "traxel: TRAXEL_MEMORY=%s is not bytes[,largest]; using 600 KB\n",
                 setting);
    g_budget_free = g_budget_largest = kDefaultFreeBytes;
  }
}

int32_t MemoryFree() { return g_budget_free - g_charged; }

// What is charged comes off the free memory, and off the largest block once the block is
// all that is left.
int32_t LargestFreeBlock() {
  const int32_t free_bytes = MemoryFree();
  return g_budget_largest < free_bytes ? g_budget_largest : free_bytes;
}

bool ChargeMemory(int32_t bytes) {
  if (bytes < 0 || bytes > MemoryFree()) return false;
  g_charged += bytes;
  return true;
}

void ReleaseMemory(int32_t bytes) {
  if (bytes < 0) return;
  g_charged = bytes > g_charged ? 0 : g_charged - bytes;
}

}  // namespace machine
