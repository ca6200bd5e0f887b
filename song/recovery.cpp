// Recovery copies: see recovery.h. The bytes are what Save would write (SaveModuleToMemory);
// they go into a temporary file that is renamed over the copy, so a copy is always whole.
#include "song/recovery.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/machine.h"
#include "platform/process.h"
#include "song/module_files.h"
#include "song/song.h"

namespace recovery {
namespace {

namespace fs = std::filesystem;

uint64_t g_unsaved_since = 0;  // 0: the song is saved (or none is loaded)
// Time of the last copy attempt, or of the first unsaved call while none has been made, on the
// clock of RefreshIfDue's caller.
uint64_t g_last_copy = 0;
// Lets RemoveCopy return at once while there is nothing to remove, as RefreshIfDue calls it each
// time it finds the song saved.
bool g_have_copy = false;

std::string OwnCopyPath() {
  const std::string folder = Folder();
  if (folder.empty()) return "";
  return folder + "/" + std::to_string(process::CurrentProcessId()) + ".mod";
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The ".part" file lies in the same folder, so the rename stays within one file system, and
  // LeftCopies passes over a leftover one by its extension.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the test, since a full disk may show only when the buffered bytes go out.
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

std::string TitleOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char title[20] = {};
  in.read(title, sizeof title);
  // A file shorter than 20 bytes gives only what was read.
  std::string name(title, static_cast<std::size_t>(in.gcount()));
  name = name.substr(0, name.find('\0'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string LocalTime(const fs::path& path) {
  std::error_code error;
  const auto stamp = fs::last_write_time(path, error);
  if (error) return "";
  const auto system = std::chrono::file_clock::to_sys(stamp);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace

std::string Folder() {
  const std::string data = machine::DataDirectoryHost();
  if (data.empty()) return "";
  std::error_code error;
  fs::create_directories(data + "/recovery", error);
  // The folder's presence decides, not the create call, which also returns false for a folder that
  // already exists.
  return fs::is_directory(data + "/recovery", error) ? data + "/recovery" : "";
}

bool WriteCopy() {
  const std::string path = OwnCopyPath();
  std::vector<uint8_t> bytes;
  std::string failed;
  // The module is encoded in memory first, so a sample that can't be read leaves the earlier copy
  // untouched.
  if (path.empty() || !SaveModuleToMemory(bytes, failed)) return false;
  if (!WriteWhole(path, bytes)) return false;
  g_have_copy = true;
  return true;
}

void RemoveCopy() {
  if (!g_have_copy) return;
  std::error_code ignored;
  fs::remove(OwnCopyPath(), ignored);
  g_have_copy = false;
}

void RefreshIfDue(uint64_t now_ms) {
  if (!g_song.loaded || g_song.saved) {
    g_unsaved_since = 0;
    RemoveCopy();
    return;
  }
  // The first unsaved call only starts the clock: begun at 10000 ms, the first copy is due at
  // 130000.
  if (g_unsaved_since == 0) g_unsaved_since = g_last_copy = now_ms;
  if (now_ms - g_last_copy < kRefreshMilliseconds) return;
  // Set before the write, so a failed copy is tried again after the full interval and not on the
  // next call.
  g_last_copy = now_ms;
  WriteCopy();
}

std::vector<Copy> LeftCopies() {
  std::vector<Copy> copies;
  const std::string folder = Folder();
  if (folder.empty()) return copies;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const fs::path& path = entry.path();
    const std::string stem = path.stem().string();
    if (path.extension() != ".mod" || stem.empty() ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    // Nine digits at most fit a 32-bit long, so std::stol can't throw.
    if (stem.size() > 9 || process::ProcessRunning(std::stol(stem))) continue;
    copies.push_back({path.string(), TitleOf(path.string()), LocalTime(path)});
  }
  // Directory order is unspecified; this is text order, so "1000.mod" comes before "999.mod".
  std::sort(copies.begin(), copies.end(),
            [](const Copy& a, const Copy& b) { return a.host_path < b.host_path; });
  return copies;
}

void Discard(const Copy& copy) {
  std::error_code ignored;
  fs::remove(copy.host_path, ignored);
}

std::string OfferText(const Copy& copy) {
  // An untitled song gives "Recover unsaved song from ...", without a doubled blank.
  const std::string name = copy.song_name.empty() ? "" : copy.song_name + " ";
  return "Recover unsaved song " + name + "from " + copy.written + " (Y/N) ?";
}

}  // namespace recovery
