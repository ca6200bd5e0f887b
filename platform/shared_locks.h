// Locks that keep editors apart where they share folders, whatever their program folders are.
// A hand-off holds its folders (the program folder of the batch file, and for Convey the swap
// file's folder) from the save until the restarted editor has loaded the song again; the locks go
// with the editor into its next process image. A file of a samples folder that an editor uses
// is held while its song is loaded, and is deleted only when no other editor holds it.
#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>

#include "platform/dos_fs.h"

namespace sharedlock {

// --- Folders a hand-off uses ---

// Takes a host folder without waiting; false when another editor holds it. Taking a folder this
// editor holds already, by whatever name, succeeds.
bool TakeFolder(const std::string& host_directory);
bool HoldsFolder(const std::string& host_directory);
void ReleaseFolder(const std::string& host_directory);
void ReleaseFolders();

// The environment variable that hands the folders to the next process image of the editor,
// which then adopts them at start-up (and releases them once the song is loaded again).
std::pair<std::string, std::string> PassOn();
void Adopt();

// --- Files of a shared samples folder ---

// Holds a file this editor uses until LetGoFiles. False when another editor is deleting it or
// the path no longer names the file opened: the caller takes another file.
bool UseFile(const std::string& host_path);
void LetGoFiles();

// The way to delete such a file: while it lives, the file is held alone when no other editor
// uses it (held() true), so no editor takes it up between the look and the removal. A file that
// cannot be opened or locked at all counts as held: no editor can be using it through a hold.
class FileAlone {
 public:
  explicit FileAlone(const std::string& host_path);
  // The same for the entry `name` of an open folder (AT_FDCWD: name is a path).
  FileAlone(int folder, const std::string& name);
  ~FileAlone();
  FileAlone(const FileAlone&) = delete;
  FileAlone& operator=(const FileAlone&) = delete;
  bool held() const { return held_; }
  // The file the lock opened, as it was when locked (named by the path or name given); empty
  // when it could not be opened.
  const dos::FileIdentity& opened() const { return opened_; }
  // Its permission bits and owner as locked (valid while opened() is not empty).
  const struct stat& opened_info() const { return info_; }

 private:
  int descriptor_ = -1;
  bool held_ = true;
  dos::FileIdentity opened_;
  struct stat info_ {};
};

}  // namespace sharedlock
