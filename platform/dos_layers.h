// What the files of the emulated DOS file system share: the name rules (dos_names.cpp), the
// folder cache and host path helpers (dos_folders.cpp), and the resolution of DOS paths
// (dos_drives.cpp). Private to the platform room; everything above it reaches files through
// dos_fs.h alone.
#pragma once

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos_fs.h"

namespace dos {

inline constexpr int64_t kMaxReported = INT32_MAX;  // 2 GiB - 1: what a 32-bit signed field can hold

// --- names ---
char Upper(char c);
std::string UpperText(std::string text);
std::string LowerText(std::string text);
bool IsDotEntry(const std::string& name);
// A wildcard pattern in the form it is compared in, for MatchesPattern of many names.
std::string PatternForm(const std::string& pattern);
bool MatchesForm(const std::string& pattern_form, const std::string& short_name);

// --- host paths and the folder cache ---
std::string JoinHost(const std::string& directory, const std::string& name);
// Absolute (against the process's working directory), without ".", ".." and doubled slashes.
std::string NormalHostPath(const std::string& path);
std::string ParentOf(const std::string& host_path);
std::string NameOf(const std::string& host_path);
bool IsHostDirectory(const std::string& host_path);
// Not writable by the user; for root, no write bit at all.
bool IsHostReadOnly(const std::string& host_path, const struct stat& info);
// The same before a change that fails by itself where the file system refuses it.
bool IsHostReadOnlyBeforeChange(const std::string& host_path, const struct stat& info);
// What tells whether the files of a folder can be written, taken once per search: its file
// system, and who the editor is to the kernel's check of access.
struct WriteRules {
  bool read_only_mount = false;
  bool by_mode = false;  // a local file system where mode, owner and the file's flags decide
  enum class Override : uint8_t { kNever, kAlways, kUnsure } override = Override::kUnsure;
  uid_t user = 0;  // the real user, whom the check goes by
};
WriteRules WriteRulesOf(int folder);
// IsHostReadOnly for an entry of that folder (a descriptor, or AT_FDCWD with a whole path),
// from a statx of it that followed no link: its mode, owner and flags tell where they give the
// kernel's answer exactly, else the kernel is asked.
bool IsReadOnlyIn(int folder, const char* name, const struct statx& info, const WriteRules& rules);

// What an entry of a folder is, as the folder's listing saw it; a link is kUnknown, since what
// it leads to can change without the folder changing.
enum class EntryType : uint8_t { kUnknown, kFile, kFolder };

// A folder's entries in name order with their 8.3 forms, computed once and kept until the
// folder's modification time (or identity) changes by another hand than the editor's. A listing
// taken within a moment of the folder's last change is not trusted to stay true, since a change
// in the same clock tick would not move the time: it is taken again next time. The editor's own
// changes are put in by hand, and the folder's new time is taken as the editor's own only when
// no other program changed it meanwhile: a folder of a few hundred names is read again at the
// end of the operation, a bigger one is looked at before and after each change.
struct Listing {
  std::vector<std::string> names;  // in name order
  std::vector<EntryType> types;    // of each name
  uint64_t names_sum = 0;          // the sum of the names' hashes, to check a folder quickly
  // The names by their capitals, so that a name is found in any case: a table, by linear
  // probing, of where each name's text lies in `text` (its size 0: a free slot) and the hash of
  // its capitals. A name taken out leaves its text behind until the table is made again.
  struct CapitalsTable {
    struct Slot {
      uint32_t at = 0, size = 0, hash = 0;
    };
    std::vector<Slot> slots;
    std::string text;
    std::size_t left_behind = 0;
  };
  CapitalsTable by_capitals;
  // The 8.3 forms and the lookup by them, worked out when first needed (a search of the folder,
  // a name with "~" in it): a plain 8.3 name is its own form, in capitals.
  bool aliased = false;
  std::vector<std::string> shorts;
  std::unordered_map<std::string, std::string> by_short;
  timespec modified{};
  dev_t device = 0;
  ino_t inode = 0;
  bool trusted = false;
  bool stale = false;  // the editor lost track of the folder: list it again
  unsigned looked_at = 0;  // the operation in which the folder was last checked
  bool own_changes = false;  // the editor changed the folder since its time was taken
};

// The folder's listing, from the cache while it holds (checked once per operation); null when
// the folder cannot be listed.
Listing* FolderListing(const std::string& host_dir);
// The host entry a DOS component names: by its 8.3 form, else by the host name itself in any
// case (the first in name order when several differ only in case).
bool FindHostName(Listing* listing, const std::string& component, std::string& host_name);
// The 8.3 forms of all names, in name order; of one name (empty when it is not there).
const std::vector<std::string>& ShortForms(Listing& listing);
std::string ShortFormOf(Listing& listing, const std::string& name);
EntryType TypeOf(const Listing& listing, const std::string& name);
// Around each change the editor makes to a folder: before it, and after an entry was added (or
// put in place of one of the same name) or removed, so that the kept listing stays in step.
void BeforeOwnChange(const std::string& host_path);
void NoteAdded(const std::string& host_path, EntryType type = EntryType::kUnknown);
void NoteRemoved(const std::string& host_path);
// The editor made or removed an entry that listings leave out (a run's private folder of the
// record of owned files): the folder's new time is the editor's own.
void NoteUnlisted(const std::string& host_path);
// Whether an operation is under way (see dos::Operation).
bool InOperation();

// --- resolution of DOS paths ---
enum class Last { kMustExist, kMayBeNew };

struct Resolved {
  int drive = 0;
  std::vector<std::string> parts;  // host names below the drive's root, the last one included
  std::string host_path;
  bool exists = false;
  EntryType type = EntryType::kUnknown;  // of the last part, as its folder's listing saw it
};

// The one pipeline every path goes through (dos_drives.cpp).
int Resolve(const std::string& dos_path, Last last, Resolved& out);

}  // namespace dos
