// One record file per running editor, ".traxel-owned-PID". A change of what the run owns is
// one line appended: "SIZE NANOSECONDS PATH" (the file as the run left it; a later line for the
// same path replaces it) or "- PATH" (no longer owned). Writing a whole record for every sample
// file of a load would cost more than the load. When the lines pile up the record is written
// afresh through a new file and a rename; when the run owns nothing more it is deleted.
#include "platform/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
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

int g_record = -1;          // this run's record, open for appending
std::size_t g_lines = 0;    // lines in it

void CloseRecord() {
  if (g_record >= 0) close(g_record);
  g_record = -1;
  g_lines = 0;
}

std::string LineOf(const std::string& path, const Stamp& stamp) {
  return std::to_string(stamp.size) + ' ' + std::to_string(stamp.nanoseconds) + ' ' + path + '\n';
}

// The record written afresh with only what the run owns now.
void RewriteRecord() {
  CloseRecord();
  const std::string record = RecordPath(getpid());
  const std::string fresh = record + ".new";
  {
    std::ofstream out(fresh, std::ios::trunc);
    for (const auto& [path, stamp] : g_owned) out << LineOf(path, stamp);
    if (!out.flush()) return;
  }
  if (rename(fresh.c_str(), record.c_str()) == 0) g_lines = g_owned.size();
}

void Append(const std::string& line) {
  if (g_folder.empty()) return;
  if (g_lines > 4 * g_owned.size() + 64) RewriteRecord();
  if (g_record < 0) {
    g_record = open(RecordPath(getpid()).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (g_record < 0) return;
  }
  // One write per line, so that a run killed meanwhile leaves whole lines (a cut last line
  // names no file exactly and is passed over).
  if (write(g_record, line.data(), line.size()) == static_cast<ssize_t>(line.size())) ++g_lines;
}

// A record whose process is still running belongs to another editor at work.
bool ProcessGone(long pid) {
  if (pid == getpid()) return true;  // a restart of this process: the old image is gone
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int CleanRecord(const std::string& record) {
  std::map<std::string, Stamp> owned;
  std::ifstream in(record);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 2, "- ") == 0) {
      owned.erase(line.substr(2));
      continue;
    }
    std::istringstream fields(line);
    Stamp written;
    std::string path;
    if (!(fields >> written.size >> written.nanoseconds)) continue;
    fields.get();
    std::getline(fields, path);
    if (!path.empty() && path[0] == '/') owned[path] = written;
  }
  int removed = 0;
  for (const auto& [path, written] : owned) {
    Stamp now;
    if (StampOf(path, now) && now == written && unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

int Start(const std::string& record_folder_host) {
  CloseRecord();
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
  const auto known = g_owned.find(host_path);
  if (known != g_owned.end() && known->second == stamp) return;
  g_owned[host_path] = stamp;
  Append(LineOf(host_path, stamp));
}

void Release(const std::string& host_path) {
  if (g_owned.erase(host_path) == 0) return;
  if (!g_owned.empty()) {
    Append("- " + host_path + "\n");
  } else if (!g_folder.empty()) {
    CloseRecord();
    unlink(RecordPath(getpid()).c_str());
  }
}

}  // namespace leftovers
