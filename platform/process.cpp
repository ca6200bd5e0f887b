// Programs started for the command interpreter: PATH lookup that ignores case (batch files
// name programs in upper case), fork and exec without a shell, and the exec that restarts the
// editor. Only this file of the program creates processes.
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace process {
namespace {

// Holds pointers into the caller's strings, not copies, so those strings must stay alive and
// unchanged until the exec. The closing null is how execv finds the end of the list.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
  std::vector<char*> vector;
  for (const std::string& argument : arguments) vector.push_back(const_cast<char*>(argument.c_str()));
  vector.push_back(nullptr);
  return vector;
}

// Adds a slash only where the directory does not end in one: "/" and "ls" give "/ls", not "//ls".
std::string Join(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// Entries of one directory whose names equal the name but for case, sorted so the choice is
// always the same one.
std::vector<std::string> CaseInsensitiveMatches(const std::string& directory, const std::string& name) {
  std::vector<std::string> matches;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return matches;
  while (dirent* entry = readdir(stream)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) matches.push_back(entry->d_name);
  }
  closedir(stream);
  std::sort(matches.begin(), matches.end());
  return matches;
}

// The program being waited for, and a signal that told us to end meanwhile: it goes on to the
// program, so that no player keeps playing once the editor is gone.
volatile sig_atomic_t g_running_child = 0;
volatile sig_atomic_t g_end_signal = 0;

// Runs as a signal handler, so it only sets a flag and calls kill. The test for a positive id
// matters, because kill with 0 would signal our whole process group; before the child is known the
// flag alone remains, and Run sends the signal on after the fork.
void PassOnEndSignal(int signal_number) {
  g_end_signal = signal_number;
  if (g_running_child > 0) kill(static_cast<pid_t>(g_running_child), signal_number);
}

}  // namespace

std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  // ERANGE means the path did not fit, so the buffer doubles (4096, 8192 and so on) until it does.
  // Other errors, such as a deleted working directory, give the root.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string AbsolutePath(const std::string& host_path) {
  if (!host_path.empty() && host_path[0] == '/') return host_path;
  return Join(WorkingDirectory(), host_path);
}

bool ProcessRunning(long pid) {
  // Zero and negative ids address process groups in kill, so they are refused before it is called.
  if (pid <= 0 || pid == getpid()) return false;
  // Signal 0 delivers nothing and only tests that the process exists. EPERM also means that it
  // exists, but belongs to another user.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

long CurrentProcessId() { return static_cast<long>(getpid()); }

bool IsRegularFile(const std::string& host_path) {
  struct stat status {};
  return stat(host_path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string FileStamp(const std::string& host_path) {
  struct stat status {};
  if (stat(host_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return "";
  return std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec) + ":" + std::to_string(status.st_ctim.tv_nsec);
}

EntryKind KindOf(const std::string& host_path) {
  struct stat status {};
  // A failing lstat counts as nothing there, whether the name is missing or the folder may not be
  // searched.
  if (lstat(host_path.c_str(), &status) != 0) return EntryKind::kNone;
  return S_ISREG(status.st_mode) ? EntryKind::kPlainFile : EntryKind::kOther;
}

std::string EntryNamed(const std::string& host_folder, const std::string& name) {
  // The exact name is tried first, without reading the folder. KindOf does not follow links, so a
  // link that leads nowhere still counts as an entry.
  if (KindOf(host_folder + "/" + name) != EntryKind::kNone) return host_folder + "/" + name;
  DIR* folder = opendir(host_folder.c_str());
  if (!folder) return "";
  std::string found;
  while (const dirent* entry = readdir(folder)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = host_folder + "/" + entry->d_name;
      break;
    }
  }
  closedir(folder);
  return found;
}

bool MoveToFreeName(const std::string& from, const std::string& to) {
  // The test and the move are one step in the kernel, so a file created at the target in the
  // meantime is not overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors say that the file system or the kernel does not know the flag. Others, such
  // as EEXIST, are the real answer and must not reach the fallback.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a new link fails where anything is already.
  return link(from.c_str(), to.c_str()) == 0 && unlink(from.c_str()) == 0;
}

bool IsExecutableFile(const std::string& host_path) {
  // The regular-file test is needed because access with X_OK also succeeds on a folder that may be
  // searched.
  return IsRegularFile(host_path) && access(host_path.c_str(), X_OK) == 0;
}

std::string FindOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return "";
  const char* path = std::getenv("PATH");
  std::string list = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // For "/usr/bin:/bin" (13 characters) the first entry ends at 8 and start becomes 9; the second
  // ends at 13 and start becomes 14, which ends the loop.
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string directory = list.substr(start, end - start);
    start = end + 1;
    if (directory.empty()) continue;  // an empty entry would mean the working directory
    if (IsExecutableFile(Join(directory, name))) return Join(directory, name);
    // Matches that are not executable are passed over. Capitals sort before small letters, so with
    // both PLAY and play executable, "Play" finds PLAY.
    for (const std::string& match : CaseInsensitiveMatches(directory, name)) {
      if (IsExecutableFile(Join(directory, match))) return Join(directory, match);
    }
  }
  return "";
}

Runner g_runner;

void ReplaceRunner(Runner runner) { g_runner = std::move(runner); }

int Run(const std::string& program, const std::vector<std::string>& arguments,
        const std::string& directory, const std::string& output_file) {
  // Tested before the runner is asked, so a replaced runner also sees only executable files.
  if (!IsExecutableFile(program)) return -1;
  if (g_runner) return g_runner(program, arguments, directory);
  // Text still in our buffers has to come out before the program writes its own.
  std::fflush(nullptr);
  struct sigaction ignore {}, pass_on {}, old_interrupt {}, old_quit {}, old_term {}, old_hup {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // The terminal sends Ctrl-C to the whole foreground group, this process included. Ignoring it
  // here leaves the reaction to the program.
  sigaction(SIGINT, &ignore, &old_interrupt);
  sigaction(SIGQUIT, &ignore, &old_quit);
  pass_on.sa_handler = PassOnEndSignal;
  sigemptyset(&pass_on.sa_mask);
  // Cleared before the handlers go in, so that a signal from an earlier Run does not count and a
  // new one is not wiped out.
  g_end_signal = 0;
  sigaction(SIGTERM, &pass_on, &old_term);
  sigaction(SIGHUP, &pass_on, &old_hup);

  std::vector<std::string> all = {program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  // Built before the fork, so the child need not allocate memory. It points into all, which must
  // not change from here on.
  std::vector<char*> argv = ArgumentVector(all);
  const pid_t child = fork();
  if (child == 0) {
    // An ignored signal stays ignored across an exec, so without these resets the program could
    // not be stopped with Ctrl-C.
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
    if (!output_file.empty()) {
      const int output = open(output_file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
      const int nothing = open("/dev/null", O_RDONLY);
      if (output < 0 || nothing < 0) _exit(127);
      dup2(nothing, STDIN_FILENO);
      dup2(output, STDOUT_FILENO);
      dup2(output, STDERR_FILENO);
    }
    execv(program.c_str(), argv.data());
    // Reached only when execv failed; the caller gets 127 as an ordinary exit status. It must be
    // _exit, because exit would run the atexit functions inherited from the editor, such as the
    // exit chain in machine.cpp, inside the child.
    _exit(127);
  }
  int status = 0;
  int result = -1;
  if (child > 0) {
    // Set before the flag is tested: a signal arriving after this line is sent by the handler, an
    // earlier one by the next line, so none is lost.
    g_running_child = child;
    if (g_end_signal != 0) kill(child, g_end_signal);  // it came before the child was known
    // The handlers are installed without SA_RESTART, so a signal breaks off the wait. It is taken
    // up again until the child is reaped.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The system may reuse the id once the child is reaped, so the handler must stop sending to
    // it.
    g_running_child = 0;
    // A program ended by SIGTERM, which is 15, gives 143.
    if (WIFEXITED(status)) result = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
  }
  // The old handling has to be back before the signal is raised below, or PassOnEndSignal would
  // catch it and this process would not end.
  sigaction(SIGINT, &old_interrupt, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  sigaction(SIGHUP, &old_hup, nullptr);
  // Told to end: end as the signal says, and start nothing more.
  if (g_end_signal != 0) raise(g_end_signal);
  return result;
}

std::string Replace(const std::string& program, const std::vector<std::string>& arguments,
                    const Environment& environment) {
  // Set in this process itself, so the variables stay changed if the exec fails.
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  std::fflush(nullptr);
  std::vector<char*> argv = ArgumentVector(arguments);
  execv(program.c_str(), argv.data());
  return std::strerror(errno);
}

bool HasTerminal() { return isatty(STDIN_FILENO) || isatty(STDOUT_FILENO) || isatty(STDERR_FILENO); }

std::string NewStatusFile() {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary != nullptr && *temporary ? temporary : "/tmp") +
                        "/traxel-status-XXXXXX";
  // mkstemp writes the final name over the X's, so it needs a writable copy ending in a zero. The
  // file stays empty, which WaitForHeldStatus reads as not started yet.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int file = mkstemp(name.data());
  if (file < 0) return "";
  close(file);
  return name.data();
}

int HoldStatusFile(const std::string& path) {
  // Closed on exec, so the program started meanwhile does not inherit the handle and keep the lock
  // after the editor closes it.
  const int handle = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (handle < 0) return -1;
  // Locked before anything is written: once the waiting side sees a size above zero, the lock is
  // already held.
  flock(handle, LOCK_EX);
  if (write(handle, "running\n", 8) != 8) {
    // the waiting side then sees a window that never ran the program
  }
  return handle;
}

// Writes at position 0 explicitly, because the handle stands at 8 after "running\n" and truncating
// does not move it. Status 3 becomes "status 3\n".
void FinishStatusFile(int handle, int status) {
  if (handle < 0) return;
  const std::string text = "status " + std::to_string(status) + "\n";
  if (ftruncate(handle, 0) != 0 || pwrite(handle, text.data(), text.size(), 0) < 0) {
    // nothing more to do: the waiting side reads no status
  }
  close(handle);  // and the lock with it
}

int WaitForHeldStatus(const std::string& path) {
  struct stat info {};
  // The window may take a moment to start the program; ten seconds is plenty.
  for (int i = 0; i < 100 && (stat(path.c_str(), &info) != 0 || info.st_size == 0); ++i) usleep(100000);
  const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int status = -1;
  if (handle >= 0) {
    // The shared lock is not granted while HoldStatusFile's exclusive one is held, so this is the
    // actual wait. The kernel also drops that lock when the holder dies.
    while (flock(handle, LOCK_SH) != 0 && errno == EINTR) {
    }
    char text[64] = {};
    const ssize_t got = pread(handle, text, sizeof text - 1, 0);
    // "status 3\n" gives 3. A leftover "running\n", from a holder that died before finishing, does
    // not match and leaves -1.
    if (got > 7 && std::strncmp(text, "status ", 7) == 0) status = std::atoi(text + 7);
    close(handle);
  }
  unlink(path.c_str());
  return status;
}

void WaitForEnter() {
  // Read one byte at a time, so that input after the newline is left for the next reader.
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
  }
}

std::string TakeVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // Copied before the variable is removed, as getenv's pointer need not stay valid afterwards. A
  // missing variable and an empty one both give "".
  const std::string text = value != nullptr ? value : "";
  unsetenv(name.c_str());
  return text;
}

std::string HandOverText(const std::string& text) {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary != nullptr && *temporary ? temporary : "/tmp") +
                        "/traxel-input-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp does not set close-on-exec, so the descriptor survives into the next process image.
  const int file = mkstemp(name.data());
  if (file < 0) return "";
  unlink(name.data());
  std::size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so the loop continues from what is done.
    const ssize_t n = write(file, text.data() + done, text.size() - done);
    if (n <= 0) {
      close(file);
      return "";
    }
    done += static_cast<std::size_t>(n);
  }
  // The descriptor stands at the end of the text now, but on Linux opening this path opens the
  // file anew from its start.
  return "/dev/fd/" + std::to_string(file);
}

}  // namespace process
