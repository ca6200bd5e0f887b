// The emulated DOS file system: drive letters mapped onto host folders, upper-case 8.3 names
// with stable ~N aliases, a current directory per drive, and DOS-style result codes.
// Everything above the platform reaches files only through this header; nothing here throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct stat;

namespace dos {

struct FileIdentity;

// Result codes as the DOS services give them; 0 is success.
enum DosResult : int {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidDrive = 15,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kReadFault = 30,
  kWriteFault = 29,
  kDiskFull = 39,
};

// Attribute bits of a directory entry and of a search mask.
enum Attribute : uint8_t {
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystem = 0x04,
  kVolumeId = 0x08,
  kDirectory = 0x10,
  kArchive = 0x20,
  kAnyFile = 0x3F,
};

using FileHandle = int;  // -1 when no file is open
constexpr FileHandle kNoFile = -1;

// Sets up the drive map: C: is the host root, Z: the program directory, then TRAXEL_DRIVES
// ("D=/mnt/music;C=/home/me") adds or replaces mappings; the host working directory becomes
// the current drive and directory. Called once at start-up and by tests (which map temporary
// folders); calling it again starts afresh.
void InitDrives(const std::string& program_directory_host);
// Adds or replaces one mapping (letter A..Z); the drive's current directory becomes its root.
// False when the host directory does not exist.
bool MountDrive(char letter, const std::string& host_directory);
void UnmountDrive(char letter);
// Makes a host directory the current drive and directory. When its DOS form would be longer
// than 64 characters (or no drive holds it), it is mounted at the next free letter from D:
// and the program starts in that drive's root. InitDrives does this for the working directory.
bool StartIn(const std::string& host_directory);

// One item of TRAXEL_DRIVES; an empty directory removes the drive.
struct DriveMapping {
  char letter = 'C';
  std::string host_directory;
};
// Parses "D=/mnt/music;C=/home/me"; items that are not LETTER=DIRECTORY are skipped and the
// first of them is described in error.
std::vector<DriveMapping> ParseDriveMap(const std::string& text, std::string& error);

// One operation of the editor (a load, a save, the drop of a song's files): while one is
// under way, each folder is checked against the disk once, so that a path resolved again and
// again costs no more than the first time. A change from outside made meanwhile is seen from
// the next operation on; the editor's own changes are seen at once. Operations nest.
class Operation {
 public:
  Operation();
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
};

// What an open asks for. A file that is only read is opened for reading, so read-only files
// (an installed demo song, a locked sample library) load; writing needs write permission.
enum class Access { kRead, kReadWrite };
int OpenFile(const std::string& dos_path, FileHandle& handle, Access access = Access::kRead);
// Creates a file or truncates an existing writable one (a file the user chose to overwrite);
// an existing read-only file is refused with kAccessDenied, and a new file is never created
// through a link.
int CreateFile(const std::string& dos_path, FileHandle& handle);
// Creates a file that must be new: kAccessDenied when any entry of that name is there (a
// file, a folder, a link even one that leads nowhere). It never truncates and never follows a
// link. Until it is deleted or Disown is called, the file counts as this run's own (see
// leftovers.h), so that a killed run has it removed at the next start.
int CreateNewFile(const std::string& dos_path, FileHandle& handle);
// Starts a file that is to take the place of target when it is complete: a new file, owned
// by this run, in the folder of the real target (where a link leads, so that the rename
// stays on one file system). kAccessDenied when the target is read-only or no file.
int CreateReplacement(const std::string& target_dos_path, FileHandle& handle);
// The same for a target named by its host path (a long name such as "My Song.wav" beside the
// song's own file).
int CreateHostReplacement(const std::string& target_host_path, FileHandle& handle);
// Closes a replacement; with keep it is put in the target's place (taking the target's
// permissions; a link keeps pointing at it), otherwise it is deleted. Any failure deletes it
// and leaves the target as it was. written, when given, is the file now in the target's place
// (empty unless it was put there).
int FinishReplacement(FileHandle handle, bool keep, FileIdentity* written = nullptr);
// Closes and deletes every file this run created new and still has open (a save or an
// extract cut short): for the exit chain.
void DeleteUnfinishedFiles();
// A file this run created that from now on is the user's: no later start removes it.
void Disown(const std::string& dos_path);
// The same for a file named by its host path; nothing for a file the run does not own.
void DisownHost(const std::string& host_path);
// A file this run put in place (an archive's member) that is its own as it is now: a later
// start removes it while it is still unchanged (see leftovers.h). False when it cannot be held.
bool Adopt(const std::string& dos_path);
// Block read and write; done is the number of bytes actually moved.
int ReadFile(FileHandle handle, void* buffer, uint32_t count, uint32_t& done);
int WriteFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t& done);
// Writes the parts one after another, whole, with as few system calls as the system allows.
struct ByteRange {
  const uint8_t* bytes = nullptr;
  std::size_t count = 0;
};
int WriteFileParts(FileHandle handle, const std::vector<ByteRange>& parts);
int SeekFile(FileHandle handle, int32_t position);  // from the start; negative: kInvalidFunction
int FilePosition(FileHandle handle, int32_t& position);
int FileSize(FileHandle handle, int32_t& size);
// closed, when given, is the file as it was closed.
int CloseFile(FileHandle handle, FileIdentity* closed = nullptr);
// Reads a whole file into contents.
int ReadWholeFile(const std::string& dos_path, std::string& contents);
int DeleteFile(const std::string& dos_path);
// Deletes the file at file.host_path only while it is still that file, unchanged, and no other
// editor holds it (see shared_locks.h); kAccessDenied otherwise, and for a read-only file.
int DeleteFileIfUnchanged(const FileIdentity& file);
// Renames within one directory or across directories of one drive; the target must not be
// read-only. Replaces an existing target (used to put a finished save in place), keeping the
// target's permissions, and writing through a link to the file it points at.
int RenameFile(const std::string& from_dos_path, const std::string& to_dos_path);
int MakeDirectory(const std::string& dos_path);

// One entry as a directory search returns it.
struct SearchRecord {
  uint8_t attribute = 0;
  uint32_t time = 0;  // packed DOS date (high word) and time (low word)
  int32_t size = 0;
  std::string name;   // the 8.3 form, upper case
  uint64_t device = 0, inode = 0;  // the host entry (through a link, what it leads to)
  // The search's snapshot of the directory and where the next entry is taken from.
  std::vector<SearchRecord> pending;
  std::size_t next = 0;
};
// Find-first/find-next with DOS wildcards on the 8.3 form. Normal files always match; hidden,
// system and directory entries only when their bits are in the mask; a mask of exactly
// kVolumeId finds nothing. Entries come in name order, "." and ".." first outside a root.
// kPathNotFound when the directory is missing, kNoMoreFiles when nothing (more) matches.
int FindFirst(const std::string& dos_pattern, uint8_t attribute_mask, SearchRecord& record);
// The same search giving only the folders among those entries, at less cost: the files are
// known from the folder's listing without a look at each.
int FindFirstFolder(const std::string& dos_pattern, uint8_t attribute_mask, SearchRecord& record);
int FindNext(SearchRecord& record);

// Packed DOS time stamp: date in the high word, time in the low word, local time.
uint32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second);

// Drives are numbered 0 = A: ... 25 = Z:.
int CurrentDrive();
int SetCurrentDrive(int drive);
// The current directory of a drive as "C:\DIR\SUB" (the root is "C:\"); drive -1 means the
// current drive.
int GetCurrentDirectory(int drive, std::string& dos_path);
// Changes the current directory of the path's drive (not the current drive itself, as DOS).
int ChangeDirectory(const std::string& dos_path);
// Free bytes of a drive (statvfs), capped at 2 GiB - 1; -1 when the drive does not exist.
int32_t FreeSpace(int drive);
// Free bytes of the file system that holds a folder (a drive may span several file systems:
// C: is the whole host); the drive's figure when the folder is not there, -1 without a drive.
int32_t FreeSpaceAt(const std::string& dos_directory);

// Translation between DOS paths and host paths (for the command interpreter and the command
// line). HostPath of a file that does not exist yet gives the host name it would be created
// with. Both fail (return false) for paths outside every drive.
bool HostPath(const std::string& dos_path, std::string& host_path);
bool DosPathOfHost(const std::string& host_path, std::string& dos_path);
// The full DOS form of a possibly relative DOS path ("SONG.MOD" -> "C:\MODS\SONG.MOD"), by
// its text alone; empty when the drive does not exist or the path climbs above the root.
std::string FullDosPath(const std::string& dos_path);
bool FileExists(const std::string& dos_path);

// Which host file a name stood for, and how it was then: the file itself is its device and
// inode; a change by another program shows in its size or modification time. Kept beside a
// DOS name so that the editor notices when the name has come to mean another file.
struct FileIdentity {
  std::string host_path;  // absolute; empty: no file
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  bool empty() const { return host_path.empty(); }
  bool SameFile(const FileIdentity& other) const {
    return !empty() && device == other.device && inode == other.inode;
  }
  // The same file, and nothing changed in it.
  bool Unchanged(const FileIdentity& other) const {
    return SameFile(other) && size == other.size && modified_ns == other.modified_ns;
  }
};
// The regular file a DOS path names now (through a link, the file it leads to); false, and
// an empty identity, when nothing regular is there.
bool IdentifyFile(const std::string& dos_path, FileIdentity& identity);
bool IdentifyHostFile(const std::string& host_path, FileIdentity& identity);
// The same for many files (a song's sample files), each folder looked into once for the files
// in it that follow one another: an empty identity for each that is not there.
std::vector<FileIdentity> IdentifyHostFiles(const std::vector<std::string>& host_paths);
// The same for a folder (its device and inode; size and time are not kept).
bool IdentifyHostFolder(const std::string& host_path, FileIdentity& identity);
// The folder a host file lies in (through a link, the folder of the file it leads to; for a
// name with no file, the folder of the name); false when that folder is not there.
bool IdentifyFolderOf(const std::string& host_path, FileIdentity& folder);
// The identity of a regular file from what a stat of it gave; false for anything else.
bool IdentityOf(const std::string& host_path, const struct stat& info, FileIdentity& identity);
// The file an open handle reads or writes, as it is now.
bool IdentifyOpenFile(FileHandle handle, FileIdentity& identity);
// The DOS path that names exactly this host file now (its 8.3 form or its alias at this
// moment, a long folder on a drive of its own); empty when no drive reaches it.
std::string DosPathOfFile(const FileIdentity& identity);
// The device a host folder lies on now, and whether that is its parent's device (no file
// system is mounted on it, as `mountpoint` tells); false when the folder is not there.
bool FolderDevice(const std::string& host_folder, uint64_t& device, bool& same_as_parent);
// One line of text for an identity ("DEVICE INODE SIZE TIME PATH"), for a restarted editor.
std::string IdentityText(const FileIdentity& identity);
bool IdentityFromText(const std::string& text, FileIdentity& identity);

// Real folders have long paths; the editor's texts hold 79 characters. These give a DOS form
// whose folder part is at most 64 characters and that names the same folder or file: a longer
// folder gets a drive of its own (one whose root it already is, or the next free letter from
// D:), never a cut path. Short texts, and texts whose folder does not exist, come back as
// they are; "" when a folder needs a drive and no letter is free.
std::string ShortDosFolder(const std::string& dos_folder);
std::string ShortDosPath(const std::string& dos_path);
// The attribute and size of whatever entry the path names, through the same name resolution
// as every open and create (8.3 form, alias or the host name in any case). A link that leads
// nowhere is there (kSystem, size 0). kFileNotFound / kPathNotFound when nothing is there.
int GetAttributes(const std::string& dos_path, uint8_t& attribute, int32_t& size);
// True when a create of that name would meet an entry that is already there.
bool NameInUse(const std::string& dos_path);
// CON, PRN, AUX, NUL, CLOCK$, COM1..9, LPT1..9 in any case, with or without an extension:
// names DOS keeps for its devices, which no file can have.
bool IsDeviceName(const std::string& name);
bool DirectoryExists(const std::string& dos_path);
// Whether new files can be made in a folder: the user may write it (for root, it has a write
// bit, as read-only files are judged) and its file system is not mounted read-only.
bool FolderWritable(const std::string& dos_path);

// The 8.3 form of a host name: itself upper-cased when it is a valid 8.3 name, otherwise the
// base of an alias with ~N left for the caller (exposed for tests of the alias rules).
bool IsValidShortName(const std::string& host_name);
// DOS wildcard matching on the 8.3 form: "*" fills the rest of the name or the extension with
// "?", and "?" matches any character or the blank padding.
bool MatchesPattern(const std::string& pattern, const std::string& short_name);
// All short names of one directory listing, in the order given (aliases numbered after
// sorting the host names so they stay stable).
std::vector<std::string> ShortNames(const std::vector<std::string>& host_names);

}  // namespace dos
