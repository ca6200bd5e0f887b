// Choosing the file that holds a loaded sample, naming new sample files so that nothing on disk
// is ever overwritten, and deleting extract files when the song is dropped.
#include "song/sample_files.h"

#include <random>

#include "platform/dos_fs.h"
#include "platform/machine.h"
#include "platform/shared_locks.h"
#include "song/song.h"
#include "ui/paths.h"
#include "ui/settings.h"
#include "ui/text.h"

namespace {

// "Exists" as the create would see it: any entry of that name, found the way every open and
// create finds it, so a long host name or a link that leads nowhere is never taken as free.
bool FindFile(const std::string& name, int32_t& size) {
  uint8_t attribute = 0;
  return dos::GetAttributes(name, attribute, size) == dos::kOk;
}

bool FileFound(const std::string& name) { return dos::NameInUse(name); }

char RandomLetter() {
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> letter(0, 23);  // "A".."X"
  return static_cast<char>('A' + letter(generator));
}

bool IsNameCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Removes a disk prefix such as "ST-01:", "ST:" or "ST01" from a sample name.
std::string WithoutDiskPrefix(const std::string& name) {
  if (name.size() <= 5 || UpperCase(name.substr(0, 2)) != "ST") return name;
  const char third = name[2];
  if (third == ':') return name.substr(3);
  if (third == '-') return name.substr(6);
  if (third >= '0' && third <= '9') return name.substr(4);
  return name;
}

// Whether an earlier slot of this load wrote its data into the file: two samples of one name
// and length must not share the first one's data.
bool ExtractedForAnotherSlot(int slot, const std::string& file) {
  const std::string path = UpperCase(dos::FullDosPath(file));
  for (int r = 1; r <= kSlots; ++r) {
    if (r != slot && UpperCase(g_song.extract_files[r].str()) == path) return true;
  }
  return false;
}

}  // namespace

bool UseSampleFile(const std::string& file) {
  std::string host;
  return dos::HostPath(file, host) && sharedlock::UseFile(host);
}

void DeleteUnlessUsedElsewhere(const std::string& file) {
  std::string host;
  if (!dos::HostPath(file, host)) return;
  const sharedlock::FileAlone alone(host);
  if (alone.held()) dos::DeleteFile(file);
}

std::string UnusedTemporaryName(const std::string& directory, const std::string& prefix) {
  std::string name;
  do {
    name = prefix.substr(0, 2);
    for (int i = 0; i < 6; ++i) name += RandomLetter();
    name += ".$$$";
  } while (FileFound(directory + name));
  return name;
}

std::string NewSampleFileName(const std::string& sample_name, const std::string& directory) {
  std::string name = UpperCase(sample_name);
  std::string kept;
  for (char c : name) {
    if (IsNameCharacter(c)) kept += c;
  }
  if (kept != name) name = kept.size() < 2 ? "$$" : kept;
  if (name.size() > 8) name.resize(8);
  if (name.empty()) name = "$$";
  // A device name (AUX, CON, COM1 ...) is no file: such a name takes a temporary name.
  if (name != "$$" && !dos::IsDeviceName(name) && !FileFound(directory + name + ".SAM")) {
    return name + ".SAM";
  }
  if (name.size() == 1) name += '$';
  return UnusedTemporaryName(directory, name);
}

std::string ExtractFolder(std::string& note) {
  note.clear();
  const std::string samples = dos::FullDosPath(g_settings.paths[kSamplesDir]);
  // A samples drive that is not there is refused later, as a drive without room.
  if (samples.empty()) return g_settings.paths[kSamplesDir];
  if (dos::FolderWritable(samples)) return samples;
  std::string fallback;
  const std::string host = machine::CacheFolderHost("samples");
  if (host.empty() || !dos::DosPathOfHost(host, fallback)) return samples;
  fallback = dos::ShortDosFolder(fallback);
  if (fallback.empty()) return samples;
  note = samples + " is read-only: samples kept in " + host;
  return fallback;
}

SampleTarget ChooseSampleTarget(int slot, const std::string& sample_name, int32_t length_bytes) {
  std::string name = sample_name;
  if (g_settings.sample_upcase) name = UpperCase(name);
  if (g_settings.delete_st) name = WithoutDiskPrefix(name);

  const SampleMapEntry* entry = nullptr;
  for (const SampleMapEntry& candidate : g_settings.sample_map) {
    if (candidate.sample_name == name) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) return {NewSampleFileName(name), false};

  g_song.samples[slot].picture = entry->picture;
  if (entry->file_name.empty() || dos::IsDeviceName(FilePart(entry->file_name.str())))
    return {NewSampleFileName(name), false};
  int32_t size = 0;
  if (!FindFile(entry->file_name, size)) return {entry->file_name, false};
  // Held before it is taken: another editor that made the file must not delete it meanwhile.
  if (size == length_bytes && !ExtractedForAnotherSlot(slot, entry->file_name) &&
      UseSampleFile(entry->file_name)) {
    return {entry->file_name, true};
  }
  return {NewSampleFileName(name), false};
}

bool IsDeletedWithTheSong(const std::string& extract_file, bool delete_all) {
  return delete_all || extract_file.find(".$$$") != std::string::npos;
}

void DeleteExtractFiles(bool delete_all) {
  dos::Operation operation;  // every folder looked at once for all the song's files
  for (int slot = 1; slot <= kSlots; ++slot) {
    const std::string& file = g_song.extract_files[slot];
    if (file.empty() || file == "*") continue;
    if (IsDeletedWithTheSong(file, delete_all)) DeleteUnlessUsedElsewhere(file);
  }
  ClearExtractFileTable();
  sharedlock::LetGoFiles();
}
