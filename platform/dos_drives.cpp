// Drives and the resolution of DOS paths: the drive map, the current directory per drive (the
// process's own working directory is never changed), the one pipeline that turns a DOS path into
// a host path through the folder cache, directory searches, free space and the translation
// between DOS and host paths. Open files are dos_fs.cpp's.
#include "platform/dos_layers.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace dos {
namespace {

constexpr std::size_t kLongestFolder = 64;   // as DOS keeps a current directory
constexpr std::size_t kLongestPath = 79;

struct Drive {
  bool mounted = false;
  std::string host_root;                   // absolute, no trailing slash except for "/"
  std::vector<std::string> current;        // host names of the current directory below the root
};

Drive g_drives[26];
int g_current_drive = 2;  // C:

std::string HostOf(const Drive& drive, const std::vector<std::string>& parts) {
  std::string path = drive.host_root;
  for (const std::string& part : parts) path = JoinHost(path, part);
  return path;
}

// Whether a resolved path is a folder: as its folder's listing saw it, else asked of the disk
// (a link, a drive's root).
bool IsFolder(const Resolved& place) {
  if (place.type != EntryType::kUnknown) return place.type == EntryType::kFolder;
  return IsHostDirectory(place.host_path);
}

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

// The 8.3 form of each host component, looked up in its parent.
std::string DosFormOf(int drive_number, const std::vector<std::string>& parts) {
  const Drive& drive = g_drives[drive_number];
  std::string text = std::string(1, static_cast<char>('A' + drive_number)) + ":\\";
  std::string host_dir = drive.host_root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string short_name;
    if (Listing* listing = FolderListing(host_dir)) short_name = ShortFormOf(*listing, parts[i]);
    if (short_name.empty()) short_name = ShortNames({parts[i]})[0];
    text += (i ? "\\" : "") + short_name;
    host_dir = JoinHost(host_dir, parts[i]);
  }
  return text;
}

uint32_t PackedTime(time_t seconds) {
  struct tm local;
  if (!localtime_r(&seconds, &local)) return PackDosDateTime(1980, 1, 1, 0, 0, 0);
  return PackDosDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec);
}

// The record of the entry name names from the folder at (a descriptor, or AT_FDCWD with a whole
// path); a link gives what it leads to. False for a link that leads nowhere (not listed) or
// nothing at all.
bool MakeRecord(int at, const char* name, const WriteRules& rules, const std::string& host_name,
                const std::string& short_name, SearchRecord& record) {
  struct statx info;
  if (statx(at, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) != 0) return false;
  const bool link = S_ISLNK(info.stx_mode);
  if (link && statx(at, name, 0, STATX_BASIC_STATS, &info) != 0) return false;
  record.name = short_name;
  record.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  record.inode = info.stx_ino;
  record.time = PackedTime(info.stx_mtime.tv_sec);
  record.size = 0;
  record.attribute = 0;
  if (S_ISDIR(info.stx_mode)) {
    record.attribute |= kDirectory;
  } else if (S_ISREG(info.stx_mode)) {
    record.attribute |= kArchive;
    record.size = static_cast<int32_t>(std::min<uint64_t>(info.stx_size, kMaxReported));
    // What a link leads to may lie anywhere: the kernel is asked.
    if (IsReadOnlyIn(at, name, info, link ? WriteRules{} : rules)) record.attribute |= kReadOnly;
  } else {
    record.attribute |= kSystem;  // devices, pipes and sockets are nothing to open
  }
  if (host_name[0] == '.' && !IsDotEntry(host_name)) record.attribute |= kHidden;
  return true;
}

// A folder under search: each entry is looked at by its name from the folder's descriptor
// rather than by its whole path, and whether a file can be written is told by its mode where
// that is exact (WriteRules) rather than asked of the kernel file by file.
class SearchedFolder {
 public:
  explicit SearchedFolder(const std::string& host_path)
      : host_path_(host_path),
        fd_(open(host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
        rules_(fd_ >= 0 ? WriteRulesOf(fd_) : WriteRules{}) {}
  ~SearchedFolder() {
    if (fd_ >= 0) close(fd_);
  }
  SearchedFolder(const SearchedFolder&) = delete;
  SearchedFolder& operator=(const SearchedFolder&) = delete;

  bool MakeRecord(const std::string& host_name, const std::string& short_name,
                  SearchRecord& record) const {
    if (fd_ >= 0)
      return dos::MakeRecord(fd_, host_name.c_str(), rules_, host_name, short_name, record);
    const std::string whole = JoinHost(host_path_, host_name);
    return dos::MakeRecord(AT_FDCWD, whole.c_str(), {}, host_name, short_name, record);
  }

 private:
  std::string host_path_;
  int fd_;
  WriteRules rules_;
};

// Plain, read-only and archive entries always match; hidden, system and directory entries
// only when the mask asks for them.
bool AttributesMatch(uint8_t attribute, uint8_t mask) {
  if (mask == kVolumeId) return false;
  return (attribute & (kHidden | kSystem | kDirectory) & ~mask) == 0;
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

int32_t FreeSpaceOfHost(const std::string& host_path) {
  struct statvfs info;
  if (statvfs(host_path.c_str(), &info) != 0) return -1;
  const uint64_t bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return static_cast<int32_t>(std::min<uint64_t>(bytes, kMaxReported));
}

}  // namespace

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
  std::string host_dir = HostOf(drive, out.parts);  // the parts so far, kept in step
  auto descend = [&](const std::string& host_name) {
    out.parts.push_back(host_name);
    if (host_dir != "/") host_dir += '/';
    host_dir += host_name;
  };
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool final_part = i + 1 == components.size();
    const int missing = final_part ? kFileNotFound : kPathNotFound;
    const std::string& component = components[i];
    out.type = EntryType::kUnknown;
    if (component == ".") continue;
    if (component == "..") {
      if (out.parts.empty()) return kPathNotFound;
      out.parts.pop_back();
      host_dir = HostOf(drive, out.parts);
      continue;
    }
    if (HasWildcard(component) || IsDeviceName(component)) return missing;
    Listing* listing = FolderListing(host_dir);
    if (listing == nullptr && !final_part) return kPathNotFound;
    std::string host_name;
    if (FindHostName(listing, component, host_name)) {
      if (final_part) out.type = TypeOf(*listing, host_name);
      descend(host_name);
      continue;
    }
    if (!final_part || last == Last::kMustExist) return missing;
    if (listing == nullptr && !IsHostDirectory(host_dir)) return kPathNotFound;
    if (!NewHostName(component, host_name)) return kAccessDenied;
    // A name cut to 8.3 may now name an existing entry.
    std::string existing;
    out.exists = FindHostName(listing, UpperText(host_name), existing);
    if (out.exists) out.type = TypeOf(*listing, existing);
    descend(out.exists ? existing : host_name);
  }
  out.host_path = std::move(host_dir);
  if (out.exists && components.empty()) {
    out.exists = IsHostDirectory(out.host_path);
    if (out.exists) out.type = EntryType::kFolder;
  }
  return kOk;
}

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

std::string ShortDosFolder(const std::string& dos_folder) {
  if (dos_folder.size() <= kLongestFolder) return dos_folder;
  Resolved place;
  if (Resolve(dos_folder, Last::kMustExist, place) != kOk || !IsFolder(place))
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
  if (result != kOk || !IsFolder(place)) return kPathNotFound;
  g_drives[place.drive].current = place.parts;
  return kOk;
}

int32_t FreeSpace(int drive) {
  if (drive < 0 || drive >= 26 || !g_drives[drive].mounted) return -1;
  return FreeSpaceOfHost(g_drives[drive].host_root);
}

int32_t FreeSpaceAt(const std::string& dos_directory) {
  Resolved place;
  const int result = Resolve(dos_directory.empty() ? "." : dos_directory, Last::kMustExist, place);
  if (result == kInvalidDrive) return -1;
  if (result == kOk && IsFolder(place)) return FreeSpaceOfHost(place.host_path);
  return FreeSpace(place.drive);
}

int GetAttributes(const std::string& dos_path, uint8_t& attribute, int32_t& size) {
  attribute = 0;
  size = 0;
  Resolved place;
  if (const int result = Resolve(dos_path, Last::kMustExist, place); result != kOk) return result;
  const std::string host_name = place.parts.empty() ? "" : place.parts.back();
  if (place.type == EntryType::kFolder) {  // as its folder's listing saw it: no look needed
    attribute = kDirectory | (host_name[0] == '.' ? kHidden : 0);
    return kOk;
  }
  SearchRecord record;
  if (MakeRecord(AT_FDCWD, place.host_path.c_str(), {}, host_name, "", record)) {
    attribute = record.attribute;
    size = record.size;
  } else {
    attribute = kSystem;  // a link that leads nowhere still takes the name
  }
  return kOk;
}

// Any entry the resolution finds takes the name, a link that leads nowhere too.
bool NameInUse(const std::string& dos_path) {
  Resolved place;
  return Resolve(dos_path, Last::kMustExist, place) == kOk;
}

bool DirectoryExists(const std::string& dos_path) {
  Resolved place;
  return Resolve(dos_path, Last::kMustExist, place) == kOk && IsFolder(place);
}

bool FolderWritable(const std::string& dos_path) {
  Resolved place;
  struct stat info;
  return Resolve(dos_path, Last::kMustExist, place) == kOk &&
         stat(place.host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         !IsHostReadOnly(place.host_path, info);
}

namespace {

// FindFirst, or for folders only: an entry the folder's listing saw as a plain file is left out
// without a look at it (a link, or an entry of a type the listing did not say, is looked at).
int Search(const std::string& dos_pattern, uint8_t attribute_mask, bool folders_only,
           SearchRecord& record) {
  record.pending.clear();
  record.next = 0;
  const std::size_t cut = dos_pattern.find_last_of("\\/:");
  const std::string directory = cut == std::string::npos ? "" : dos_pattern.substr(0, cut + 1);
  const std::string pattern = UpperText(dos_pattern.substr(cut == std::string::npos ? 0 : cut + 1));
  Resolved place;
  const bool in_current = directory.empty();
  const int result = Resolve(in_current ? "." : directory, Last::kMustExist, place);
  if (result == kInvalidDrive) return result;
  if (result != kOk) return kPathNotFound;
  Listing* listing = FolderListing(place.host_path);  // null for anything but a folder
  if (listing == nullptr && !IsFolder(place)) return kPathNotFound;
  if (pattern.empty() || pattern.find_first_of("\\/:") != std::string::npos) return kNoMoreFiles;
  if (listing == nullptr) return kPathNotFound;

  const std::string form = PatternForm(pattern);
  const SearchedFolder folder(place.host_path);
  const auto take = [&](const std::string& host_name, const std::string& short_name,
                        std::vector<SearchRecord>& into) {
    SearchRecord entry;
    if (folder.MakeRecord(host_name, short_name, entry) &&
        AttributesMatch(entry.attribute, attribute_mask) &&
        (!folders_only || (entry.attribute & kDirectory) != 0))
      into.push_back(std::move(entry));
  };
  if (!place.parts.empty()) {
    for (const std::string dot : {".", ".."})
      if (MatchesForm(form, dot)) take(dot, dot, record.pending);
  }
  const std::vector<std::string>& names = listing->names;
  const std::vector<std::string>& shorts = ShortForms(*listing);
  std::vector<SearchRecord> entries;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (folders_only && listing->types[i] == EntryType::kFile) continue;
    if (MatchesForm(form, shorts[i])) take(names[i], shorts[i], entries);
  }
  std::sort(entries.begin(), entries.end(),
            [](const SearchRecord& a, const SearchRecord& b) { return a.name < b.name; });
  std::move(entries.begin(), entries.end(), std::back_inserter(record.pending));
  return FindNext(record);
}

}  // namespace

int FindFirst(const std::string& dos_pattern, uint8_t attribute_mask, SearchRecord& record) {
  return Search(dos_pattern, attribute_mask, false, record);
}

int FindFirstFolder(const std::string& dos_pattern, uint8_t attribute_mask, SearchRecord& record) {
  return Search(dos_pattern, attribute_mask, true, record);
}

int FindNext(SearchRecord& record) {
  if (record.next >= record.pending.size()) return kNoMoreFiles;
  const SearchRecord& entry = record.pending[record.next++];
  record.attribute = entry.attribute;
  record.time = entry.time;
  record.size = entry.size;
  record.name = entry.name;
  record.device = entry.device;
  record.inode = entry.inode;
  return kOk;
}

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

}  // namespace dos
