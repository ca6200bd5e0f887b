// The folder cache of the emulated DOS file system: each host folder's entries in name order
// with their 8.3 forms, kept between lookups until the folder changes, and put in step by hand
// after the editor's own changes, and read again at the end of an operation that changed it.
// Host path helpers live here too; drives and the resolution of DOS paths are dos_drives.cpp's.
#include "platform/dos_layers.h"
#include "platform/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>

namespace dos {
namespace {

// A folder the user cannot list; for root (who may list anything) one without any read bit, so
// that such a folder behaves alike for every user, as read-only files do.
bool IsUnlistable(const struct stat& info) { return (info.st_mode & 0444) == 0; }

EntryType TypeOfEntry(unsigned char d_type) {
  return d_type == DT_REG ? EntryType::kFile : d_type == DT_DIR ? EntryType::kFolder
                                                               : EntryType::kUnknown;
}

bool IsListed(const std::string& name) {
  return !IsDotEntry(name) && !leftovers::IsPrivateFolderName(name);
}

uint64_t NameHash(std::string_view name) { return std::hash<std::string_view>{}(name); }

void IndexCapitals(Listing& listing);

// The names' places in name order. Each is sorted by the eight bytes after the start all names
// share (as one number, in the order bytes compare), and only ties compare the whole names.
std::vector<uint32_t> NameOrder(const std::vector<std::string>& names) {
  std::size_t shared = names.empty() ? 0 : names[0].size();
  for (const std::string& name : names)
    shared = std::mismatch(name.begin(), name.begin() + std::min(shared, name.size()),
                           names[0].begin()).first - name.begin();
  std::vector<std::pair<uint64_t, uint32_t>> keyed(names.size());
  for (uint32_t i = 0; i < names.size(); ++i) {
    uint64_t key = 0;
    for (std::size_t at = shared; at < shared + 8; ++at)
      key = key << 8 | (at < names[i].size() ? static_cast<unsigned char>(names[i][at]) : 0);
    keyed[i] = {key, i};
  }
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : names[a.second] < names[b.second];
  });
  std::vector<uint32_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = keyed[i].second;
  return order;
}

// Each name is made once and only its place is sorted, so that a folder of thousands costs
// one allocation per long name.
bool ListHostDirectory(const std::string& host_dir, Listing& listing) {
  DIR* dir = opendir(host_dir.c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  std::vector<EntryType> types;
  while (dirent* entry = readdir(dir)) {
    const std::string& name = names.emplace_back(entry->d_name);
    if (IsListed(name))
      types.push_back(TypeOfEntry(entry->d_type));
    else
      names.pop_back();
  }
  closedir(dir);
  const std::vector<uint32_t> order = NameOrder(names);
  // Room for the editor's own new files, so that the first of them moves no names.
  const std::size_t room = names.size() + names.size() / 8 + 8;
  listing.names.reserve(room);
  listing.types.reserve(room);
  for (const uint32_t i : order) {
    listing.names_sum += NameHash(names[i]);
    listing.names.push_back(std::move(names[i]));
    listing.types.push_back(types[i]);
  }
  IndexCapitals(listing);
  return true;
}

// Whether the folder holds the listing's names and no other, told by their number and the sum
// of their hashes (so that a folder of thousands is neither sorted nor copied to check it).
bool HoldsNames(const std::string& host_dir, const Listing& listing) {
  DIR* dir = opendir(host_dir.c_str());
  if (!dir) return false;
  std::size_t count = 0;
  uint64_t sum = 0;
  while (dirent* entry = readdir(dir)) {
    if (!IsListed(entry->d_name)) continue;
    ++count;
    sum += NameHash(entry->d_name);
  }
  closedir(dir);
  return count == listing.names.size() && sum == listing.names_sum;
}

// While an operation is under way, each folder is checked against the disk once.
int g_operation_depth = 0;

unsigned g_operation = 0;

std::map<std::string, Listing> g_listings;  // by host folder

std::set<std::string> g_changed;  // folders the current operation changed

// Eight bytes at a time with bit 5 cleared: names that differ only in case hash alike (and so
// do a few others, told apart by the names themselves).
uint32_t CapitalsHash(std::string_view text) {
  constexpr uint64_t kNoCase = 0xdfdfdfdfdfdfdfdfu;
  constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15u;
  uint64_t hash = text.size();
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    hash = (hash ^ (word & kNoCase)) * kMultiplier;
    hash ^= hash >> 29;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, text.data() + at, text.size() - at);
  hash = (hash ^ (tail & kNoCase)) * kMultiplier;
  return static_cast<uint32_t>(hash >> 32);
}

// A name that reads as the capitals given (which must be capitals already to match anything).
bool ReadsAs(std::string_view name, std::string_view capitals) {
  return name.size() == capitals.size() &&
         std::equal(name.begin(), name.end(), capitals.begin(),
                    [](char n, char c) { return Upper(n) == c; });
}

void PutInCapitals(Listing::CapitalsTable& table, const std::string& name) {
  const uint32_t hash = CapitalsHash(name);
  const std::size_t mask = table.slots.size() - 1;
  std::size_t slot = hash & mask;
  while (table.slots[slot].size != 0) slot = (slot + 1) & mask;
  table.slots[slot] = {static_cast<uint32_t>(table.text.size()),
                       static_cast<uint32_t>(name.size()), hash};
  table.text += name;
}

void IndexCapitals(Listing& listing) {
  std::size_t size = 16;
  while (size < 2 * listing.names.size()) size *= 2;
  Listing::CapitalsTable& table = listing.by_capitals;
  table.slots.assign(size, {});
  table.text.clear();
  table.left_behind = 0;
  std::size_t text_size = 0;
  for (const std::string& name : listing.names) text_size += name.size();
  table.text.reserve(text_size + text_size / 8 + 64);  // room for names added
  for (const std::string& name : listing.names) PutInCapitals(table, name);
}

using CapitalsSlot = Listing::CapitalsTable::Slot;

std::string_view TextOf(const Listing::CapitalsTable& table, const CapitalsSlot& slot) {
  return std::string_view(table.text).substr(slot.at, slot.size);
}

// The names that read as the capitals: the first in name order, and how many there are.
struct CapitalsFound {
  std::string_view first;
  unsigned count = 0;
};

CapitalsFound FindCapitals(const Listing& listing, std::string_view capitals) {
  CapitalsFound found;
  const Listing::CapitalsTable& table = listing.by_capitals;
  if (table.slots.empty()) return found;
  const uint32_t hash = CapitalsHash(capitals);
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t slot = hash & mask; table.slots[slot].size != 0; slot = (slot + 1) & mask) {
    if (table.slots[slot].hash != hash) continue;
    const std::string_view name = TextOf(table, table.slots[slot]);
    if (!ReadsAs(name, capitals)) continue;
    if (found.count++ == 0 || name < found.first) found.first = name;
  }
  return found;
}

// Puts a name just put into the names into the capitals; true when another name reads so too.
bool AddCapitals(Listing& listing, const std::string& name) {
  Listing::CapitalsTable& table = listing.by_capitals;
  if (2 * listing.names.size() > table.slots.size() || table.left_behind > table.text.size() / 2)
    IndexCapitals(listing);
  else
    PutInCapitals(table, name);
  return FindCapitals(listing, UpperText(name)).count > 1;
}

// Takes a name, already gone from the names, out of the capitals (closing the gap its slot
// leaves in the probing); true when others read so.
bool RemoveCapitals(Listing& listing, const std::string& name) {
  Listing::CapitalsTable& table = listing.by_capitals;
  const uint32_t hash = CapitalsHash(name);
  const std::size_t mask = table.slots.size() - 1;
  std::size_t gap = hash & mask;
  while (table.slots[gap].size != 0 &&
         (table.slots[gap].hash != hash || TextOf(table, table.slots[gap]) != name))
    gap = (gap + 1) & mask;
  if (table.slots[gap].size != 0) {
    table.left_behind += name.size();
    for (std::size_t next = (gap + 1) & mask; table.slots[next].size != 0;
         next = (next + 1) & mask) {
      const std::size_t home = table.slots[next].hash & mask;
      const bool stays = gap <= next ? gap < home && home <= next : gap < home || home <= next;
      if (stays) continue;
      table.slots[gap] = table.slots[next];
      gap = next;
    }
    table.slots[gap] = {};
  }
  return FindCapitals(listing, UpperText(name)).count > 0;
}

// Whether the forms last worked out are of the names the folder holds again (a save's temporary
// file came and went): each form still leads to the name at its place.
bool FormsStillHold(const Listing& listing) {
  if (listing.shorts.size() != listing.names.size()) return false;
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    const auto found = listing.by_short.find(listing.shorts[i]);
    if (found == listing.by_short.end() || found->second != listing.names[i]) return false;
  }
  return true;
}

// Works out the 8.3 forms of all names and the lookup by them.
void Alias(Listing& listing) {
  if (listing.aliased) return;
  if (FormsStillHold(listing)) {
    listing.aliased = true;
    return;
  }
  listing.shorts = ShortNames(listing.names);
  listing.by_short.clear();
  listing.by_short.reserve(listing.names.size());
  for (std::size_t i = 0; i < listing.names.size(); ++i)
    listing.by_short.emplace(listing.shorts[i], listing.names[i]);
  listing.aliased = true;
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

// Whether the kept listing still shows the folder: nobody changed it since it was taken or
// since the end of the operation that changed it.
bool InStep(const Listing& listing, const struct stat& info) {
  return listing.trusted && !listing.stale && !listing.own_changes &&
         listing.device == info.st_dev && listing.inode == info.st_ino &&
         SameTime(listing.modified, info.st_mtim);
}

// The folder's listing, from the cache while it holds; null when the folder cannot be listed.
Listing* CheckedListing(const std::string& host_dir) {
  struct stat info;
  const auto cached = g_listings.find(host_dir);
  if (stat(host_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || IsUnlistable(info)) {
    if (cached != g_listings.end()) g_listings.erase(cached);
    return nullptr;
  }
  if (cached != g_listings.end() && InStep(cached->second, info)) return &cached->second;
  Listing fresh;
  if (!ListHostDirectory(host_dir, fresh)) return nullptr;
  fresh.modified = info.st_mtim;
  fresh.device = info.st_dev;
  fresh.inode = info.st_ino;
  fresh.trusted = Settled(info.st_mtim);
  Listing& kept = g_listings[host_dir];
  kept = std::move(fresh);
  return &kept;
}

// At the end of an operation, each folder it changed is read again: when it holds the names the
// kept listing has, the folder's time is the editor's own; otherwise another program changed it
// meanwhile, and it is listed anew. (The time is taken first, so that a change made after it
// shows in the names.)
void SettleOwnChanges() {
  for (const std::string& folder : g_changed) {
    const auto kept = g_listings.find(folder);
    if (kept == g_listings.end() || kept->second.stale || !kept->second.own_changes) continue;
    Listing& listing = kept->second;
    struct stat info;
    Listing fresh;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_dev != listing.device || info.st_ino != listing.inode) {
      listing.stale = true;
    } else if (HoldsNames(folder, listing)) {
      listing.modified = info.st_mtim;
      listing.own_changes = false;
      listing.trusted = true;
    } else if (!ListHostDirectory(folder, fresh)) {
      listing.stale = true;
    } else {
      fresh.modified = info.st_mtim;
      fresh.device = info.st_dev;
      fresh.inode = info.st_ino;
      fresh.trusted = Settled(info.st_mtim);
      listing = std::move(fresh);
    }
  }
  g_changed.clear();
}

// A folder of up to this many names is read again at the end of an operation that changed it
// (and outside one at its next look); a bigger one is looked at before and after each change,
// which costs less than reading all its names again.
constexpr std::size_t kReadAgainUpTo = 256;

bool ReadAgain(const Listing& listing) {
  return listing.own_changes || listing.names.size() <= kReadAgainUpTo;
}

// An own change, put into the kept listing by hand.
// A look at the listing's folder: through the descriptor the record of owned files holds of
// it when that is the listing's folder (no walk of the whole path), else by its path.
bool LookAtFolder(const std::string& folder, const Listing& listing, struct stat& info) {
  const int held = leftovers::FolderDescriptor(folder, listing.device, listing.inode);
  return held >= 0 ? fstat(held, &info) == 0 : stat(folder.c_str(), &info) == 0;
}

void NoteOwnChange(Listing& listing, const std::string& folder) {
  if (ReadAgain(listing)) {
    listing.own_changes = true;
    if (g_operation_depth > 0) g_changed.insert(folder);
    return;
  }
  struct stat info;  // the time the change left
  if (!LookAtFolder(folder, listing, info)) {
    listing.stale = true;
    return;
  }
  listing.modified = info.st_mtim;
  listing.trusted = true;
}

Listing* KeptListing(const std::string& host_path) {
  const auto cached = g_listings.find(ParentOf(host_path));
  return cached == g_listings.end() || cached->second.stale ? nullptr : &cached->second;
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
Listing* FolderListing(const std::string& host_dir) {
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

// A name without "~" is no alias: the capitals alone tell which entry it names, so a folder
// of long names need not be aliased to find a plain one.
bool FindHostName(Listing* listing, const std::string& component, std::string& host_name) {
  if (listing == nullptr) return false;
  if (component.find('~') != std::string::npos) {
    Alias(*listing);
    const auto found = listing->by_short.find(component);
    if (found != listing->by_short.end()) return host_name = found->second, true;
  }
  const CapitalsFound found = FindCapitals(*listing, component);
  if (found.count == 0) return false;
  host_name = found.first;
  return true;
}

const std::vector<std::string>& ShortForms(Listing& listing) {
  Alias(listing);
  return listing.shorts;
}

// A plain 8.3 name that no name before it reads the same as keeps its form.
std::string ShortFormOf(Listing& listing, const std::string& name) {
  const auto at = std::lower_bound(listing.names.begin(), listing.names.end(), name);
  if (at == listing.names.end() || *at != name) return "";
  if (!listing.aliased && IsValidShortName(name)) {
    const std::string capitals = UpperText(name);
    if (FindCapitals(listing, capitals).first == name) return capitals;
  }
  return ShortForms(listing)[at - listing.names.begin()];
}

EntryType TypeOf(const Listing& listing, const std::string& name) {
  const auto at = std::lower_bound(listing.names.begin(), listing.names.end(), name);
  if (at == listing.names.end() || *at != name) return EntryType::kUnknown;
  return listing.types[at - listing.names.begin()];
}

std::string ParentOf(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : host_path.substr(0, slash);
}

// Before the editor changes a big folder: its time is taken as the change's own afterwards only
// when the folder is still as the listing saw it; otherwise another program changed it.
void BeforeOwnChange(const std::string& host_path) {
  Listing* listing = KeptListing(host_path);
  if (listing == nullptr || ReadAgain(*listing)) return;
  struct stat info;
  if (!LookAtFolder(ParentOf(host_path), *listing, info) ||
      !SameTime(info.st_mtim, listing->modified))
    listing->stale = true;
}

std::string NameOf(const std::string& host_path) {
  return host_path.substr(host_path.rfind('/') + 1);
}

// The editor added an entry, or put one in place of an entry of the same name. A plain 8.3
// name that no name reads the same as changes no other form; any other name may move aliases,
// which are worked out again when next needed.
void NoteAdded(const std::string& host_path, EntryType type) {
  Listing* listing = KeptListing(host_path);
  if (listing == nullptr) return;
  const std::string name = NameOf(host_path);
  NoteOwnChange(*listing, ParentOf(host_path));
  const auto at = std::lower_bound(listing->names.begin(), listing->names.end(), name);
  const auto index = at - listing->names.begin();
  if (at != listing->names.end() && *at == name) {
    listing->types[index] = type;
    return;
  }
  listing->names.insert(at, name);
  listing->names_sum += NameHash(name);
  listing->types.insert(listing->types.begin() + index, type);
  const bool twin = AddCapitals(*listing, name);
  if (!listing->aliased) return;
  const std::string short_name = UpperText(name);
  if (IsValidShortName(name) && !twin && listing->by_short.count(short_name) == 0) {
    listing->shorts.insert(listing->shorts.begin() + index, short_name);
    listing->by_short.emplace(short_name, name);
  } else {
    listing->aliased = false;
  }
}

// The editor removed an entry. A plain 8.3 entry without "~" that no other name reads the same
// as held no alias back, so the others keep their forms; otherwise they are worked out again.
void NoteRemoved(const std::string& host_path) {
  Listing* listing = KeptListing(host_path);
  if (listing == nullptr) return;
  const std::string name = NameOf(host_path);
  NoteOwnChange(*listing, ParentOf(host_path));
  const auto at = std::lower_bound(listing->names.begin(), listing->names.end(), name);
  if (at == listing->names.end() || *at != name) {
    listing->stale = true;  // not as the editor knew it: list it again
    return;
  }
  const auto index = at - listing->names.begin();
  listing->names.erase(at);
  listing->names_sum -= NameHash(name);
  listing->types.erase(listing->types.begin() + index);
  const bool twin = RemoveCapitals(*listing, name);
  if (!listing->aliased) return;
  const std::string short_name = listing->shorts[index];
  if (short_name == UpperText(name) && short_name.find('~') == std::string::npos && !twin) {
    listing->shorts.erase(listing->shorts.begin() + index);
    listing->by_short.erase(short_name);
  } else {
    listing->aliased = false;  // the forms are kept as they were, in case the names come back
  }
}

void NoteUnlisted(const std::string& host_path) {
  if (Listing* listing = KeptListing(host_path)) NoteOwnChange(*listing, ParentOf(host_path));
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

// The same before a change the kernel itself refuses on a read-only file system or an
// immutable file: for root and for the file's owner the mode tells, and only a file of another
// owner (groups, access lists) is asked about.
bool IsHostReadOnlyBeforeChange(const std::string& host_path, const struct stat& info) {
  if ((info.st_mode & 0222) == 0) return true;
  static const uid_t user = geteuid();  // the editor never changes who it runs as
  if (user == 0) return false;
  if (user == info.st_uid) return (info.st_mode & S_IWUSR) == 0;
  return access(host_path.c_str(), W_OK) != 0;
}

namespace {

// File systems whose write check is the kernel's common one: mode and owner, the mount and
// the file's immutable flag (btrfs adds read-only subvolumes; network and user-space file
// systems ask their server).
bool JudgedByMode(long type) {
  return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == TMPFS_MAGIC;
}

constexpr uint32_t kUnmappedId = 65534;  // how an owner the editor's namespace lacks shows

// Whether the kernel's check of access lets the editor write a file whatever its mode, as root
// may: for root it goes by the permitted capability to override permissions, for a user it
// drops them all; unsure where the two ways could differ (an unusual set of capabilities).
WriteRules::Override PermissionOverride() {
  using Override = WriteRules::Override;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return Override::kUnsure;
  constexpr uint32_t kOverride = 1u << CAP_DAC_OVERRIDE;
  const bool effective = (data[0].effective & kOverride) != 0;
  const bool permitted = (data[0].permitted & kOverride) != 0;
  if (getuid() != 0) return effective ? Override::kUnsure : Override::kNever;
  if (effective != permitted) return Override::kUnsure;
  return effective ? Override::kAlways : Override::kNever;
}

}  // namespace

WriteRules WriteRulesOf(int folder) {
  WriteRules rules;
  struct statfs info;
  if (fstatfs(folder, &info) != 0) return rules;
  rules.read_only_mount = (info.f_flags & ST_RDONLY) != 0;
  rules.by_mode = JudgedByMode(info.f_type);
  rules.override = PermissionOverride();
  rules.user = getuid();
  return rules;
}

// Read-only as IsHostReadOnly judges it, from the mode where that gives the kernel's answer
// exactly. Without write bits a file is read-only for everyone; otherwise on a read-only mount
// or with its immutable flag. Root writes any other; a user writes a file of their own by its
// owner bit, and no file of another owner without a write bit for its group or others (an
// access list's entries are bound by the group bits). Anything else (a link, another owner's
// writable bits, a file mounted on its own, an owner unknown here) is asked of the kernel.
bool IsReadOnlyIn(int folder, const char* name, const struct statx& info, const WriteRules& rules) {
  const unsigned mode = info.stx_mode;
  if ((mode & 0222) == 0) return true;
  const bool flags_known = (info.stx_attributes_mask & STATX_ATTR_IMMUTABLE) != 0 &&
                           (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
  const bool exact = rules.by_mode && flags_known && S_ISREG(mode) &&
                     (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) == 0 &&
                     info.stx_uid != kUnmappedId && info.stx_gid != kUnmappedId;
  if (exact) {
    if (rules.read_only_mount || (info.stx_attributes & STATX_ATTR_IMMUTABLE) != 0) return true;
    if (rules.override == WriteRules::Override::kAlways) return false;
    if (rules.override == WriteRules::Override::kNever) {
      if (rules.user == info.stx_uid) return (mode & S_IWUSR) == 0;
      if ((mode & (S_IWGRP | S_IWOTH)) == 0) return true;
    }
  }
  return faccessat(folder, name, W_OK, 0) != 0;
}

Operation::Operation() {
  if (g_operation_depth++ == 0) ++g_operation;
}

// The record of owned files takes an operation's changes in one write; then the folders the
// operation changed are read again.
Operation::~Operation() {
  if (--g_operation_depth > 0) return;
  leftovers::Flush();
  SettleOwnChanges();
}

bool InOperation() { return g_operation_depth > 0; }

}  // namespace dos
