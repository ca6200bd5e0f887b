// Open files of the emulated DOS file system: handles, open, create (new, truncating, or a
// replacement that takes a file's place only when complete and on the disk), read, write, seek,
// close, delete, rename, and the identity of the host file a name stands for. Callers above see
// result codes only; what a code means to the user is theirs to say. Names, folders and the
// resolution of DOS paths are dos_names.cpp's, dos_folders.cpp's and dos_drives.cpp's.
#include "platform/dos_fs.h"

#include "platform/dos_layers.h"
#include "platform/leftovers.h"
#include "platform/shared_locks.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace dos {
namespace {

constexpr int kFirstHandle = 5;             // 0..4 are the standard devices under DOS
constexpr int kMaxOpenFiles = 64;

struct OpenSlot {
  int fd = -1;
  std::string owned_host_path;  // set for a file this run created new
  std::string replaces;         // for a replacement: the host file it is to take the place of
  std::string named;            // and the target as named (a link to it, perhaps)
  std::string host_path;        // the host file the handle was opened on
};

std::vector<OpenSlot> g_open(kMaxOpenFiles);  // by handle - kFirstHandle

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

int* Slot(FileHandle handle) {
  const int index = handle - kFirstHandle;
  if (index < 0 || index >= kMaxOpenFiles || g_open[index].fd < 0) return nullptr;
  return &g_open[index].fd;
}

// The record lets go of a file; the run's private folder beside it may go with it.
void GiveUp(const std::string& host_path) {
  const std::string removed = leftovers::Release(host_path);
  if (!removed.empty()) NoteUnlisted(removed);
}

// A file this run made and gives up: deleted, its hidden link with it, in one change of the
// folder as the kept listing sees it.
void RemoveOwned(const std::string& host_path) {
  BeforeOwnChange(host_path);
  unlink(host_path.c_str());
  GiveUp(host_path);
  NoteRemoved(host_path);
}

// The record of owned files is written once an operation ends, at once outside one.
void RecordChanged() {
  if (!InOperation()) leftovers::Flush();
}

int TakeHandle(int fd, FileHandle& handle, const std::string& owned_host_path = "",
               const std::string& host_path = "") {
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    if (g_open[i].fd >= 0) continue;
    g_open[i] = {fd, owned_host_path, "", "", host_path.empty() ? owned_host_path : host_path};
    handle = kFirstHandle + i;
    return kOk;
  }
  close(fd);
  if (!owned_host_path.empty()) RemoveOwned(owned_host_path);
  return kTooManyOpenFiles;
}

// Makes a folder's entries (a rename into it) reach the disk.
bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// A path NormalHostPath would leave as it is (as identities keep them).
bool IsNormalHostPath(const std::string& path) {
  return !path.empty() && path[0] == '/' && (path.size() == 1 || path.back() != '/') &&
         path.find("//") == std::string::npos && path.find("/./") == std::string::npos &&
         path.find("/../") == std::string::npos && !path.ends_with("/.") &&
         !path.ends_with("/..");
}

}  // namespace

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

int OpenFile(const std::string& dos_path, FileHandle& handle, Access access) {
  const bool read_only = access == Access::kRead;
  handle = kNoFile;
  Resolved place;
  if (const int result = Resolve(dos_path, Last::kMustExist, place); result != kOk) return result;
  struct stat info;
  if (stat(place.host_path.c_str(), &info) != 0) return ErrnoResult(kFileNotFound);
  if (!S_ISREG(info.st_mode)) return kAccessDenied;
  if (!read_only && IsHostReadOnlyBeforeChange(place.host_path, info)) return kAccessDenied;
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
  if (!S_ISREG(info.st_mode) || IsHostReadOnlyBeforeChange(place.host_path, info))
    return kAccessDenied;
  const int fd = open(place.host_path.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return ErrnoResult(kAccessDenied);
  return TakeHandle(fd, handle, "", place.host_path);
}

int CreateNewFile(const std::string& dos_path, FileHandle& handle) {
  handle = kNoFile;
  Resolved place;
  if (const int result = Resolve(dos_path, Last::kMayBeNew, place); result != kOk) return result;
  if (place.exists) return kAccessDenied;
  // Any entry of the name, a link included wherever it points, refuses the create.
  BeforeOwnChange(place.host_path);
  std::string made_folder;
  // The folder as this operation saw it: the file is named through the run's descriptor of it.
  const Listing* folder = InOperation() ? FolderListing(ParentOf(place.host_path)) : nullptr;
  const int fd = leftovers::CreateOwned(place.host_path, made_folder, folder ? folder->device : 0,
                                        folder ? folder->inode : 0);
  if (!made_folder.empty()) NoteUnlisted(made_folder);
  if (fd < 0) return ErrnoResult(kAccessDenied);
  NoteAdded(place.host_path, EntryType::kFile);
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
    const bool link = S_ISLNK(info.st_mode);
    if ((link && stat(target.c_str(), &info) != 0) || !S_ISREG(info.st_mode) ||
        IsHostReadOnlyBeforeChange(target, info))
      return kAccessDenied;
    char real[PATH_MAX];
    if (link && !realpath(target.c_str(), real)) return kAccessDenied;
    if (link) target = real;
  }
  const std::string folder = target.substr(0, std::max<std::size_t>(target.rfind('/'), 1));
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary =
        JoinHost(folder, ".traxel-save-" + leftovers::RunTag() + "-" + std::to_string(++counter));
    BeforeOwnChange(temporary);
    leftovers::OwnBeforeCreating(temporary);  // a kill from here on leaves nothing behind
    const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = errno;
    if (fd < 0) leftovers::Release(temporary);
    if (fd < 0 && error == EEXIST) continue;
    errno = error;
    if (fd < 0) return ErrnoResult(kAccessDenied);
    NoteAdded(temporary, EntryType::kFile);
    const int result = TakeHandle(fd, handle, temporary);
    if (result == kOk) {
      g_open[handle - kFirstHandle].replaces = target;
      g_open[handle - kFirstHandle].named = NormalHostPath(target_host_path);
    }
    return result;
  }
  return kAccessDenied;
}

int FinishReplacement(FileHandle handle, bool keep, FileIdentity* written) {
  if (written) *written = FileIdentity{};
  if (!Slot(handle) || g_open[handle - kFirstHandle].replaces.empty()) return kInvalidHandle;
  const OpenSlot slot = g_open[handle - kFirstHandle];
  g_open[handle - kFirstHandle] = OpenSlot{};
  const std::string& temporary = slot.owned_host_path;
  const std::string& target = slot.replaces;
  int result = kOk;
  struct stat info;
  if (keep && stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode) || IsHostReadOnlyBeforeChange(target, info)) result = kAccessDenied;
    else fchmod(slot.fd, info.st_mode & 07777);
  }
  // The new bytes (and the old file's permissions) are on the disk before the rename puts them
  // in the old file's place, so that a power cut leaves the old module or the new one, never an
  // empty file.
  if (result == kOk && keep && fsync(slot.fd) != 0) result = kWriteFault;
  if (result == kOk && keep && written && fstat(slot.fd, &info) == 0)
    IdentityOf(slot.named, info, *written);
  if (close(slot.fd) != 0 && result == kOk) result = kWriteFault;
  BeforeOwnChange(temporary);
  BeforeOwnChange(target);
  if (result == kOk && keep && rename(temporary.c_str(), target.c_str()) != 0)
    result = ErrnoResult(kWriteFault);
  if (result == kOk && keep && !SyncFolder(ParentOf(target))) result = kWriteFault;
  if (result != kOk || !keep) unlink(temporary.c_str());
  NoteRemoved(temporary);
  if (result == kOk && keep) NoteAdded(target, EntryType::kFile);
  leftovers::Release(temporary);
  RecordChanged();
  if (written && (result != kOk || !keep)) *written = FileIdentity{};
  return keep ? result : kOk;
}

void DeleteUnfinishedFiles() {
  for (OpenSlot& slot : g_open) {
    if (slot.fd < 0 || slot.owned_host_path.empty()) continue;
    close(slot.fd);
    RemoveOwned(slot.owned_host_path);
    slot = OpenSlot{};
  }
  RecordChanged();
}

void Disown(const std::string& dos_path) {
  Resolved place;
  if (Resolve(dos_path, Last::kMustExist, place) == kOk) DisownHost(place.host_path);
}

void DisownHost(const std::string& host_path) {
  if (!leftovers::Owns(host_path)) return;
  BeforeOwnChange(host_path);
  GiveUp(host_path);
  RecordChanged();
}

bool Adopt(const std::string& dos_path) {
  Resolved place;
  if (Resolve(dos_path, Last::kMustExist, place) != kOk) return false;
  BeforeOwnChange(place.host_path);
  std::string made_folder;
  const bool held = leftovers::Adopt(place.host_path, made_folder);
  if (!made_folder.empty()) NoteUnlisted(made_folder);
  RecordChanged();
  return held;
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

int WriteFileParts(FileHandle handle, const std::vector<ByteRange>& parts) {
  int* fd = Slot(handle);
  if (!fd) return kInvalidHandle;
  std::vector<iovec> pieces;
  for (const ByteRange& part : parts) {
    if (part.count > 0) pieces.push_back({const_cast<uint8_t*>(part.bytes), part.count});
  }
  std::size_t first = 0;
  while (first < pieces.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
    ssize_t put = writev(*fd, pieces.data() + first, count);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return (errno == ENOSPC || errno == EDQUOT) ? kDiskFull : kWriteFault;
    if (put == 0) return kDiskFull;
    // A short write: on from the first byte not written.
    for (; first < pieces.size() && static_cast<std::size_t>(put) >= pieces[first].iov_len; ++first)
      put -= static_cast<ssize_t>(pieces[first].iov_len);
    if (put > 0) {
      pieces[first].iov_base = static_cast<uint8_t*>(pieces[first].iov_base) + put;
      pieces[first].iov_len -= static_cast<std::size_t>(put);
    }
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

int CloseFile(FileHandle handle, FileIdentity* closed) {
  if (closed) *closed = FileIdentity{};
  int* fd = Slot(handle);
  if (!fd) return kInvalidHandle;
  OpenSlot& slot = g_open[handle - kFirstHandle];
  const bool owned = !slot.owned_host_path.empty();
  struct stat info;
  if ((owned || closed) && fstat(*fd, &info) == 0) {
    if (closed) IdentityOf(slot.host_path, info, *closed);
    // What a later start compares against: the size and time the file has as this run left it.
    if (owned) leftovers::Written(slot.owned_host_path, info);
  }
  const int result = close(*fd);
  if (!slot.owned_host_path.empty()) RecordChanged();
  slot = OpenSlot{};
  return result == 0 ? kOk : kWriteFault;  // data that did not reach the disk is an error
}

// Removes the entry name of folder (AT_FDCWD: name is the path) that host_path names.
int RemoveEntry(int folder, const char* name, const std::string& host_path) {
  BeforeOwnChange(host_path);
  if (unlinkat(folder, name, 0) != 0) return ErrnoResult(kAccessDenied);
  GiveUp(host_path);
  NoteRemoved(host_path);
  RecordChanged();
  return kOk;
}

int DeleteFile(const std::string& dos_path) {
  Resolved place;
  if (const int result = Resolve(dos_path, Last::kMustExist, place); result != kOk) return result;
  struct stat info;
  if (stat(place.host_path.c_str(), &info) == 0 &&
      (S_ISDIR(info.st_mode) || IsHostReadOnlyBeforeChange(place.host_path, info)))
    return kAccessDenied;
  return RemoveEntry(AT_FDCWD, place.host_path.c_str(), place.host_path);
}

int DeleteFileIfUnchanged(const FileIdentity& file) {
  const std::string& host = file.host_path;
  // Within an operation, a folder the run makes files in is reached through its descriptor,
  // while it is the folder this operation saw at that path.
  const std::string parent = ParentOf(host);
  const Listing* seen = InOperation() ? FolderListing(parent) : nullptr;
  const int folder = seen ? leftovers::FolderDescriptor(parent, seen->device, seen->inode) : -1;
  const std::string name = folder >= 0 ? NameOf(host) : host;
  const int at = folder >= 0 ? folder : AT_FDCWD;
  const sharedlock::FileAlone alone(at, name);
  // Judged by the file the lock opened; one it could not open, by a look at the entry.
  struct stat info = alone.opened_info();
  if (alone.opened().empty() && fstatat(at, name.c_str(), &info, 0) != 0)
    return ErrnoResult(kFileNotFound);
  FileIdentity there;
  if (!alone.held() || !IdentityOf(host, info, there) || !there.Unchanged(file) ||
      IsHostReadOnlyBeforeChange(host, info))
    return kAccessDenied;
  return RemoveEntry(at, name.c_str(), host);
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
    if (!S_ISREG(info.st_mode) || IsHostReadOnlyBeforeChange(target, info)) return kAccessDenied;
    // A file put in place of another keeps its permissions, and a link keeps pointing at it.
    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved)) target = resolved;
    chmod(from.host_path.c_str(), info.st_mode & 07777);
  }
  BeforeOwnChange(from.host_path);
  BeforeOwnChange(target);
  if (rename(from.host_path.c_str(), target.c_str()) != 0) return ErrnoResult(kAccessDenied);
  NoteRemoved(from.host_path);
  NoteAdded(target);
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
  NoteAdded(place.host_path, EntryType::kFolder);
  return kOk;
}

bool FileExists(const std::string& dos_path) {
  Resolved place;
  struct stat info;
  if (Resolve(dos_path, Last::kMustExist, place) != kOk) return false;
  if (place.type != EntryType::kUnknown) return place.type == EntryType::kFile;
  return stat(place.host_path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IdentifyHostFile(const std::string& host_path, FileIdentity& identity) {
  identity = FileIdentity{};
  const std::string path = NormalHostPath(host_path);
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && IdentityOf(path, info, identity);
}

std::vector<FileIdentity> IdentifyHostFiles(const std::vector<std::string>& host_paths) {
  std::vector<FileIdentity> identities(host_paths.size());
  std::string open_folder;
  int folder = -1;
  for (std::size_t k = 0; k < host_paths.size(); ++k) {
    const std::string path =
        IsNormalHostPath(host_paths[k]) ? host_paths[k] : NormalHostPath(host_paths[k]);
    if (path.empty() || path == "/") continue;
    if (folder < 0 || ParentOf(path) != open_folder) {
      if (folder >= 0) close(folder);
      open_folder = ParentOf(path);
      folder = open(open_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    struct stat info;
    if (folder >= 0 && fstatat(folder, NameOf(path).c_str(), &info, 0) == 0)
      IdentityOf(path, info, identities[k]);
  }
  if (folder >= 0) close(folder);
  return identities;
}

bool IdentifyHostFolder(const std::string& host_path, FileIdentity& identity) {
  identity = FileIdentity{};
  const std::string path = NormalHostPath(host_path);
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  identity.host_path = path;
  identity.device = static_cast<uint64_t>(info.st_dev);
  identity.inode = static_cast<uint64_t>(info.st_ino);
  return true;
}

bool IdentifyFolderOf(const std::string& host_path, FileIdentity& folder) {
  const std::string path = NormalHostPath(host_path);
  if (path.empty()) return false;
  std::string where = ParentOf(path);
  struct stat info;
  char real[PATH_MAX];
  // Only a link needs its path walked; the folders on the way are compared by identity.
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && realpath(path.c_str(), real))
    where = ParentOf(real);
  return IdentifyHostFolder(where, folder);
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
  // "/.." is the parent the folder really lies in, even when a link on the path led to it.
  if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      stat((folder + "/..").c_str(), &parent) != 0)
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
