// One record file per running editor, ".traxel-owned-NAMESPACE-PID" (older editors wrote
// ".traxel-owned-PID"; those are still read). Its first line names the run:
// "@ BOOT-ID PID-NAMESPACE START-TIME TAG", so that a PID seen from another namespace (a
// container, another machine on a shared home) or reused by another process is never taken for
// a run that is gone; TAG is random and is in every name the run makes. Then one line for each:
//   "+ FOLDER"              a private folder of the run's (".traxel-files-TAG"), named before
//                           it is made; each entry is a link to the file of that name beside it
//   "= SIZE NANOSECONDS LINK"  such a file as the run left it once written
//   "-1 -1 PATH"            a save's temporary file or a folder to unpack into
//                           (".traxel-unpack-TAG-N"), named before it is made
//   "SIZE NANOSECONDS PATH" a file made where no links can be (judged by its size and time)
//   "- PATH"                no longer owned
// Changes are gathered and appended in one write per operation; when the lines pile up the
// record is written afresh through a new file and a rename; when the run owns nothing more it
// is deleted.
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
#include <random>
#include <set>
#include <sstream>

#include "platform/shared_locks.h"

namespace leftovers {
namespace {

constexpr char kRecordPrefix[] = ".traxel-owned-";
constexpr char kFolderPrefix[] = ".traxel-files-";
constexpr char kUnpackPrefix[] = ".traxel-unpack-";
// Deeper folders than an archive holds in practice stay (each level holds a descriptor).
constexpr int kDeepestRemoval = 256;

struct Stamp {
  long long size = -1;
  long long nanoseconds = -1;
  bool operator==(const Stamp& other) const {
    return size == other.size && nanoseconds == other.nanoseconds;
  }
};

Stamp StampOf(const struct stat& info) {
  return {static_cast<long long>(info.st_size),
          static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The first line of a small file (a record's owner line, a line of /proc), read in one go.
std::string FirstLineOf(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char text[4096];
  const ssize_t got = read(fd, text, sizeof text);
  close(fd);
  if (got <= 0) return "";
  const std::string line(text, static_cast<std::size_t>(got));
  return line.substr(0, line.find('\n'));
}

// When a process started, in clock ticks since the boot (field 22 of /proc/PID/stat, after the
// command name in brackets, which may hold blanks); "" when there is no such process.
std::string StartTimeIn(const std::string& stat_file) {
  const std::string stat = FirstLineOf(stat_file);
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos) return "";
  std::istringstream fields(stat.substr(end + 1));
  std::string field;
  for (int k = 3; k <= 22 && fields >> field; ++k) {
    if (k == 22) return field;
  }
  return "";
}

std::string StartTimeOf(long pid) { return StartTimeIn("/proc/" + std::to_string(pid) + "/stat"); }

// This process's PID namespace; it never changes (again only in a child a fork made).
const std::string& PidNamespace() {
  static pid_t pid = 0;
  static std::string name_space;
  if (const pid_t now = getpid(); pid != now) {
    pid = now;
    char target[128] = {};
    const ssize_t length = readlink("/proc/self/ns/pid", target, sizeof target - 1);
    name_space = length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?";
  }
  return name_space;
}

// The namespace's number ("pid:[4026531836]" gives "4026531836"), for the record's name.
std::string NamespaceNumber(const std::string& name_space) {
  std::string number;
  for (char c : name_space) {
    if (std::isdigit(static_cast<unsigned char>(c))) number += c;
  }
  return number.empty() ? "0" : number;
}

std::string NewTag() {
  std::random_device random;
  char tag[17];
  std::snprintf(tag, sizeof tag, "%08x%08x", random(), random());
  return tag;
}

// What the run owns, by host path.
enum class Kind { kLinked, kTemporary, kStamped };
struct Owned {
  Kind kind = Kind::kLinked;
  Stamp stamp;
  bool stamped = false;  // a line with its stamp is in the record or on its way there
};

Owned OwnedAs(Kind kind) {
  Owned owned;
  owned.kind = kind;
  return owned;
}

// A private folder of the run's beside the files it makes in one folder.
struct RunFolder {
  std::string path;
  int fd = -1;
  int files = 0;
  int folder = -1;  // the folder the files are made in, as it was when the run's folder was made
  dev_t device = 0;
  ino_t inode = 0;
};

void CloseRunFolder(RunFolder& run) {
  if (run.fd >= 0) close(run.fd);
  if (run.folder >= 0) close(run.folder);
  run.fd = run.folder = -1;
}

std::string g_folder;  // the record's folder; empty until Start: nothing is recorded then
std::string g_tag = NewTag();
std::map<std::string, Owned> g_owned;
std::map<std::string, RunFolder> g_run_folders;  // by the folder the files are made in
std::set<std::string> g_recorded_folders;        // "+" lines in the record
std::set<std::string> g_without_links;           // folders whose file system has no hard links
std::string g_pending;                           // lines not yet written
int g_record = -1;                               // this run's record, open for appending
std::size_t g_lines = 0;                         // lines in it
unsigned g_unpack_folders = 0;                   // folders to unpack into made by this run

// What names this process in its record: the same for the whole life of the process, so it is
// worked out once (again only in a child a fork made).
struct ThisProcess {
  pid_t pid = 0;
  std::string record_name;  // ".traxel-owned-NAMESPACE-PID"
  std::string owner;        // the owner line up to the tag: "@ BOOT-ID PID-NAMESPACE START-TIME "
};

const ThisProcess& Me() {
  static ThisProcess me;
  if (const pid_t pid = getpid(); me.pid != pid) {
    me.pid = pid;
    const std::string name_space = PidNamespace();
    me.record_name = kRecordPrefix + NamespaceNumber(name_space) + "-" + std::to_string(me.pid);
    // Through "self", whose folder the namespace's look-up has opened: quicker than by number.
    me.owner = "@ " + FirstLineOf("/proc/sys/kernel/random/boot_id") + " " + name_space + " " +
               StartTimeIn("/proc/self/stat") + " ";
  }
  return me;
}

std::string RecordPath() { return Join(g_folder, Me().record_name); }

// Which run a record is: this boot of this machine, this PID namespace, this start, this tag.
std::string OwnerLine() { return Me().owner + g_tag + "\n"; }

std::string StampLine(const Stamp& stamp, const std::string& path) {
  return std::to_string(stamp.size) + ' ' + std::to_string(stamp.nanoseconds) + ' ' + path + '\n';
}

std::string LinkOf(const std::string& path) {
  return Join(g_run_folders[ParentOf(path)].path, NameOf(path));
}

// The record's lines for what the run owns now.
std::string CurrentLines() {
  std::string lines;
  for (const std::string& folder : g_recorded_folders) lines += "+ " + folder + "\n";
  for (const auto& [path, owned] : g_owned) {
    if (owned.kind == Kind::kTemporary) lines += StampLine(Stamp{}, path);
    if (owned.kind == Kind::kStamped && owned.stamped) lines += StampLine(owned.stamp, path);
    if (owned.kind == Kind::kLinked && owned.stamped)
      lines += "= " + StampLine(owned.stamp, LinkOf(path));
  }
  return lines;
}

std::size_t LineCount(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

bool WriteAll(int fd, const std::string& text) {
  return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void CloseRecord() {
  if (g_record >= 0) close(g_record);
  g_record = -1;
  g_lines = 0;
}

// The record written afresh with only what the run owns now; it stays open for appending.
bool RewriteRecord() {
  const std::string fresh = RecordPath() + ".new";
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const std::string text = OwnerLine() + CurrentLines();
  if (!WriteAll(fd, text) || rename(fresh.c_str(), RecordPath().c_str()) != 0) {
    close(fd);
    unlink(fresh.c_str());
    return false;
  }
  CloseRecord();
  g_record = fd;
  g_lines = LineCount(text);
  g_pending.clear();
  return true;
}

bool WritePending() {
  if (g_pending.empty()) return true;
  if (g_folder.empty()) return false;
  if (g_record >= 0 && g_lines > 4 * g_owned.size() + 64) return RewriteRecord();
  std::string text = g_pending;
  if (g_record < 0) {
    // Start removed any record of this name (a run of an earlier image of this process).
    g_record = open(RecordPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
    if (g_record < 0) return false;
    text = OwnerLine() + text;
  }
  // One write, so that a run killed meanwhile leaves whole lines (a cut last line names no file
  // exactly and is passed over).
  if (!WriteAll(g_record, text)) return false;
  g_lines += LineCount(text);
  g_pending.clear();
  return true;
}

// The run's folder beside the files it makes in `folder`, named in the record before it is
// made; null when there is no record to name it in or it cannot be made.
RunFolder* RunFolderIn(const std::string& folder, std::string& made) {
  if (g_without_links.count(folder) != 0) return nullptr;
  RunFolder& run = g_run_folders[folder];
  if (run.fd >= 0) return &run;
  run.path = Join(folder, kFolderPrefix + g_tag);
  if (g_recorded_folders.insert(run.path).second) {
    g_pending += "+ " + run.path + "\n";
    if (!WritePending()) {
      g_recorded_folders.erase(run.path);
      return nullptr;
    }
  }
  // The folder held open (without reading it), so that names in it need no walk of its path.
  CloseRunFolder(run);  // what a failed try left open
  run.folder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat info;
  if (run.folder < 0 || fstat(run.folder, &info) != 0) {
    CloseRunFolder(run);
    return nullptr;
  }
  run.device = info.st_dev;
  run.inode = info.st_ino;
  const std::string name = NameOf(run.path);
  if (mkdirat(run.folder, name.c_str(), 0700) == 0) made = run.path;
  else if (errno != EEXIST) return CloseRunFolder(run), nullptr;
  run.fd = openat(run.folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (run.fd < 0) CloseRunFolder(run);
  return run.fd >= 0 ? &run : nullptr;
}

// The folder it removed, or "".
std::string DropRunFolderIfEmpty(const std::string& folder) {
  const auto found = g_run_folders.find(folder);
  if (found == g_run_folders.end() || found->second.files > 0) return "";
  std::string removed;
  RunFolder& run = found->second;
  if (run.fd >= 0 && unlinkat(run.folder, NameOf(run.path).c_str(), AT_REMOVEDIR) == 0)
    removed = run.path;
  CloseRunFolder(run);
  g_run_folders.erase(found);
  return removed;
}

bool NoHardLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK ||
         error == ENOSYS || error == EXDEV;
}

// The file made under its hidden link and then given its name: its descriptor, or -1 with errno
// (EEXIST: the name is taken). Where the file system has no hard links, nothing is made and
// `no_links` is set.
int CreateLinked(RunFolder& run, const std::string& host_path, bool by_folder, bool& no_links) {
  const std::string name = NameOf(host_path);
  const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(run.fd, name.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST) {  // a link a failed release left behind
    unlinkat(run.fd, name.c_str(), 0);
    fd = openat(run.fd, name.c_str(), flags, 0666);
  }
  if (fd < 0) return -1;
  // A link never replaces an entry, nor follows a link standing in the name's place.
  const int folder = by_folder ? run.folder : AT_FDCWD;
  if (linkat(run.fd, name.c_str(), folder, by_folder ? name.c_str() : host_path.c_str(), 0) == 0)
    return fd;
  const int error = errno;
  unlinkat(run.fd, name.c_str(), 0);
  close(fd);
  no_links = NoHardLinks(error);
  errno = error;
  return -1;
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
  std::string name = NameOf(path);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto ends = [&](const std::string& tail) {
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends(".sam") || ends(".$$$") || name.rfind(".traxel-save-", 0) == 0;
}

// A save's temporary file of that run: only that run makes such a name (and never over anything
// already there), so it goes whatever its size and time.
bool SaveTemporaryOf(const std::string& tag, const std::string& path) {
  return NameOf(path).rfind(".traxel-save-" + tag + "-", 0) == 0;
}

// A folder to unpack into of that run: only that run makes such a name (never over anything).
bool UnpackFolderOf(const std::string& tag, const std::string& path) {
  return !tag.empty() && NameOf(path).rfind(kUnpackPrefix + tag + "-", 0) == 0;
}

// Empties and removes the folder `name` in the folder `parent`, through descriptors only: a
// link is removed itself and never followed, so nothing outside the folder is reached. A folder
// the archiver left without write or search permission is given it back first (it is ours).
bool RemoveFolderIn(int parent, const char* name, int depth) {
  struct stat info;
  if (depth > kDeepestRemoval || fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(info.st_mode))
    return false;
  if ((info.st_mode & 0700) != 0700) fchmodat(parent, name, 0700, AT_SYMLINK_NOFOLLOW);
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (!dir) {
    if (fd >= 0) close(fd);
    return false;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string inner = entry->d_name;
    if (inner == "." || inner == "..") continue;
    if (unlinkat(fd, inner.c_str(), 0) != 0 && (errno == EISDIR || errno == EPERM))
      RemoveFolderIn(fd, inner.c_str(), depth + 1);
  }
  closedir(dir);
  return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

// True when nothing is left at the path; a folder only is removed there.
bool RemoveFolderAt(const std::string& path) {
  const int parent = open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return errno == ENOENT;
  struct stat info;
  const std::string name = NameOf(path);
  const bool gone = fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0
                        ? errno == ENOENT
                        : RemoveFolderIn(parent, name.c_str(), 0);
  close(parent);
  return gone;
}

// A module the run held by its link (an archive's member put beside the archive).
bool ModuleName(const std::string& path) {
  std::string name = NameOf(path);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".mod") == 0;
}

bool LstatRegular(const std::string& path, struct stat& info) {
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A run's private folder: each entry is a link to the file of its name beside the folder, which
// goes while it is still that very file (and, once written, as the run left it).
int CleanRunFolder(const std::string& folder, const std::string& tag,
                   const std::map<std::string, Stamp>& written) {
  if (tag.empty() || NameOf(folder) != kFolderPrefix + tag) return 0;  // not one the run made
  // Never through a link in the folder's place: its entries are unlinked.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (!dir) {
    if (fd >= 0) close(fd);
    return 0;
  }
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string link = Join(folder, name);
    const std::string file = Join(ParentOf(folder), name);
    struct stat at_link, at_file;
    const auto stamp = written.find(link);
    const bool as_left =
        fstatat(fd, name.c_str(), &at_link, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(at_link.st_mode) && LstatRegular(file, at_file) &&
        (NameTheEditorMakes(file) || ModuleName(file)) &&
        at_link.st_dev == at_file.st_dev && at_link.st_ino == at_file.st_ino &&
        (stamp == written.end() || stamp->second == StampOf(at_file));
    if (as_left) {
      const sharedlock::FileAlone alone(file);  // one that another editor took up stays
      if (alone.held() && unlink(file.c_str()) == 0) ++removed;
    }
    unlinkat(fd, name.c_str(), 0);
  }
  closedir(dir);
  rmdir(folder.c_str());
  return removed;
}

int CleanRecord(const std::string& record, long pid) {
  std::ifstream in(record);
  std::string line, tag;
  std::getline(in, line);
  if (line.compare(0, 2, "@ ") == 0) {
    std::istringstream owner(line);
    std::string field;
    for (int k = 0; k < 5 && owner >> field; ++k) {
      if (k == 4) tag = field;
    }
  } else {
    in.seekg(0);
  }
  std::map<std::string, Stamp> owned, written;
  std::set<std::string> folders;
  while (std::getline(in, line)) {
    if (line.compare(0, 2, "- ") == 0) {
      owned.erase(line.substr(2));
      continue;
    }
    if (line.compare(0, 2, "+ ") == 0) {
      folders.insert(line.substr(2));
      continue;
    }
    const bool link = line.compare(0, 2, "= ") == 0;
    std::istringstream fields(link ? line.substr(2) : line);
    Stamp stamp;
    std::string path;
    if (!(fields >> stamp.size >> stamp.nanoseconds)) continue;
    fields.get();
    std::getline(fields, path);
    if (path.empty() || path[0] != '/') continue;
    (link ? written : owned)[path] = stamp;
  }
  int removed = 0;
  for (const std::string& folder : folders) removed += CleanRunFolder(folder, tag, written);
  const std::string save_tag = tag.empty() ? std::to_string(pid) : tag;
  for (const auto& [path, stamp] : owned) {
    struct stat info;
    if (UnpackFolderOf(tag, path)) {  // whatever the archiver had written into it
      if (lstat(path.c_str(), &info) == 0 && RemoveFolderAt(path)) ++removed;
      continue;
    }
    const bool as_left = LstatRegular(path, info) &&
                         (StampOf(info) == stamp || SaveTemporaryOf(save_tag, path));
    if (!NameTheEditorMakes(path) || !as_left) continue;
    const sharedlock::FileAlone alone(path);  // one that another editor took up stays
    if (alone.held() && unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

void Forget() {
  CloseRecord();
  for (auto& [folder, run] : g_run_folders) CloseRunFolder(run);
  g_run_folders.clear();
  g_without_links.clear();
  g_owned.clear();
  g_recorded_folders.clear();
  g_pending.clear();
}

// A record's name: ".traxel-owned-PID" or ".traxel-owned-NAMESPACE-PID", perhaps with ".new"
// (a rewrite cut short). False for any other name.
bool ParseRecordName(const std::string& name, std::string& name_space, long& pid, bool& fresh) {
  if (name.compare(0, sizeof kRecordPrefix - 1, kRecordPrefix) != 0) return false;
  std::string rest = name.substr(sizeof kRecordPrefix - 1);
  fresh = rest.size() > 4 && rest.compare(rest.size() - 4, 4, ".new") == 0;
  if (fresh) rest.resize(rest.size() - 4);
  const std::size_t dash = rest.find('-');
  name_space = dash == std::string::npos ? "" : rest.substr(0, dash);
  const std::string number = dash == std::string::npos ? rest : rest.substr(dash + 1);
  auto digits = [](const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(number) || (dash != std::string::npos && !digits(name_space))) return false;
  pid = std::strtol(number.c_str(), nullptr, 10);
  return true;
}

}  // namespace

int Start(const std::string& record_folder_host) {
  Forget();
  g_folder.clear();
  int removed = 0;
  if (DIR* dir = opendir(record_folder_host.c_str())) {
    const std::string own_space = NamespaceNumber(PidNamespace());
    while (dirent* entry = readdir(dir)) {
      std::string name_space;
      long pid = 0;
      bool fresh = false;
      if (!ParseRecordName(entry->d_name, name_space, pid, fresh)) continue;
      if (!name_space.empty() && name_space != own_space) continue;  // its PIDs are not ours
      const std::string record = Join(record_folder_host, entry->d_name);
      if (!ProcessGone(pid, FirstLineOf(record))) continue;
      if (!fresh) removed += CleanRecord(record, pid);
      unlink(record.c_str());
    }
    closedir(dir);
  }
  g_folder = record_folder_host;
  g_tag = NewTag();
  g_unpack_folders = 0;
  return removed;
}

const std::string& RunTag() { return g_tag; }

bool IsPrivateFolderName(const std::string& name) {
  return name.compare(0, sizeof kFolderPrefix - 1, kFolderPrefix) == 0;
}

int CreateOwned(const std::string& host_path, std::string& made_folder, uint64_t folder_device,
                uint64_t folder_inode) {
  made_folder.clear();
  const std::string folder = ParentOf(host_path);
  if (!g_folder.empty() && host_path.find('\n') == std::string::npos) {
    if (RunFolder* run = RunFolderIn(folder, made_folder)) {
      bool no_links = false;
      const bool by_folder = run->device == folder_device && run->inode == folder_inode;
      const int fd = CreateLinked(*run, host_path, by_folder, no_links);
      if (fd >= 0) {
        const auto known = g_owned.find(host_path);  // a file of that name deleted from outside
        if (known == g_owned.end() || known->second.kind != Kind::kLinked) ++run->files;
        g_owned[host_path] = OwnedAs(Kind::kLinked);
        return fd;
      }
      const int error = errno;
      if (DropRunFolderIfEmpty(folder) == made_folder) made_folder.clear();  // made and gone
      errno = error;
      if (!no_links) return -1;
      g_without_links.insert(folder);
    }
  }
  // Where the file system has no hard links, the file is made as it is and judged by its stamp
  // once written.
  const int fd = open(host_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0 && !g_folder.empty()) g_owned[host_path] = OwnedAs(Kind::kStamped);
  return fd;
}

bool Adopt(const std::string& host_path, std::string& made_folder) {
  made_folder.clear();
  if (g_folder.empty() || host_path.find('\n') != std::string::npos || g_owned.count(host_path) != 0)
    return false;
  const std::string folder = ParentOf(host_path);
  RunFolder* run = RunFolderIn(folder, made_folder);
  if (run == nullptr) return false;
  const std::string name = NameOf(host_path);
  unlinkat(run->fd, name.c_str(), 0);  // a link a failed release left behind
  struct stat info;
  // The link is to the entry itself, never through a link in its place.
  const bool held = linkat(AT_FDCWD, host_path.c_str(), run->fd, name.c_str(), 0) == 0 &&
                    fstatat(run->fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(info.st_mode);
  if (!held) {
    unlinkat(run->fd, name.c_str(), 0);
    if (DropRunFolderIfEmpty(folder) == made_folder) made_folder.clear();
    return false;
  }
  ++run->files;
  Owned owned = OwnedAs(Kind::kLinked);
  owned.stamp = StampOf(info);
  owned.stamped = true;
  g_owned[host_path] = owned;
  g_pending += "= " + StampLine(owned.stamp, LinkOf(host_path));
  return true;
}

int FolderDescriptor(const std::string& host_folder, uint64_t device, uint64_t inode) {
  const auto found = g_run_folders.find(host_folder);
  if (found == g_run_folders.end() || found->second.folder < 0) return -1;
  const RunFolder& run = found->second;
  return run.device == device && run.inode == inode ? run.folder : -1;
}

void OwnBeforeCreating(const std::string& host_path) {
  if (g_folder.empty() || host_path.find('\n') != std::string::npos) return;
  g_owned[host_path] = OwnedAs(Kind::kTemporary);
  g_pending += StampLine(Stamp{}, host_path);
  WritePending();
}

void Written(const std::string& host_path, const struct stat& info) {
  const auto found = g_owned.find(host_path);
  if (found == g_owned.end() || found->second.kind == Kind::kTemporary) return;
  Owned& owned = found->second;
  const Stamp stamp = StampOf(info);
  if (owned.stamped && owned.stamp == stamp) return;
  owned.stamp = stamp;
  owned.stamped = true;
  g_pending += owned.kind == Kind::kLinked ? "= " + StampLine(stamp, LinkOf(host_path))
                                            : StampLine(stamp, host_path);
}

std::string MakeOwnedFolder(const std::string& host_folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path =
        Join(host_folder, kUnpackPrefix + g_tag + "-" + std::to_string(++g_unpack_folders));
    OwnBeforeCreating(path);  // a kill from here on leaves nothing behind
    if (mkdir(path.c_str(), 0700) == 0) return path;
    const int error = errno;
    // Not made: the next start must not take what stands there for the run's.
    const bool recorded = g_owned.count(path) != 0;
    Release(path);
    if (recorded && !g_owned.empty()) {
      g_pending += "- " + path + "\n";
      WritePending();
    }
    errno = error;
    if (error != EEXIST) return "";
  }
  return "";
}

bool RemoveOwnedFolder(const std::string& host_path) {
  if (!RemoveFolderAt(host_path)) return false;
  Release(host_path);
  return true;
}

bool Owns(const std::string& host_path) { return g_owned.count(host_path) != 0; }

std::string Release(const std::string& host_path) {
  const auto found = g_owned.find(host_path);
  if (found == g_owned.end()) return "";
  std::string removed;
  if (found->second.kind == Kind::kLinked) {
    RunFolder& run = g_run_folders[ParentOf(host_path)];
    unlinkat(run.fd, NameOf(host_path).c_str(), 0);
    --run.files;
    removed = DropRunFolderIfEmpty(ParentOf(host_path));
  } else if (found->second.kind == Kind::kStamped && found->second.stamped) {
    g_pending += "- " + host_path + "\n";
  }
  // A save's temporary file needs no line: its name is never made again.
  g_owned.erase(found);
  if (g_owned.empty() && !g_folder.empty()) {
    CloseRecord();
    unlink(RecordPath().c_str());
    g_recorded_folders.clear();
    g_pending.clear();
  }
  return removed;
}

void Flush() { WritePending(); }

}  // namespace leftovers
