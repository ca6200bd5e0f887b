// The hand-off lock: flock on the program directory itself, so no lock file is left behind.
// The descriptor is closed on exec (a player must not keep it) except for the exec that starts
// the editor again, which finds its number in TRAXEL_HANDOFF_LOCK.
#include "platform/hand_off_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace handofflock {
namespace {

constexpr const char* kVariable = "TRAXEL_HANDOFF_LOCK";
int g_descriptor = -1;

}  // namespace

bool Take(const std::string& host_directory) {
  if (g_descriptor >= 0) return true;
  const int descriptor = open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return true;  // nothing to lock: no other editor can share it either
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    close(descriptor);
    return false;
  }
  g_descriptor = descriptor;
  return true;
}

void Release() {
  if (g_descriptor < 0) return;
  close(g_descriptor);
  g_descriptor = -1;
}

bool Held() { return g_descriptor >= 0; }

std::pair<std::string, std::string> PassOn() {
  if (g_descriptor < 0) return {kVariable, ""};
  fcntl(g_descriptor, F_SETFD, 0);
  return {kVariable, std::to_string(g_descriptor)};
}

void Adopt() {
  const char* value = std::getenv(kVariable);
  if (value == nullptr) return;
  char* end = nullptr;
  const long descriptor = std::strtol(value, &end, 10);
  unsetenv(kVariable);
  if (end == value || *end != '\0' || descriptor < 0 || fcntl(static_cast<int>(descriptor), F_GETFD) < 0) return;
  fcntl(static_cast<int>(descriptor), F_SETFD, FD_CLOEXEC);
  g_descriptor = static_cast<int>(descriptor);
}

}  // namespace handofflock
