// The emulated DOS file system on top of the host's: parses DOS paths, looks each component up
// through the 8.3 forms of the host directory, and keeps a drive map and a current directory
// per drive of its own (the process's working directory is never changed). Callers above see
// result codes only; what a code means to the user is theirs to say.
#include "platform/dos_fs.h"

#include "platform/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <unordered_map>

namespace dos {
namespace {

constexpr int64_t kMaxReported = INT32_MAX;  // 2 GiB - 1: what a 32-bit signed field can hold
constexpr int kFirstHandle = 5;             // 0..4 are the standard devices under DOS
constexpr int kMaxOpenFiles = 64;
constexpr std::size_t kLongestFolder = 64;   // as DOS keeps a current directory
constexpr std::size_t kLongestPath = 79;

struct Drive {
  bool mounted = false;
  std::string host_root;                   // absolute, no trailing slash except for "/"
  std::vector<std::string> current;        // host names of the current directory below the root
};

Drive g_drives[26];
int g_current_drive = 2;  // C:
struct OpenSlot {
  int fd = -1;
  std::string owned_host_path;  // set for a file this run created new
  std::string replaces;         // for a replacement: the host file it is to take the place of
  std::string host_path;        // the host file the handle was opened on
};
std::vector<OpenSlot> g_open(kMaxOpenFiles);  // by handle - kFirstHandle

// --- characters and names ---

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperText(std::string text) {
  for (char& c : text) c = Upper(c);
  return text;
}

std::string LowerText(std::string text) {
  for (char& c : text) c = Lower(c);
  return text;
}

bool IsShortNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  static const std::string kAllowed = "!#$%&'()-@^_`{}~";
  return kAllowed.find(c) != std::string::npos;
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// Keeps the characters an alias may hold: blanks and dots go, each character DOS does not allow
// (a whole UTF-8 sequence counting as one) becomes "_".
std::string AliasPart(const std::string& text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '.') continue;
    if (c >= 0x80) {
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
      out += '_';
    } else {
      out += IsShortNameChar(static_cast<char>(c)) ? Upper(static_cast<char>(c)) : '_';
    }
  }
  return out;
}

void AliasBaseAndExtension(const std::string& host_name, std::string& base, std::string& ext) {
  std::string name = host_name.substr(std::min(host_name.find_first_not_of('.'), host_name.size()));
  const std::size_t dot = name.rfind('.');
  base = AliasPart(name.substr(0, dot), 6);
  ext = dot == std::string::npos ? "" : AliasPart(name.substr(dot + 1), 3);
  if (base.empty()) base = "_";
}

// --- host paths ---

std::string JoinHost(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string HostOf(const Drive& drive, const std::vector<std::string>& parts) {
  std::string path = drive.host_root;
  for (const std::string& part : parts) path = JoinHost(path, part);
  return path;
}

// Makes a host path absolute (against the process's working directory) and removes ".", ".."
// and doubled slashes by their text alone.
std::string NormalHostPath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return "";
    full = std::string(buffer) + "/" + full;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= full.size()) {
    std::size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

// A folder the user cannot list; for root (who may list anything) one without any read bit, so
// that such a folder behaves alike for every user, as read-only files do.
bool IsHostUnlistable(const std::string& host_dir) {
  struct stat info;
  return stat(host_dir.c_str(), &info) == 0 && (info.st_mode & 0444) == 0;
}

bool ListHostDirectory(const std::string& host_dir, std::vector<std::string>& names) {
  if (IsHostUnlistable(host_dir)) return false;
  DIR* dir = opendir(host_dir.c_str());
  if (!dir) return false;
  names.clear();
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsDotEntry(name)) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return true;
}

// --- the directory cache ---
// A folder's entries in name order with their 8.3 forms, computed once and kept until the
// editor itself changes the folder or the folder's modification time (or identity) changes.
// A listing taken within a moment of the folder's last change is not trusted to stay true,
// since a change in the same clock tick would not move the time: it is taken again next time.
struct Listing {
  std::vector<std::string> names;
  std::vector<std::string> shorts;
  // Lookups by 8.3 form, and by the name in capitals (the first in name order), to host names.
  std::unordered_map<std::string, std::string> by_short, by_capitals;
  timespec modified{};
  dev_t device = 0;
  ino_t inode = 0;
  bool trusted = false;
  bool stale = false;  // the editor lost track of its own change: list again, and trust that
  unsigned looked_at = 0;  // the operation in which the folder was last checked
};

// While an operation is under way, each folder is checked against the disk once.
int g_operation_depth = 0;
unsigned g_operation = 0;

std::map<std::string, Listing> g_listings;  // by host folder

// Works out the 8.3 forms and the lookups from the names.
void Index(Listing& listing) {
  listing.shorts = ShortNames(listing.names);
  listing.by_short.clear();
  listing.by_capitals.clear();
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    listing.by_short.emplace(listing.shorts[i], listing.names[i]);
    listing.by_capitals.emplace(UpperText(listing.names[i]), listing.names[i]);
  }
}

constexpr int64_t kSettledNanoseconds = 100000000;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Settled(const timespec& modified) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t age = (static_cast<int64_t>(now.tv_sec) - modified.tv_sec) * 1000000000 +
                      (now.tv_nsec - modified.tv_nsec);
  return age > kSettledNanoseconds;
}

// The folder's listing, from the cache while it holds; null when the folder cannot be listed.
Listing* CheckedListing(const std::string& host_dir) {
  struct stat info;
  if (stat(host_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & 0444) == 0) {
    g_listings.erase(host_dir);
    return nullptr;
  }
  const auto cached = g_listings.find(host_dir);
  if (cached != g_listings.end() && cached->second.trusted && !cached->second.stale &&
      SameTime(cached->second.modified, info.st_mtim) && cached->second.device == info.st_dev &&
      cached->second.inode == info.st_ino)
    return &cached->second;
  const bool own_change = cached != g_listings.end() && cached->second.stale;
  Listing fresh;
  if (!ListHostDirectory(host_dir, fresh.names)) return nullptr;
  Index(fresh);
  fresh.modified = info.st_mtim;
  fresh.device = info.st_dev;
  fresh.inode = info.st_ino;
  fresh.trusted = own_change || Settled(info.st_mtim);
  Listing& kept = g_listings[host_dir];
  kept = std::move(fresh);
  return &kept;
}

// The same, checked against the disk once per operation.
const Listing* FolderListing(const std::string& host_dir) {
  if (g_operation_depth > 0) {
    const auto checked = g_listings.find(host_dir);
    if (checked != g_listings.end() && checked->second.looked_at == g_operation &&
        !checked->second.stale)
      return &checked->second;
  }
  Listing* listing = CheckedListing(host_dir);
  if (listing != nullptr && g_operation_depth > 0) listing->looked_at = g_operation;
  return listing;
}

std::string ParentOf(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : host_path.substr(0, slash);
}

// After the editor's own change the kept listing is put in step by hand rather than listed
// again (a full samples folder would be read once per sample file): the folder's time is taken
// as the change left it. False when the folder cannot be looked at; it is then listed again.
bool KeepInStep(Listing& listing, const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return listing.stale = true, false;
  listing.modified = info.st_mtim;
  listing.trusted = true;
  return true;
}

Listing* KeptListing(const std::string& host_path) {
  const auto cached = g_listings.find(ParentOf(host_path));
  return cached == g_listings.end() || cached->second.stale ? nullptr : &cached->second;
}

// Before the editor changes a folder: its kept listing is put in step after the change only when
// the folder is still as the listing saw it. Otherwise another program changed it meanwhile,
// and taking the folder's new time as the editor's own would hide that change: list it again.
void BeforeOwnChange(const std::string& host_path) {
  Listing* listing = KeptListing(host_path);
  struct stat info;
  if (listing != nullptr &&
      (stat(ParentOf(host_path).c_str(), &info) != 0 || !SameTime(info.st_mtim, listing->modified)))
    listing->stale = true;
}

std::string NameOf(const std::string& host_path) {
  return host_path.substr(host_path.rfind('/') + 1);
}

bool SameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

// The editor added an entry. A plain 8.3 name that no entry shows yet changes no other form;
// any other name may move aliases, which are worked out again from the kept names.
void NoteAdded(const std::string& host_path) {
  Listing* listing = KeptListing(host_path);
  if (listing == nullptr) return;
  const std::string name = NameOf(host_path);
  const auto at = std::lower_bound(listing->names.begin(), listing->names.end(), name);
  if (at != listing->names.end() && *at == name) return;
  const auto index = at - listing->names.begin();
  listing->names.insert(at, name);
  const std::string short_name = UpperText(name);
  if (IsValidShortName(name) && listing->by_short.count(short_name) == 0) {
    // No name of the same letters is there either: it would be 8.3 too, and show this form.
    listing->shorts.insert(listing->shorts.begin() + index, short_name);
    listing->by_short.emplace(short_name, name);
    listing->by_capitals.emplace(short_name, name);
  } else {
    Index(*listing);
  }
  KeepInStep(*listing, ParentOf(host_path));
}

// The editor removed an entry. A plain 8.3 entry without "~" that no other name shares in any
// case held no alias back, so the others keep their forms; otherwise they are worked out again.
void NoteRemoved(const std::string& host_path) {
  Listing* listing = KeptListing(host_path);
  if (listing == nullptr) return;
  const std::string name = NameOf(host_path);
  const auto at = std::lower_bound(listing->names.begin(), listing->names.end(), name);
  if (at == listing->names.end() || *at != name) {
    listing->stale = true;  // not as the editor knew it: list it again
    return;
  }
  const auto index = at - listing->names.begin();
  const std::string short_name = listing->shorts[index];
  listing->names.erase(at);
  listing->shorts.erase(listing->shorts.begin() + index);
  const bool held_nothing_back =
      short_name == UpperText(name) && short_name.find('~') == std::string::npos &&
      std::none_of(listing->names.begin(), listing->names.end(),
                   [&](const std::string& other) { return SameLetters(other, name); });
  if (held_nothing_back) {
    listing->by_short.erase(short_name);
    listing->by_capitals.erase(short_name);
  } else {
    Index(*listing);
  }
  KeepInStep(*listing, ParentOf(host_path));
}

bool IsHostDirectory(const std::string& host_path) {
  struct stat info;
  return stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Read-only as DOS would see it: not writable by the user, and for root (who may write
// anything) no write bit at all.
bool IsHostReadOnly(const std::string& host_path, const struct stat& info) {
  return access(host_path.c_str(), W_OK) != 0 || (info.st_mode & 0222) == 0;
}

int ErrnoResult(int fallback) {
  switch (errno) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: case EEXIST: case ENOTEMPTY:
      return kAccessDenied;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case ENOSPC: case EDQUOT: return kDiskFull;
    case EXDEV: return kNotSameDevice;
    default: return fallback;
  }
}

// --- DOS paths ---

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Splits "X:\A\B" into its drive (or the current one), whether it starts at the root, and its
// components, upper-cased. Fails on a drive letter that is not a letter.
bool SplitDosPath(const std::string& dos_path, int& drive, bool& absolute,
                  std::vector<std::string>& parts) {
  std::string path = UpperText(dos_path);
  drive = g_current_drive;
  if (path.size() >= 2 && path[1] == ':') {
    if (path[0] < 'A' || path[0] > 'Z') return false;
    drive = path[0] - 'A';
    path.erase(0, 2);
  }
  absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  parts.clear();
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

// Finds the host entry a DOS component names: by its 8.3 form first, then by the host name
// itself in any case (the first in sorted order when several differ only in case).
bool LookUp(const Listing* listing, const std::string& component, std::string& host_name) {
  if (listing == nullptr) return false;
  for (const auto* lookup : {&listing->by_short, &listing->by_capitals}) {
    const auto found = lookup->find(component);
    if (found != lookup->end()) return host_name = found->second, true;
  }
  return false;
}

// The host name a new file gets: the DOS name cut to 8.3 as DOS cuts it, in lower case.
bool NewHostName(const std::string& component, std::string& host_name) {
  const std::size_t dot = component.find('.');
  std::string base = component.substr(0, std::min<std::size_t>(dot, 8));
  std::string ext = dot == std::string::npos ? "" : component.substr(dot + 1);
  if (ext.find('.') != std::string::npos) return false;
  ext = ext.substr(0, 3);
  const std::string name = ext.empty() ? base : base + "." + ext;
  if (!IsValidShortName(name)) return false;
  host_name = LowerText(name);
  return true;
}

enum class Last { kMustExist, kMayBeNew };

struct Resolved {
  int drive = 0;
  std::vector<std::string> parts;  // host names below the drive's root, the last one included
  std::string host_path;
  bool exists = false;
};

// The one pipeline every path goes through: drive, start directory, then each component looked
// up in its host directory. ".." above the root, device names and wildcards fail as missing.
int Resolve(const std::string& dos_path, Last last, Resolved& out) {
  bool absolute = false;
  std::vector<std::string> components;
  if (!SplitDosPath(dos_path, out.drive, absolute, components)) return kInvalidDrive;
  const Drive& drive = g_drives[out.drive];
  if (!drive.mounted) return kInvalidDrive;
  out.parts = absolute ? std::vector<std::string>{} : drive.current;
  out.exists = true;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool final_part = i + 1 == components.size();
    const int missing = final_part ? kFileNotFound : kPathNotFound;
    const std::string& component = components[i];
    if (component == ".") continue;
    if (component == "..") {
      if (out.parts.empty()) return kPathNotFound;
      out.parts.pop_back();
      continue;
    }
    if (HasWildcard(component) || IsDeviceName(component)) return missing;
    const std::string host_dir = HostOf(drive, out.parts);
    const Listing* listing = FolderListing(host_dir);
    if (listing == nullptr && !final_part) return kPathNotFound;
    std::string host_name;
    if (LookUp(listing, component, host_name)) {
      out.parts.push_back(host_name);
      continue;
    }
    if (!final_part || last == Last::kMustExist) return missing;
    if (listing == nullptr && !IsHostDirectory(host_dir)) return kPathNotFound;
    if (!NewHostName(component, host_name)) return kAccessDenied;
    // A name cut to 8.3 may now name an existing entry.
    std::string existing;
    out.exists = LookUp(listing, UpperText(host_name), existing);
    out.parts.push_back(out.exists ? existing : host_name);
  }
  out.host_path = HostOf(drive, out.parts);
  if (out.exists && components.empty()) out.exists = IsHostDirectory(out.host_path);
  return kOk;
}

// The 8.3 form of each host component, looked up in its parent.
std::string DosFormOf(int drive_number, const std::vector<std::string>& parts) {
  const Drive& drive = g_drives[drive_number];
  std::string text = std::string(1, static_cast<char>('A' + drive_number)) + ":\\";
  std::string host_dir = drive.host_root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string short_name;
    if (const Listing* listing = FolderListing(host_dir)) {
      const auto at = std::lower_bound(listing->names.begin(), listing->names.end(), parts[i]);
      if (at != listing->names.end() && *at == parts[i])
        short_name = listing->shorts[at - listing->names.begin()];
    }
    if (short_name.empty()) short_name = ShortNames({parts[i]})[0];
    text += (i ? "\\" : "") + short_name;
    host_dir = JoinHost(host_dir, parts[i]);
  }
  return text;
}

// --- open files ---

int* Slot(FileHandle handle) {
  const int index = handle - kFirstHandle;
  if (index < 0 || index >= kMaxOpenFiles || g_open[index].fd < 0) return nullptr;
  return &g_open[index].fd;
}

int TakeHandle(int fd, FileHandle& handle, const std::string& owned_host_path = "",
               const std::string& host_path = "") {
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    if (g_open[i].fd >= 0) continue;
    g_open[i] = {fd, owned_host_path, "", host_path.empty() ? owned_host_path : host_path};
    handle = kFirstHandle + i;
    return kOk;
  }
  close(fd);
  if (!owned_host_path.empty()) {
    BeforeOwnChange(owned_host_path);
    unlink(owned_host_path.c_str());
    NoteRemoved(owned_host_path);
  }
  return kTooManyOpenFiles;
}

// --- directory search ---

uint32_t PackedTime(time_t seconds) {
  struct tm local;
  if (!localtime_r(&seconds, &local)) return PackDosDateTime(1980, 1, 1, 0, 0, 0);
  return PackDosDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec);
}

bool MakeRecord(const std::string& host_path, const std::string& host_name,
                const std::string& short_name, SearchRecord& record) {
  struct stat info;
  if (stat(host_path.c_str(), &info) != 0) return false;  // a dangling link is not listed
  record.name = short_name;
  record.time = PackedTime(info.st_mtime);
  record.size = 0;
  record.attribute = 0;
  if (S_ISDIR(info.st_mode)) {
    record.attribute |= kDirectory;
  } else if (S_ISREG(info.st_mode)) {
    record.attribute |= kArchive;
    record.size = static_cast<int32_t>(std::min<int64_t>(info.st_size, kMaxReported));
    if (IsHostReadOnly(host_path, info)) record.attribute |= kReadOnly;
  } else {
    record.attribute |= kSystem;  // devices, pipes and sockets are nothing to open
  }
  if (host_name[0] == '.' && !IsDotEntry(host_name)) record.attribute |= kHidden;
  return true;
}

// Plain, read-only and archive entries always match; hidden, system and directory entries
// only when the mask asks for them.
bool AttributesMatch(uint8_t attribute, uint8_t mask) {
  if (mask == kVolumeId) return false;
  return (attribute & (kHidden | kSystem | kDirectory) & ~mask) == 0;
}

// The blank-padded 11-character form DOS compares names in.
std::string PaddedName(const std::string& name, bool pattern) {
  std::string padded(11, ' ');
  if (IsDotEntry(name)) return padded.replace(0, name.size(), name);
  const std::size_t dot = name.find('.');
  const std::string fields[2] = {name.substr(0, dot),
                                 dot == std::string::npos ? "" : name.substr(dot + 1)};
  const std::size_t starts[2] = {0, 8};
  const std::size_t widths[2] = {8, 3};
  for (int f = 0; f < 2; ++f) {
    for (std::size_t i = 0; i < fields[f].size() && i < widths[f]; ++i) {
      if (pattern && fields[f][i] == '*') {
        std::fill(padded.begin() + starts[f] + i, padded.begin() + starts[f] + widths[f], '?');
        break;
      }
      padded[starts[f] + i] = Upper(fields[f][i]);
    }
  }
  return padded;
}

}  // namespace

// --- operations ---

Operation::Operation() {
  if (g_operation_depth++ == 0) ++g_operation;
}

Operation::~Operation() { --g_operation_depth; }

// --- names ---

bool IsDeviceName(const std::string& name) {
  const std::string base = UpperText(name.substr(0, name.find('.')));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* device : kDevices)
    if (base == device) return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}


bool IsValidShortName(const std::string& host_name) {
  if (host_name.empty() || IsDotEntry(host_name) || IsDeviceName(host_name)) return false;
  const std::size_t dot = host_name.find('.');
  const std::size_t base_length = std::min(dot, host_name.size());
  if (base_length == 0 || base_length > 8) return false;
  if (dot != std::string::npos) {
    const std::size_t ext_length = host_name.size() - dot - 1;
    if (ext_length == 0 || ext_length > 3) return false;
    if (host_name.find('.', dot + 1) != std::string::npos) return false;
  }
  for (char c : host_name)
    if (c != '.' && !IsShortNameChar(c)) return false;
  return true;
}

std::vector<std::string> ShortNames(const std::vector<std::string>& host_names) {
  std::vector<std::size_t> order(host_names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return host_names[a] < host_names[b]; });
  std::vector<std::string> shorts(host_names.size());
  std::set<std::string> taken;
  // Names that are 8.3 already keep their form (first in sorted order wins a case collision),
  // so an alias never takes a name a plain entry shows.
  for (std::size_t i : order) {
    const std::string& name = host_names[i];
    if (IsDotEntry(name)) {
      shorts[i] = name;
    } else if (IsValidShortName(name) && taken.insert(UpperText(name)).second) {
      shorts[i] = UpperText(name);
    }
  }
  std::map<std::string, int> next_number;  // per alias stem, so many collisions stay cheap
  for (std::size_t i : order) {
    if (!shorts[i].empty()) continue;
    std::string base, ext;
    AliasBaseAndExtension(host_names[i], base, ext);
    int& number = next_number[base + "." + ext];
    for (int n = ++number;; n = ++number) {
      const std::string tail = "~" + std::to_string(n);
      std::string alias = base.substr(0, 8 - std::min<std::size_t>(8, tail.size())) + tail;
      if (!ext.empty()) alias += "." + ext;
      if (taken.insert(alias).second) {
        shorts[i] = alias;
        break;
      }
    }
  }
  return shorts;
}

bool MatchesPattern(const std::string& pattern, const std::string& short_name) {
  const std::string want = PaddedName(pattern, true);
  const std::string have = PaddedName(short_name, false);
  for (std::size_t i = 0; i < want.size(); ++i)
    if (want[i] != '?' && want[i] != have[i]) return false;
  return true;
}

uint32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return (1u << 5 | 1u) << 16;  // the earliest date DOS can hold
  if (year > 2107) year = 2107;
  const uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
  const uint32_t time = static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
  return date << 16 | time;
}

// --- drives ---

std::vector<DriveMapping> ParseDriveMap(const std::string& text, std::string& error) {
  std::vector<DriveMapping> mappings;
  error.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    const char letter = Upper(item[0]);
    if (item.size() < 2 || item[1] != '=' || letter < 'A' || letter > 'Z') {
      if (error.empty()) error = "TRAXEL_DRIVES: \"" + item + "\" is not LETTER=DIRECTORY";
      continue;
    }
    mappings.push_back({letter, item.substr(2)});
  }
  return mappings;
}

bool MountDrive(char letter, const std::string& host_directory) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z' || host_directory.empty()) return false;
  const std::string root = NormalHostPath(host_directory);
  if (root.empty() || !IsHostDirectory(root)) return false;
  Drive& drive = g_drives[letter - 'A'];
  drive.mounted = true;
  drive.host_root = root;
  drive.current.clear();
  return true;
}

void UnmountDrive(char letter) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return;
  g_drives[letter - 'A'] = Drive{};
  if (g_current_drive == letter - 'A') g_current_drive = 2;
}

void InitDrives(const std::string& program_directory_host) {
  for (Drive& drive : g_drives) drive = Drive{};
  g_current_drive = 2;
  MountDrive('C', "/");
  if (!program_directory_host.empty() && !MountDrive('Z', program_directory_host))
    std::fprintf(stderr, "traxel: the program directory %s cannot be used as Z:\n",
                 program_directory_host.c_str());
  if (const char* map = std::getenv("TRAXEL_DRIVES")) {
    std::string error;
    for (const DriveMapping& mapping : ParseDriveMap(map, error)) {
      if (mapping.host_directory.empty()) {
        UnmountDrive(mapping.letter);
      } else if (!MountDrive(mapping.letter, mapping.host_directory)) {
        std::fprintf(stderr, "traxel: TRAXEL_DRIVES: %s is not a directory\n",
                     mapping.host_directory.c_str());
      }
    }
    if (!error.empty()) std::fprintf(stderr, "traxel: %s\n", error.c_str());
  }
  StartIn(NormalHostPath("."));
}

// A drive whose root is the host folder: one that already is, else the next free letter from
// D: (Z: is the program directory's). -1 when none is left.
int DriveForFolder(const std::string& host_folder) {
  const std::string root = NormalHostPath(host_folder);
  for (int d = 3; d < 26; ++d)
    if (g_drives[d].mounted && g_drives[d].host_root == root) return d;
  for (char letter = 'D'; letter < 'Z'; ++letter) {
    if (g_drives[letter - 'A'].mounted) continue;
    return MountDrive(letter, root) ? letter - 'A' : -1;
  }
  return -1;
}

std::string ShortDosFolder(const std::string& dos_folder) {
  if (dos_folder.size() <= kLongestFolder) return dos_folder;
  Resolved place;
  if (Resolve(dos_folder, Last::kMustExist, place) != kOk || !IsHostDirectory(place.host_path))
    return dos_folder;
  const std::string form = DosFormOf(place.drive, place.parts);
  if (form.size() <= kLongestFolder) return form;
  const int drive = DriveForFolder(place.host_path);
  return drive < 0 ? "" : DosFormOf(drive, {});
}

std::string ShortDosPath(const std::string& dos_path) {
  const std::size_t cut = dos_path.find_last_of("\\:");
  if (cut == std::string::npos) return dos_path;
  std::string folder = dos_path.substr(0, cut + 1);
  if (folder.size() <= kLongestFolder + 1 && dos_path.size() <= kLongestPath) return dos_path;
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();  // keep "C:\" whole
  const std::string short_folder = ShortDosFolder(folder);
  if (short_folder.empty()) return "";
  if (short_folder == folder) return dos_path;
  const std::string name = dos_path.substr(cut + 1);
  return short_folder + (short_folder.back() == '\\' ? "" : "\\") + name;
}

bool StartIn(const std::string& host_directory) {
  std::string dos_path;
  if (!host_directory.empty() && DosPathOfHost(host_directory, dos_path) &&
      dos_path.size() <= kLongestFolder && ChangeDirectory(dos_path) == kOk) {
    return SetCurrentDrive(dos_path[0] - 'A') == kOk;
  }
  // Too long, or not reachable from a drive (a folder on the way that cannot be listed).
  const int drive = DriveForFolder(host_directory);
  return drive >= 0 && SetCurrentDrive(drive) == kOk;
}

int CurrentDrive() { return g_current_drive; }

int SetCurrentDrive(int drive) {
  if (drive < 0 || drive >= 26 || !g_drives[drive].mounted) return kInvalidDrive;
  g_current_drive = drive;
  return kOk;
}

int GetCurrentDirectory(int drive, std::string& dos_path) {
  if (drive == -1) drive = g_current_drive;
  if (drive < 0 || drive >= 26 || !g_drives[drive].mounted) return kInvalidDrive;
  dos_path = DosFormOf(drive, g_drives[drive].current);
  return kOk;
}

int ChangeDirectory(const std::string& dos_path) {
  if (dos_path.empty()) return kPathNotFound;
  Resolved place;
  const int result = Resolve(dos_path, Last::kMustExist, place);
  if (result == kInvalidDrive) return result;
  if (result != kOk || !IsHostDirectory(place.host_path)) return kPathNotFound;
  g_drives[place.drive].current = place.parts;
  return kOk;
}

int32_t FreeSpaceOfHost(const std::string& host_path) {
  struct statvfs info;
  if (statvfs(host_path.c_str(), &info) != 0) return -1;
  const uint64_t bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return static_cast<int32_t>(std::min<uint64_t>(bytes, kMaxReported));
}

int32_t FreeSpace(int drive) {
  if (drive < 0 || drive >= 26 || !g_drives[drive].mounted) return -1;
  return FreeSpaceOfHost(g_drives[drive].host_root);
}

int32_t FreeSpaceAt(const std::string& dos_directory) {
  Resolved place;
  const int result = Resolve(dos_directory.empty() ? "." : dos_directory, Last::kMustExist, place);
  if (result == kInvalidDrive) return -1;
  if (result == kOk && IsHostDirectory(place.host_path)) return FreeSpaceOfHost(place.host_path);
  return FreeSpace(place.drive);
}

// --- files ---

int OpenFile(const std::string& dos_path, FileHandle& handle, Access access) {
  const bool read_only = access == Access::kRead;
  handle = kNoFile;
  Resolved place;
  if (const int result = Resolve(dos_path, Last::kMustExist, place); result != kOk) return result;
  struct stat info;
  if (stat(place.host_path.c_str(), &info) != 0) return ErrnoResult(kFileNotFound);
  if (!S_ISREG(info.st_mode)) return kAccessDenied;
  if (!read_only && IsHostReadOnly(place.host_path, info)) return kAccessDenied;
  const int fd = open(place.host_path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return ErrnoResult(kAccessDenied);
  return TakeHandle(fd, handle, "", place.host_path);
}

int CreateFile(const std::string& dos_path, FileHandle& handle) {
  handle = kNoFile;
  Resolved place;
  if (const int result = Resolve(dos_path, Last::kMayBeNew, place); result != kOk) return result;
  struct stat info;
  if (stat(place.host_path.c_str(), &info) != 0) return CreateNewFile(dos_path, handle);
  if (!S_ISREG(info.st_mode) || IsHostReadOnly(place.host_path, info)) return kAccessDenied;
  const int fd = open(place.host_path.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return ErrnoResult(kAccessDenied);
  return TakeHandle(fd, handle, "", place.host_path);
}

int CreateNewFile(const std::string& dos_path, FileHandle& handle) {
  handle = kNoFile;
  Resolved place;
  if (const int result = Resolve(dos_path, Last::kMayBeNew, place); result != kOk) return result;
  if (place.exists) return kAccessDenied;
  // O_EXCL refuses any entry of the name, a link included, wherever it points.
  BeforeOwnChange(place.host_path);
  const int fd = open(place.host_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoResult(kAccessDenied);
  NoteAdded(place.host_path);
  leftovers::Own(place.host_path);
  return TakeHandle(fd, handle, place.host_path);
}

int CreateReplacement(const std::string& target_dos_path, FileHandle& handle) {
  handle = kNoFile;
  Resolved place;
  if (const int result = Resolve(target_dos_path, Last::kMayBeNew, place); result != kOk)
    return result;
  return CreateHostReplacement(place.host_path, handle);
}

int CreateHostReplacement(const std::string& target_host_path, FileHandle& handle) {
  handle = kNoFile;
  std::string target = target_host_path;
  struct stat info;
  if (lstat(target.c_str(), &info) == 0) {
    if (stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        IsHostReadOnly(target, info))
      return kAccessDenied;
    char real[PATH_MAX];
    if (!realpath(target.c_str(), real)) return kAccessDenied;
    target = real;
  }
  const std::string folder = target.substr(0, std::max<std::size_t>(target.rfind('/'), 1));
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary =
        JoinHost(folder, ".traxel-save-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    BeforeOwnChange(temporary);
    const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return ErrnoResult(kAccessDenied);
    NoteAdded(temporary);
    leftovers::Own(temporary);
    const int result = TakeHandle(fd, handle, temporary);
    if (result == kOk) g_open[handle - kFirstHandle].replaces = target;
    return result;
  }
  return kAccessDenied;
}

namespace {

// Makes a folder's entries (a rename into it) reach the disk.
bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

}  // namespace

int FinishReplacement(FileHandle handle, bool keep) {
  if (!Slot(handle) || g_open[handle - kFirstHandle].replaces.empty()) return kInvalidHandle;
  const std::string temporary = g_open[handle - kFirstHandle].owned_host_path;
  const std::string target = g_open[handle - kFirstHandle].replaces;
  // The new bytes are on the disk before the rename puts them in the old file's place, so that
  // a power cut leaves the old module or the new one, never an empty file.
  const bool synced = !keep || fsync(*Slot(handle)) == 0;
  int result = CloseFile(handle);
  if (result == kOk && !synced) result = kWriteFault;
  struct stat info;
  const bool target_existed = stat(target.c_str(), &info) == 0;
  if (result == kOk && keep && target_existed) {
    if (!S_ISREG(info.st_mode) || IsHostReadOnly(target, info)) result = kAccessDenied;
    else chmod(temporary.c_str(), info.st_mode & 07777);
  }
  BeforeOwnChange(temporary);
  BeforeOwnChange(target);
  if (result == kOk && keep && rename(temporary.c_str(), target.c_str()) != 0)
    result = ErrnoResult(kWriteFault);
  if (result == kOk && keep && !SyncFolder(ParentOf(target))) result = kWriteFault;
  if (result != kOk || !keep) unlink(temporary.c_str());
  NoteRemoved(temporary);
  if (result == kOk && keep && !target_existed) NoteAdded(target);
  leftovers::Release(temporary);
  return keep ? result : kOk;
}

void DeleteUnfinishedFiles() {
  for (OpenSlot& slot : g_open) {
    if (slot.fd < 0 || slot.owned_host_path.empty()) continue;
    close(slot.fd);
    BeforeOwnChange(slot.owned_host_path);
    unlink(slot.owned_host_path.c_str());
    NoteRemoved(slot.owned_host_path);
    leftovers::Release(slot.owned_host_path);
    slot = OpenSlot{};
  }
}

void Disown(const std::string& dos_path) {
  Resolved place;
  if (Resolve(dos_path, Last::kMustExist, place) == kOk) leftovers::Release(place.host_path);
}

int ReadFile(FileHandle handle, void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  int* fd = Slot(handle);
  if (!fd) return kInvalidHandle;
  char* bytes = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t got = read(*fd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return kReadFault;
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
  }
  return kOk;
}

int WriteFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  int* fd = Slot(handle);
  if (!fd) return kInvalidHandle;
  const char* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t put = write(*fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return (errno == ENOSPC || errno == EDQUOT) ? kDiskFull : kWriteFault;
    if (put == 0) return kDiskFull;
    done += static_cast<uint32_t>(put);
  }
  return kOk;
}

int SeekFile(FileHandle handle, int32_t position) {
  int* fd = Slot(handle);
  if (!fd) return kInvalidHandle;
  if (position < 0) return kInvalidFunction;
  return lseek(*fd, position, SEEK_SET) < 0 ? kInvalidFunction : kOk;
}

int FilePosition(FileHandle handle, int32_t& position) {
  position = 0;
  int* fd = Slot(handle);
  if (!fd) return kInvalidHandle;
  const off_t at = lseek(*fd, 0, SEEK_CUR);
  if (at < 0) return kInvalidFunction;
  position = static_cast<int32_t>(std::min<int64_t>(at, kMaxReported));
  return kOk;
}

int FileSize(FileHandle handle, int32_t& size) {
  size = 0;
  int* fd = Slot(handle);
  if (!fd) return kInvalidHandle;
  struct stat info;
  if (fstat(*fd, &info) != 0) return kReadFault;
  size = static_cast<int32_t>(std::min<int64_t>(info.st_size, kMaxReported));
  return kOk;
}

int CloseFile(FileHandle handle) {
  int* fd = Slot(handle);
  if (!fd) return kInvalidHandle;
  OpenSlot& slot = g_open[handle - kFirstHandle];
  // What a later start compares against: the size and time the file has as this run left it.
  if (!slot.owned_host_path.empty()) leftovers::Own(slot.owned_host_path);
  const int result = close(*fd);
  slot = OpenSlot{};
  return result == 0 ? kOk : kWriteFault;  // data that did not reach the disk is an error
}

int DeleteFile(const std::string& dos_path) {
  Resolved place;
  if (const int result = Resolve(dos_path, Last::kMustExist, place); result != kOk) return result;
  struct stat info;
  if (stat(place.host_path.c_str(), &info) == 0 &&
      (S_ISDIR(info.st_mode) || IsHostReadOnly(place.host_path, info)))
    return kAccessDenied;
  BeforeOwnChange(place.host_path);
  if (unlink(place.host_path.c_str()) != 0) return ErrnoResult(kAccessDenied);
  NoteRemoved(place.host_path);
  leftovers::Release(place.host_path);
  return kOk;
}

int RenameFile(const std::string& from_dos_path, const std::string& to_dos_path) {
  Resolved from, to;
  if (const int result = Resolve(from_dos_path, Last::kMustExist, from); result != kOk)
    return result;
  if (const int result = Resolve(to_dos_path, Last::kMayBeNew, to); result != kOk) return result;
  if (from.drive != to.drive) return kNotSameDevice;
  if (from.host_path == to.host_path) return kOk;
  std::string target = to.host_path;
  struct stat info;
  const bool target_existed = stat(target.c_str(), &info) == 0;
  if (target_existed) {
    if (!S_ISREG(info.st_mode) || IsHostReadOnly(target, info)) return kAccessDenied;
    // A file put in place of another keeps its permissions, and a link keeps pointing at it.
    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved)) target = resolved;
    chmod(from.host_path.c_str(), info.st_mode & 07777);
  }
  BeforeOwnChange(from.host_path);
  BeforeOwnChange(target);
  if (rename(from.host_path.c_str(), target.c_str()) != 0) return ErrnoResult(kAccessDenied);
  NoteRemoved(from.host_path);
  if (!target_existed) NoteAdded(target);
  return kOk;
}

int MakeDirectory(const std::string& dos_path) {
  Resolved place;
  const int result = Resolve(dos_path, Last::kMayBeNew, place);
  if (result == kFileNotFound) return kPathNotFound;
  if (result != kOk) return result;
  if (place.exists) return kAccessDenied;
  BeforeOwnChange(place.host_path);
  if (mkdir(place.host_path.c_str(), 0777) != 0) return ErrnoResult(kAccessDenied);
  NoteAdded(place.host_path);
  return kOk;
}

bool FileExists(const std::string& dos_path) {
  Resolved place;
  struct stat info;
  return Resolve(dos_path, Last::kMustExist, place) == kOk &&
         stat(place.host_path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

namespace {

bool IdentityOf(const std::string& host_path, const struct stat& info, FileIdentity& identity) {
  identity = FileIdentity{};
  if (!S_ISREG(info.st_mode)) return false;
  identity.host_path = host_path;
  identity.device = static_cast<uint64_t>(info.st_dev);
  identity.inode = static_cast<uint64_t>(info.st_ino);
  identity.size = static_cast<int64_t>(info.st_size);
  identity.modified_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

}  // namespace

bool IdentifyHostFile(const std::string& host_path, FileIdentity& identity) {
  identity = FileIdentity{};
  const std::string path = NormalHostPath(host_path);
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && IdentityOf(path, info, identity);
}

bool IdentifyFile(const std::string& dos_path, FileIdentity& identity) {
  identity = FileIdentity{};
  Resolved place;
  return Resolve(dos_path, Last::kMustExist, place) == kOk &&
         IdentifyHostFile(place.host_path, identity);
}

bool IdentifyOpenFile(FileHandle handle, FileIdentity& identity) {
  identity = FileIdentity{};
  int* fd = Slot(handle);
  struct stat info;
  if (!fd || fstat(*fd, &info) != 0) return false;
  return IdentityOf(g_open[handle - kFirstHandle].host_path, info, identity);
}

std::string DosPathOfFile(const FileIdentity& identity) {
  std::string dos_path;
  if (identity.empty() || !DosPathOfHost(identity.host_path, dos_path)) return "";
  return ShortDosPath(dos_path);
}

bool FolderDevice(const std::string& host_folder, uint64_t& device, bool& same_as_parent) {
  const std::string folder = NormalHostPath(host_folder);
  struct stat info, parent;
  if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      stat(ParentOf(folder).c_str(), &parent) != 0)
    return false;
  device = static_cast<uint64_t>(info.st_dev);
  same_as_parent = folder == "/" || info.st_dev == parent.st_dev;
  return true;
}

std::string IdentityText(const FileIdentity& identity) {
  return std::to_string(identity.device) + " " + std::to_string(identity.inode) + " " +
         std::to_string(identity.size) + " " + std::to_string(identity.modified_ns) + " " +
         identity.host_path;
}

bool IdentityFromText(const std::string& text, FileIdentity& identity) {
  identity = FileIdentity{};
  unsigned long long device = 0, inode = 0;
  long long size = 0, modified = 0;
  int used = 0;
  if (std::sscanf(text.c_str(), "%llu %llu %lld %lld %n", &device, &inode, &size, &modified,
                  &used) != 4 ||
      used <= 0 || static_cast<std::size_t>(used) >= text.size() || text[used] != '/')
    return false;
  identity = {text.substr(static_cast<std::size_t>(used)), device, inode, size, modified};
  return true;
}

int GetAttributes(const std::string& dos_path, uint8_t& attribute, int32_t& size) {
  attribute = 0;
  size = 0;
  Resolved place;
  if (const int result = Resolve(dos_path, Last::kMustExist, place); result != kOk) return result;
  SearchRecord record;
  if (MakeRecord(place.host_path, place.parts.empty() ? "" : place.parts.back(), "", record)) {
    attribute = record.attribute;
    size = record.size;
  } else {
    attribute = kSystem;  // a link that leads nowhere still takes the name
  }
  return kOk;
}

bool NameInUse(const std::string& dos_path) {
  uint8_t attribute = 0;
  int32_t size = 0;
  return GetAttributes(dos_path, attribute, size) == kOk;
}

bool DirectoryExists(const std::string& dos_path) {
  Resolved place;
  return Resolve(dos_path, Last::kMustExist, place) == kOk && IsHostDirectory(place.host_path);
}

bool FolderWritable(const std::string& dos_path) {
  Resolved place;
  struct stat info;
  return Resolve(dos_path, Last::kMustExist, place) == kOk &&
         stat(place.host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         !IsHostReadOnly(place.host_path, info);
}

// --- directory search ---

int FindFirst(const std::string& dos_pattern, uint8_t attribute_mask, SearchRecord& record) {
  record.pending.clear();
  record.next = 0;
  const std::size_t cut = dos_pattern.find_last_of("\\/:");
  const std::string directory = cut == std::string::npos ? "" : dos_pattern.substr(0, cut + 1);
  const std::string pattern = UpperText(dos_pattern.substr(cut == std::string::npos ? 0 : cut + 1));
  Resolved place;
  const bool in_current = directory.empty();
  const int result = Resolve(in_current ? "." : directory, Last::kMustExist, place);
  if (result == kInvalidDrive) return result;
  if (result != kOk || !IsHostDirectory(place.host_path)) return kPathNotFound;
  if (pattern.empty() || pattern.find_first_of("\\/:") != std::string::npos) return kNoMoreFiles;

  std::vector<SearchRecord> found;
  if (!place.parts.empty()) {
    for (const char* dot : {".", ".."}) {
      SearchRecord entry;
      if (MakeRecord(JoinHost(place.host_path, dot), dot, dot, entry)) found.push_back(entry);
    }
  }
  const Listing* listing = FolderListing(place.host_path);
  if (listing == nullptr) return kPathNotFound;
  const std::vector<std::string>& names = listing->names;
  const std::vector<std::string>& shorts = listing->shorts;
  std::vector<SearchRecord> entries;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!MatchesPattern(pattern, shorts[i])) continue;
    SearchRecord entry;
    if (MakeRecord(JoinHost(place.host_path, names[i]), names[i], shorts[i], entry))
      entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end(),
            [](const SearchRecord& a, const SearchRecord& b) { return a.name < b.name; });
  found.insert(found.end(), entries.begin(), entries.end());
  for (SearchRecord& entry : found) {
    if (MatchesPattern(pattern, entry.name) && AttributesMatch(entry.attribute, attribute_mask))
      record.pending.push_back(entry);
  }
  return FindNext(record);
}

int FindNext(SearchRecord& record) {
  if (record.next >= record.pending.size()) return kNoMoreFiles;
  const SearchRecord& entry = record.pending[record.next++];
  record.attribute = entry.attribute;
  record.time = entry.time;
  record.size = entry.size;
  record.name = entry.name;
  return kOk;
}

// --- translation ---

bool HostPath(const std::string& dos_path, std::string& host_path) {
  Resolved place;
  if (Resolve(dos_path, Last::kMayBeNew, place) != kOk) return false;
  host_path = place.host_path;
  return true;
}

bool DosPathOfHost(const std::string& host_path, std::string& dos_path) {
  const std::string path = NormalHostPath(host_path);
  if (path.empty()) return false;
  int best = -1;
  std::size_t best_length = 0;
  for (int d = 0; d < 26; ++d) {
    const Drive& drive = g_drives[d];
    if (!drive.mounted) continue;
    const std::string& root = drive.host_root;
    const bool inside = root == "/" || path == root ||
                        (path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
    if (inside && (best < 0 || root.size() > best_length)) best = d, best_length = root.size();
  }
  if (best < 0) return false;
  std::vector<std::string> parts;
  const std::string rest = best_length == 1 ? path.substr(1) : path.substr(best_length);
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) parts.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  dos_path = DosFormOf(best, parts);
  return true;
}

std::string FullDosPath(const std::string& dos_path) {
  int drive = 0;
  bool absolute = false;
  std::vector<std::string> components;
  if (!SplitDosPath(dos_path, drive, absolute, components) || !g_drives[drive].mounted) return "";
  std::vector<std::string> parts;
  if (!absolute) {
    std::string current;
    GetCurrentDirectory(drive, current);
    SplitDosPath(current, drive, absolute, parts);
  }
  for (const std::string& component : components) {
    if (component == ".") continue;
    if (component != "..") {
      parts.push_back(component);
    } else if (parts.empty()) {
      return "";
    } else {
      parts.pop_back();
    }
  }
  std::string text = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "\\" : "") + parts[i];
  return text;
}

int ReadWholeFile(const std::string& dos_path, std::string& contents) {
  FileHandle file = kNoFile;
  const int result = OpenFile(dos_path, file);
  if (result != kOk) return result;
  char buffer[4096];
  uint32_t done = 0;
  int status = kOk;
  while ((status = ReadFile(file, buffer, sizeof buffer, done)) == kOk && done > 0) {
    contents.append(buffer, done);
  }
  CloseFile(file);
  return status;
}

}  // namespace dos
