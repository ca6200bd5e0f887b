// Sample installation and wiping: the checks on the file, the name question, the [SAMPLES]
// map with its names and pictures, and the rule for which extract files a wipe deletes.
#include "screens/sample_install.h"

#include "history/history.h"
#include "platform/dos_fs.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/paths.h"
#include "ui/settings.h"
#include "ui/text.h"

namespace {

constexpr const char* kCannotOpen =
    "WARNING.  Invalid Sample File Specified.  Sample Not Installed.";
constexpr const char* kBadSize = "WARNING.  Invalid Sample.  0 bytes or greater than 128kb.";

const SampleMapEntry* FindByFileName(const std::string& file_part) {
  for (const SampleMapEntry& entry : g_settings.sample_map) {
    if (entry.file_name == file_part) return &entry;
  }
  return nullptr;
}

// Opens the file as the program opens every existing file (read and write, so a read-only
// file fails) and reads its size. False when it cannot be opened.
bool ReadFileSize(const std::string& path, int32_t& size) {
  dos::FileHandle handle = dos::kNoFile;
  if (dos::OpenFile(path, handle) != dos::kOk) return false;
  size = 0;
  dos::FileSize(handle, size);
  dos::CloseFile(handle);
  return true;
}

bool ValidSize(int32_t size) { return size >= 1 && size <= kMaxSampleBytes; }

void InstallFromMap(SampleSlot& slot, int number, const std::string& path,
                    const SampleMapEntry& entry) {
  slot.file_name = path;
  int32_t size = 0;
  if (!ReadFileSize(path, size)) {
    MessageKey(100, 200, kCannotOpen);
    g_song.extract_files[number].clear();
    return;
  }
  slot.length = size;
  if (!ValidSize(size)) {
    MessageKey(100, 200, kBadSize);
    return;
  }
  slot.picture = entry.picture;
  slot.name = entry.sample_name.str();
  slot.allocated = true;
}

void InstallNamed(SampleSlot& slot, int number, const std::string& path) {
  if (MessageKey(50, 200, "Press [Esc] to Cancel or any key to Enter the Sample Name.") == kEsc) {
    return;
  }
  slot.name = InputText(50, 200, 22);
  slot.allocated = true;
  slot.file_name = path;
  g_song.extract_files[number] = "*";
  int32_t size = 0;
  if (!ReadFileSize(path, size)) {
    MessageKey(100, 200, kCannotOpen);
    slot.allocated = false;
    g_song.extract_files[number].clear();
    return;
  }
  slot.length = size;
  if (!ValidSize(size)) {
    MessageKey(100, 200, kBadSize);
    slot.allocated = false;
    return;
  }
  const std::string lookup = PictureLookupName(slot.name);
  for (const SampleMapEntry& entry : g_settings.sample_map) {
    if (entry.sample_name == lookup) slot.picture = entry.picture;  // the last match wins
  }
}

}  // namespace

std::string PictureLookupName(const std::string& name) {
  if (!g_settings.delete_st || name.size() <= 5 || UpperCase(name.substr(0, 2)) != "ST") {
    return name;
  }
  const char third = name[2];
  if (third == ':') return name.substr(3);
  if (third == '-') return name.substr(6);
  if (third >= '0' && third <= '9') return name.substr(4);
  return name;
}

void InstallSample(int number, const std::string& path) {
  SampleSlot& slot = g_song.samples[number];
  if (slot.allocated) {
    if (MessageKey(100, 200, "Already Active.  Are you Sure (Y/N) ?") != 'Y') return;
    slot.data = nullptr;  // a buffer exists only while a module is loaded or saved
    WipeSample(number);
  }
  EndHistoryForSampleFiles();
  slot.volume = g_settings.default_sample_volume;
  slot.loop_start = 0;
  slot.loop_end = 0;
  slot.data = nullptr;
  slot.finetune = 0;
  slot.stored_name.clear();
  const std::string upper = UpperCase(path);
  if (const SampleMapEntry* entry = FindByFileName(FilePart(upper))) {
    InstallFromMap(slot, number, upper, *entry);
  } else {
    InstallNamed(slot, number, upper);
  }
}

void WipeSample(int number) {
  EndHistoryForSampleFiles();
  SampleSlot& slot = g_song.samples[number];
  const std::string& extract = g_song.extract_files[number];
  if (!extract.empty() && extract != "*" &&
      (extract.find(".$$$") != std::string::npos || g_settings.delete_all_temps)) {
    dos::DeleteFile(extract);
  }
  slot.allocated = false;
  slot.length = 0;
  slot.name.clear();
  slot.stored_name.clear();
  slot.finetune = 0;
  slot.file_name.clear();
  g_song.extract_files[number].clear();
}
