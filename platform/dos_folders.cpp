// The folder cache of the emulated DOS file system: each host folder's entries in name order
// with their 8.3 forms, kept between lookups until the folder changes, and put in step by hand
// after the editor's own changes. Host path helpers live here too; drives and the resolution of
// DOS paths are dos_drives.cpp's.
#include "platform/dos_layers.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>

namespace dos {
namespace {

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

bool SameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

}  // namespace

std::string JoinHost(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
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

Operation::Operation() {
  if (g_operation_depth++ == 0) ++g_operation;
}

Operation::~Operation() { --g_operation_depth; }

}  // namespace dos
