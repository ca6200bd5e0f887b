// Fuzzes the 8.3 aliases: the input names up to eight host files of one folder (one a line)
// and then a DOS path. Every entry a search lists opens the very file it stands for, by its
// alias and as the path resolves it, and no DOS path leads out of its drive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_fs.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / "traxel-fuzz-short-names";
    dos::InitDrives("");
    for (char letter = 'A'; letter <= 'Z'; ++letter) dos::UnmountDrive(letter);
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& folder = Folder();
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder / "sub");
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const std::string dos_path = lines.back();
  lines.pop_back();
  std::set<std::string> names;
  for (std::string name : lines) {
    if (names.size() == 8) break;
    std::string clean;
    for (char c : name)
      if (c != '/' && c != '\0') clean += c;
    if (clean.empty() || clean == "." || clean == ".." || clean.size() > 60) continue;
    if (names.insert(clean).second) std::ofstream(folder / "sub" / clean) << clean;
  }
  dos::MountDrive('M', folder.string());
  dos::SetCurrentDrive('M' - 'A');

  std::set<std::string> seen;
  dos::SearchRecord record;
  for (int result = dos::FindFirst("M:\\SUB\\*.*", dos::kAnyFile, record); result == dos::kOk;
       result = dos::FindNext(record)) {
    if (record.name == "." || record.name == "..") continue;
    if (!seen.insert(record.name).second) std::abort();  // two entries, one alias
    std::string contents;
    if (dos::ReadWholeFile("M:\\SUB\\" + record.name, contents) != dos::kOk) std::abort();
    if (names.count(contents) == 0) std::abort();
    std::string host;
    if (!dos::HostPath("M:\\SUB\\" + record.name, host) || host != (folder / "sub" / contents).string())
      std::abort();  // the alias leads to another file than the one it lists
  }
  if (seen.size() != names.size()) std::abort();

  std::string host;
  if (dos::HostPath(dos_path, host)) {
    const std::string root = folder.string();
    if (host != root && host.compare(0, root.size() + 1, root + "/") != 0) std::abort();
    if (host.find("/../") != std::string::npos) std::abort();
  }
  return 0;
}
