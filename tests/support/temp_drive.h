// A fresh temporary host folder mounted as a drive for one test, made the current drive in its
// root, and removed with everything in it when the test ends. Usage:
//   TempDrive drive;                        // T: by default
//   drive.WriteHostFile("My Song.mod", "abc");
//   dos::OpenFile("T:\\MYSONG~1.MOD", handle);
//   EXPECT_EQ(drive.ReadHostFile("song.mod"), "...");
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

// A scratch path in the temporary folder that no other test process uses: ctest runs a test on
// its own and in its program's whole run at the same time, and other checkouts run theirs.
inline std::string ScratchPath(const std::string& name) {
  return testing::TempDir() + "traxel-" + std::to_string(getpid()) + "-" + name;
}

class TempDrive {
 public:
  explicit TempDrive(char letter = 'T');
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  bool Ready() const { return mounted_; }  // false when no folder could be made or mounted
  char Letter() const { return letter_; }
  const std::string& Host() const { return host_; }  // the host folder, no trailing slash
  std::string HostPath(const std::string& relative) const { return host_ + "/" + relative; }
  std::string Dos(const std::string& relative = "") const;  // "T:\" followed by relative

  // Host-side access, bypassing the DOS layer; folders on the way are created.
  bool WriteHostFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadHostFile(const std::string& relative) const;  // empty when missing
  bool HostFileExists(const std::string& relative) const;
  bool MakeHostDirectory(const std::string& relative) const;

 private:
  char letter_;
  int previous_drive_;
  bool mounted_ = false;
  std::string host_;
};
