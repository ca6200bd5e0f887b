// One record file per running editor, ".traxel-owned-PID". Its first line names the run:
// "@ BOOT-ID PID-NAMESPACE START-TIME", so that a PID seen from another namespace (a container,
// another machine on a shared home) or reused by another process is never taken for a run that
// is gone. A change of what the run owns is one line appended: "SIZE NANOSECONDS PATH" (the file as the run left it; a later line for the
// same path replaces it) or "- PATH" (no longer owned). Writing a whole record for every sample
// file of a load would cost more than the load. When the lines pile up the record is written
// afresh through a new file and a rename; when the run owns nothing more it is deleted.
#include "platform/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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

std::string FirstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// When a process started, in clock ticks since the boot (field 22 of /proc/PID/stat, after the
// command name in brackets, which may hold blanks); "" when there is no such process.
std::string StartTimeOf(long pid) {
  const std::string stat = FirstLineOf("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos) return "";
  std::istringstream fields(stat.substr(end + 1));
  std::string field;
  for (int k = 3; k <= 22 && fields >> field; ++k) {
    if (k == 22) return field;
  }
  return "";
}

std::string PidNamespace() {
  char target[128] = {};
  const ssize_t length = readlink("/proc/self/ns/pid", target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?";
}

// Which run a record is: this boot of this machine, this PID namespace, this start.
std::string OwnerLine(long pid) {
  return "@ " + FirstLineOf("/proc/sys/kernel/random/boot_id") + " " + PidNamespace() + " " +
         StartTimeOf(pid) + "\n";
}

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
    out << OwnerLine(getpid());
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
    struct stat info;
    if (fstat(g_record, &info) == 0 && info.st_size == 0) {
      const std::string owner = OwnerLine(getpid());
      if (write(g_record, owner.data(), owner.size()) != static_cast<ssize_t>(owner.size())) return;
    }
  }
  // One write per line, so that a run killed meanwhile leaves whole lines (a cut last line
  // names no file exactly and is passed over).
  if (write(g_record, line.data(), line.size()) == static_cast<ssize_t>(line.size())) ++g_lines;
}

// A record whose process is still running belongs to another editor at work. Without an owner
// line (a record of an older editor) the PID alone decides.
bool ProcessGone(long pid, const std::string& owner) {
  std::istringstream fields(owner);
  std::string at, boot, name_space, start;
  const bool named = owner.compare(0, 2, "@ ") == 0 && (fields >> at >> boot >> name_space);
  fields >> start;
  if (named && boot != FirstLineOf("/proc/sys/kernel/random/boot_id")) return true;  // rebooted
  if (named && name_space != PidNamespace()) return false;  // its PIDs cannot be seen from here
  if (pid == getpid()) return true;  // a restart of this process: the old image is gone
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  return named && StartTimeOf(pid) != start;  // the PID is another process's now
}

// Only names the editor itself makes are ever removed: sample files (".SAM", ".$$$") and the
// temporary files of a save. A record naming anything else is not the editor's doing.
bool NameTheEditorMakes(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto ends = [&](const std::string& tail) {
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends(".sam") || ends(".$$$") || name.rfind(".traxel-save-", 0) == 0;
}

// A save's temporary file of that run: only that run makes such a name (and never over anything
// already there), so it goes whatever its size and time.
bool SaveTemporaryOf(long pid, const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  return name.rfind(".traxel-save-" + std::to_string(pid) + "-", 0) == 0;
}

int CleanRecord(const std::string& record, long pid) {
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
    const bool as_left = StampOf(path, now) && (now == written || SaveTemporaryOf(pid, path));
    if (NameTheEditorMakes(path) && as_left && unlink(path.c_str()) == 0) ++removed;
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
        if (std::string(end) == ".new" && ProcessGone(pid, FirstLineOf(record)))
          unlink(record.c_str());
        continue;
      }
      if (!ProcessGone(pid, FirstLineOf(record))) continue;
      removed += CleanRecord(record, pid);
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

void OwnBeforeCreating(const std::string& host_path) {
  if (host_path.find('\n') != std::string::npos) return;
  const Stamp none;
  g_owned[host_path] = none;
  Append(LineOf(host_path, none));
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
