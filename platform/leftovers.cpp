// One record file per running editor, ".traxel-owned-PID", rewritten whole (through a fresh
// file and a rename) whenever what the run owns changes; one line per file: size, modification
// time in nanoseconds, host path.
#include "platform/leftovers.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace leftovers {
namespace {

constexpr char kRecordPrefix[] = ".traxel-owned-";

struct Stamp {
  long long size = -1;
  long long nanoseconds = -1;
  bool operator==(const Stamp& other) const {
    return size == other.size && nanoseconds == other.nanoseconds;
  }
};

std::string g_folder;                     // empty until Start: nothing is written then
std::map<std::string, Stamp> g_owned;

bool StampOf(const std::string& host_path, Stamp& stamp) {
  struct stat info;
  if (lstat(host_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  stamp.size = info.st_size;
  stamp.nanoseconds = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                      info.st_mtim.tv_nsec;
  return true;
}

std::string RecordPath(long pid) { return g_folder + "/" + kRecordPrefix + std::to_string(pid); }

void WriteRecord() {
  if (g_folder.empty()) return;
  const std::string record = RecordPath(getpid());
  if (g_owned.empty()) {
    unlink(record.c_str());
    return;
  }
  const std::string fresh = record + ".new";
  {
    std::ofstream out(fresh, std::ios::trunc);
    for (const auto& [path, stamp] : g_owned)
      out << stamp.size << ' ' << stamp.nanoseconds << ' ' << path << '\n';
    if (!out.flush()) return;
  }
  rename(fresh.c_str(), record.c_str());
}

// A record whose process is still running belongs to another editor at work.
bool ProcessGone(long pid) {
  if (pid == getpid()) return true;  // a restart of this process: the old image is gone
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int CleanRecord(const std::string& record) {
  int removed = 0;
  std::ifstream in(record);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Stamp written;
    std::string path;
    if (!(fields >> written.size >> written.nanoseconds)) continue;
    fields.get();
    std::getline(fields, path);
    Stamp now;
    if (path.empty() || path[0] != '/' || !StampOf(path, now) || !(now == written)) continue;
    if (unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

int Start(const std::string& record_folder_host) {
  g_folder.clear();
  g_owned.clear();
  int removed = 0;
  if (DIR* dir = opendir(record_folder_host.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.compare(0, sizeof kRecordPrefix - 1, kRecordPrefix) != 0) continue;
      const std::string number = name.substr(sizeof kRecordPrefix - 1);
      char* end = nullptr;
      const long pid = std::strtol(number.c_str(), &end, 10);
      const std::string record = record_folder_host + "/" + name;
      if (end == number.c_str()) continue;
      if (*end != '\0') {
        if (std::string(end) == ".new" && ProcessGone(pid)) unlink(record.c_str());
        continue;
      }
      if (!ProcessGone(pid)) continue;
      removed += CleanRecord(record);
      unlink(record.c_str());
    }
    closedir(dir);
  }
  g_folder = record_folder_host;
  return removed;
}

void Own(const std::string& host_path) {
  if (host_path.find('\n') != std::string::npos) return;  // a line per file
  Stamp stamp;
  if (!StampOf(host_path, stamp)) return;
  g_owned[host_path] = stamp;
  WriteRecord();
}

void Release(const std::string& host_path) {
  if (g_owned.erase(host_path) > 0) WriteRecord();
}

}  // namespace leftovers
