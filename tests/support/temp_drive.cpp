// Temporary drives for tests: a unique folder under the system's temporary directory, mounted
// through the DOS layer; the folder goes away with the object.
#include "tests/support/temp_drive.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/dos_fs.h"

namespace fs = std::filesystem;

// Makes a uniquely named host folder, mounts it under a drive letter and makes that drive current.
// The host path is what the methods share: the constructor sets it, the file helpers prefix it to
// relative names, and the destructor deletes the folder it names. The previously current drive is
// recorded before anything changes, so the destructor can return to it.
TempDrive::TempDrive(char letter) : letter_(letter), previous_drive_(dos::CurrentDrive()) {
  std::mt19937_64 random(std::random_device{}() ^
                         static_cast<uint64_t>(
                             std::chrono::steady_clock::now().time_since_epoch().count()));
  std::error_code error;
  for (int attempt = 0; attempt < 100 && host_.empty(); ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path(error) / ("traxel-test-" + std::to_string(random() % 100000000));
    // create_directory returns false for a folder that already exists, so a name in use costs one
    // of the 100 attempts and is not shared.
    if (fs::create_directory(candidate, error)) host_ = candidate.string();
  }
  // Drive numbers count from zero: 'T' gives 19. The letter must be upper case, as 't' would give
  // 51.
  mounted_ = !host_.empty() && dos::MountDrive(letter_, host_) &&
             dos::SetCurrentDrive(letter_ - 'A') == dos::kOk;
}

TempDrive::~TempDrive() {
  dos::UnmountDrive(letter_);
  dos::SetCurrentDrive(previous_drive_);
  std::error_code error;
  if (!host_.empty()) {
    // Read-only test files may sit in read-only folders; give write access back first.
    for (const auto& entry : fs::recursive_directory_iterator(host_, error))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(host_, error);
  }
}

std::string TempDrive::Dos(const std::string& relative) const {
  return std::string(1, letter_) + ":\\" + relative;
}

bool TempDrive::WriteHostFile(const std::string& relative, const std::string& bytes) const {
  std::error_code error;
  fs::create_directories(fs::path(HostPath(relative)).parent_path(), error);
  std::ofstream out(HostPath(relative), std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

std::string TempDrive::ReadHostFile(const std::string& relative) const {
  std::ifstream in(HostPath(relative), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDrive::HostFileExists(const std::string& relative) const {
  std::error_code error;
  return fs::exists(HostPath(relative), error);
}

bool TempDrive::MakeHostDirectory(const std::string& relative) const {
  std::error_code error;
  fs::create_directories(HostPath(relative), error);
  // create_directories returns false for a folder that is already there, so success is read from
  // the disk instead.
  return fs::is_directory(HostPath(relative), error);
}
