// The shared-folder locks: flock on an open descriptor of the folder or file itself, so no lock
// file is left behind and a killed editor's locks go with it. Folders are held exclusively, files
// in use shared and files being deleted exclusively. Descriptors are closed on exec (a player must
// not keep them) except for the exec that starts the editor again, which finds the numbers of
// the folder descriptors in TRAXEL_HANDOFF_LOCK.
#include "platform/shared_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace sharedlock {
namespace {

constexpr const char* kVariable = "TRAXEL_HANDOFF_LOCK";

struct Held {
  int descriptor = -1;
  dev_t device = 0;
  ino_t inode = 0;
};

std::vector<Held> g_folders;
std::vector<Held> g_files;

bool Same(const Held& held, const struct stat& info) {
  return held.device == info.st_dev && held.inode == info.st_ino;
}

std::vector<Held>::iterator Find(std::vector<Held>& list, const struct stat& info) {
  return std::find_if(list.begin(), list.end(), [&](const Held& held) { return Same(held, info); });
}

std::vector<Held>::iterator FindPath(std::vector<Held>& list, const std::string& host_path) {
  struct stat info;
  if (stat(host_path.c_str(), &info) != 0) return list.end();
  return Find(list, info);
}

void CloseAll(std::vector<Held>& list) {
  for (const Held& held : list) close(held.descriptor);
  list.clear();
}

// Locks without waiting. Only a lock that another holder stands in the way of is refused; a
// file system that has no locks at all (some network shares) cannot keep editors apart, and
// the editor goes on as it did before locks.
enum class Lock { kTaken, kBusy, kUnavailable };
Lock TryLock(int descriptor, int operation) {
  if (flock(descriptor, operation | LOCK_NB) == 0) return Lock::kTaken;
  return errno == EWOULDBLOCK ? Lock::kBusy : Lock::kUnavailable;
}

// Whether the path still names the file a descriptor has open: a file deleted or replaced
// between the open and the lock is not the one the caller looked at.
bool StillNamed(int folder, const char* name, const struct stat& opened) {
  struct stat named;
  return fstatat(folder, name, &named, 0) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

}  // namespace

bool TakeFolder(const std::string& host_directory) {
  const int descriptor = open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return true;  // nothing to lock: no other editor can share it either
  struct stat info;
  // A second descriptor of a folder already held would be refused by this editor's own lock.
  if (fstat(descriptor, &info) != 0 || Find(g_folders, info) != g_folders.end()) {
    close(descriptor);
    return true;
  }
  const Lock lock = TryLock(descriptor, LOCK_EX);
  if (lock != Lock::kTaken) {
    close(descriptor);
    return lock == Lock::kUnavailable;
  }
  g_folders.push_back({descriptor, info.st_dev, info.st_ino});
  return true;
}

bool HoldsFolder(const std::string& host_directory) {
  return FindPath(g_folders, host_directory) != g_folders.end();
}

void ReleaseFolder(const std::string& host_directory) {
  const auto held = FindPath(g_folders, host_directory);
  if (held == g_folders.end()) return;
  close(held->descriptor);
  g_folders.erase(held);
}

void ReleaseFolders() { CloseAll(g_folders); }

std::pair<std::string, std::string> PassOn() {
  std::string numbers;
  for (const Held& held : g_folders) {
    fcntl(held.descriptor, F_SETFD, 0);
    numbers += (numbers.empty() ? "" : ",") + std::to_string(held.descriptor);
  }
  return {kVariable, numbers};
}

void Adopt() {
  const char* value = std::getenv(kVariable);
  if (value == nullptr) return;
  const std::string numbers = value;
  unsetenv(kVariable);
  for (std::size_t at = 0; at < numbers.size();) {
    const std::size_t comma = std::min(numbers.find(',', at), numbers.size());
    const std::string number = numbers.substr(at, comma - at);
    at = comma + 1;
    char* end = nullptr;
    const long descriptor = std::strtol(number.c_str(), &end, 10);
    struct stat info;
    // Only a folder's descriptor is taken: a stray value must not adopt (and later close) the
    // terminal or a file.
    if (number.empty() || *end != '\0' || descriptor < 0 || descriptor > 65535 ||
        fstat(static_cast<int>(descriptor), &info) != 0 || !S_ISDIR(info.st_mode) ||
        Find(g_folders, info) != g_folders.end()) {
      continue;
    }
    fcntl(static_cast<int>(descriptor), F_SETFD, FD_CLOEXEC);
    g_folders.push_back({static_cast<int>(descriptor), info.st_dev, info.st_ino});
  }
}

bool UseFile(const std::string& host_path) {
  const int descriptor = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat opened;
  if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(descriptor);
    return false;
  }
  if (Find(g_files, opened) != g_files.end()) {
    close(descriptor);
    return true;
  }
  const Lock lock = TryLock(descriptor, LOCK_SH);
  if (lock == Lock::kBusy || !StillNamed(AT_FDCWD, host_path.c_str(), opened)) {
    close(descriptor);
    return false;
  }
  g_files.push_back({descriptor, opened.st_dev, opened.st_ino});
  return true;
}

void LetGoFiles() { CloseAll(g_files); }

FileAlone::FileAlone(const std::string& host_path) : FileAlone(AT_FDCWD, host_path) {}

FileAlone::FileAlone(int folder, const std::string& name) {
  // Written access where there is one: a network share that emulates these locks by record
  // locks takes an exclusive one only on a descriptor open for writing.
  const char* entry = name.c_str();
  int descriptor = openat(folder, entry, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) descriptor = openat(folder, entry, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat& opened = info_;
  if (fstat(descriptor, &opened) != 0) {
    close(descriptor);
    return;
  }
  // This editor's own hold must not stand in the way.
  if (const auto own = Find(g_files, opened); own != g_files.end()) {
    close(own->descriptor);
    g_files.erase(own);
  }
  const Lock lock = TryLock(descriptor, LOCK_EX);
  if (lock == Lock::kBusy || (lock == Lock::kTaken && !StillNamed(folder, entry, opened))) {
    held_ = false;
  }
  dos::IdentityOf(name, opened, opened_);
  if (lock != Lock::kTaken || !held_) {
    close(descriptor);
    return;
  }
  descriptor_ = descriptor;
}

FileAlone::~FileAlone() {
  if (descriptor_ >= 0) close(descriptor_);
}

}  // namespace sharedlock
