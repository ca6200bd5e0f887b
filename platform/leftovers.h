// The files this run created and still owns (sample extracts, a save in progress), kept so that
// a run killed without its exit chain (SIGKILL, a power cut) has them removed at the next start,
// whatever moment the kill came at. Nothing else is ever touched: not a file of the user's, even
// one of the same name, nor one the user changed since.
//
// A new file is made in a private folder of the run beside it (".traxel-files-TAG") and only
// then linked under its real name, which the link never takes from an entry already there. So
// the hidden link stands from before the file has its name until the run gives it up: a file is
// this run's own exactly while it is the same file as its link. The record (".traxel-owned-
// NAMESPACE-PID" in the program directory) names these folders, the save's temporary files and
// the folders archives are unpacked into, and is written when an operation ends, not for each
// file.
#pragma once

#include <cstdint>
#include <string>

struct stat;

namespace leftovers {

// Called once at start-up before anything else: removes what ended runs left (records of
// processes that are gone), then keeps this run's record in the folder. Returns the number of
// files removed. An empty folder forgets this run's record (for tests).
int Start(const std::string& record_folder_host);
// Makes a new file as this run's own: never over an entry already there, a link included
// (errno EEXIST). An open read/write descriptor, or -1 with errno. `made_folder` is the run's
// private folder when this made it beside the file, else empty.
// When the caller just saw the file's folder as the one of folder_device and folder_inode, the
// name is given through the run's descriptor of that folder, not through the whole path.
int CreateOwned(const std::string& host_path, std::string& made_folder,
                uint64_t folder_device = 0, uint64_t folder_inode = 0);
// The run's open descriptor of a folder it makes files in, while that is still the folder of
// this device and inode (as the caller just saw it at that path); -1 otherwise.
int FolderDescriptor(const std::string& host_folder, uint64_t device, uint64_t inode);
// Whether a name is that of a run's private folder (no listing of the user's shows them).
bool IsPrivateFolderName(const std::string& name);
// The tag in the names only this run makes (a save's ".traxel-save-TAG-N").
const std::string& RunTag();
// Adds a file about to be made under a name only this run makes (a save's temporary file), so
// that a kill at any moment, even before the first byte, leaves nothing the next start keeps.
void OwnBeforeCreating(const std::string& host_path);
// A fresh folder in host_folder that only this user may enter (".traxel-unpack-TAG-N", which an
// archiver unpacks into), the run's own from before it exists: a run killed while it stands,
// in the editor or in the batch file after it, has it removed at the next start with all it
// holds. "" with errno when none could be made.
std::string MakeOwnedFolder(const std::string& host_folder);
// Removes such a folder and all it holds (a link itself, never what it leads to, and nothing
// outside it), and lets it go. False when something of it stays; the next start tries again.
bool RemoveOwnedFolder(const std::string& host_path);
// Takes a file the run put in place whole (an archive's member beside it) as its own, as it is
// now: held by a link in the run's folder beside it, so that a run killed meanwhile has it
// removed at the next start while it is still that file, unchanged. False when it cannot be
// held (no hard links there, not a plain file). `made_folder` as for CreateOwned.
bool Adopt(const std::string& host_path, std::string& made_folder);
// The owned file is as the run leaves it for now (info: a stat of it): a later start removes it
// only while its size and time are still these.
void Written(const std::string& host_path, const struct stat& info);
// Whether the run owns the file (made it, or holds it as put in place).
bool Owns(const std::string& host_path);
// The file is gone or has become the user's. Returns the run's private folder beside it when
// that went with it, else "".
std::string Release(const std::string& host_path);
// Writes what changed since the last call to the record, in one go (at the end of an
// operation; at once outside one).
void Flush();

}  // namespace leftovers
