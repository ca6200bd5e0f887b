// Choosing the file that holds a loaded sample, naming new sample files so that nothing on disk
// is ever overwritten, deleting extract files when the song is dropped, and keeping each slot's
// sample bytes (with the identity of their file) while the song is loaded.
#include "song/sample_files.h"

#include <algorithm>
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

// The samples folder as the editor chose it: the setting's full form and the drive's host root
// when it was taken (either changing is a new choice), and the folder's host identity.
struct HeldFolder {
  std::string named;
  std::string drive_root;
  dos::FileIdentity folder;
};
HeldFolder g_samples_folder;

// A slot's sample as the editor took it: from which file (the slot's source text and the host
// file it named then) and its bytes; `told`: its file's change was reported.
struct HeldSample {
  std::string source;
  dos::FileIdentity file;
  SampleBytes bytes;
  bool told = false;
};
HeldSample g_held[kSlots + 1];

constexpr uint32_t kLargestSample = 2 * 65535;

// Where the slot reads its sample: its own file, else its extract file; a name without a
// folder lies in the samples folder.
std::string SourceOf(int slot) {
  const SampleSlot& s = g_song.samples[slot];
  const std::string& extract = g_song.extract_files[slot];
  std::string source = !s.file_name.empty() ? s.file_name.str() : extract == "*" ? "" : extract;
  if (source.empty() || source.find_first_of(":\\") != std::string::npos) return source;
  std::string folder = SamplesFolder();
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder + source;
}

bool IsHeld(int slot) {
  const HeldSample& held = g_held[slot];
  return held.bytes != nullptr && held.source == SourceOf(slot);
}

// The whole file (at most a sample's largest length) and the file it was read from.
SampleBytes ReadSample(const std::string& source, dos::FileIdentity& file) {
  dos::FileHandle handle = dos::kNoFile;
  if (source.empty() || dos::OpenFile(source, handle) != dos::kOk) return nullptr;
  auto bytes = std::make_shared<std::vector<uint8_t>>(kLargestSample);
  uint32_t done = 0;
  const bool read = dos::IdentifyOpenFile(handle, file) &&
                    dos::ReadFile(handle, bytes->data(), kLargestSample, done) == dos::kOk;
  dos::CloseFile(handle);
  if (!read) return nullptr;
  bytes->resize(done);
  bytes->shrink_to_fit();
  return bytes;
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

std::string SamplesFolder() {
  const std::string setting = g_settings.paths[kSamplesDir].str();
  const std::string named = UpperCase(dos::FullDosPath(setting));
  if (named.empty()) return setting;
  std::string root;
  dos::HostPath(named.substr(0, 3), root);
  HeldFolder& held = g_samples_folder;
  dos::FileIdentity now;
  if (held.named == named && held.drive_root == root &&
      dos::IdentifyHostFolder(held.folder.host_path, now) && now.SameFile(held.folder)) {
    std::string dos_path;
    if (dos::DosPathOfHost(now.host_path, dos_path)) {
      const std::string short_path = dos::ShortDosFolder(dos_path);
      if (!short_path.empty()) return short_path;
    }
  }
  held = HeldFolder{named, root, {}};
  std::string host;
  if (dos::HostPath(named, host)) dos::IdentifyHostFolder(host, held.folder);
  return named;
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
  std::string samples;
  {
    dos::Operation operation;  // one look at each folder on the way for all of these
    samples = dos::FullDosPath(SamplesFolder());
    // A samples drive that is not there is refused later, as a drive without room.
    if (samples.empty()) return g_settings.paths[kSamplesDir];
    if (dos::FolderWritable(samples)) return samples;
  }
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

void DeleteExtractFile(int slot, const std::string& extract_file) {
  const HeldSample& held = g_held[slot];
  const bool same_text = held.source == extract_file;  // as the load named both
  if (held.bytes == nullptr || held.file.empty() ||
      (!same_text &&
       UpperCase(dos::FullDosPath(held.source)) != UpperCase(dos::FullDosPath(extract_file)))) {
    DeleteUnlessUsedElsewhere(extract_file);  // never taken: by its name
    return;
  }
  // The file is looked for where the editor made it, whatever its DOS name means now.
  dos::DeleteFileIfUnchanged(held.file);
}

void DeleteExtractFiles(bool delete_all) {
  dos::Operation operation;  // every folder looked at once for all the song's files
  for (int slot = 1; slot <= kSlots; ++slot) {
    const std::string file = g_song.extract_files[slot].str();
    if (file.empty() || file == "*") continue;
    if (IsDeletedWithTheSong(file, delete_all)) DeleteExtractFile(slot, file);
  }
  ClearExtractFileTable();
  sharedlock::LetGoFiles();
}

void HoldSample(int slot) {
  if (slot < 1 || slot > kSlots) return;
  HeldSample& held = g_held[slot];
  held = HeldSample{SourceOf(slot), {}, nullptr};
  held.bytes = ReadSample(held.source, held.file);
}

void HoldSample(int slot, SampleBytes bytes) {
  if (slot < 1 || slot > kSlots) return;
  HeldSample& held = g_held[slot];
  held = HeldSample{SourceOf(slot), {}, std::move(bytes)};
  dos::IdentifyFile(held.source, held.file);
}

void HoldSample(int slot, SampleBytes bytes, const dos::FileIdentity& file) {
  if (slot < 1 || slot > kSlots) return;
  g_held[slot] = HeldSample{SourceOf(slot), file, std::move(bytes)};
}

SampleBytes SlotSample(int slot) {
  if (slot < 1 || slot > kSlots) return nullptr;
  if (!IsHeld(slot)) HoldSample(slot);
  return g_held[slot].bytes;
}

void DropHeldSamples() {
  for (HeldSample& held : g_held) held = HeldSample{};
}

std::string ChangedSampleFilesMessage() {
  std::vector<int> slots;
  std::vector<std::string> files;
  for (int slot = 1; slot <= kSlots; ++slot) {
    const HeldSample& held = g_held[slot];
    if (held.told || held.file.empty() || !IsHeld(slot)) continue;
    slots.push_back(slot);
    files.push_back(held.file.host_path);
  }
  const std::vector<dos::FileIdentity> now = dos::IdentifyHostFiles(files);
  std::vector<std::string> names;
  bool gone = true;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    HeldSample& held = g_held[slots[k]];
    const bool there = !now[k].empty();
    if (there && now[k].Unchanged(held.file)) continue;
    held.told = true;
    gone = gone && !there;
    const std::string name = FilePart(held.source);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  if (names.empty()) return "";
  std::string text = " * " + names[0];
  if (names.size() > 1) text += " and " + std::to_string(names.size() - 1) + " More";
  text += gone ? " Gone from Disk * " : " Changed on Disk * ";
  return text + (names.size() > 1 ? "The Song Keeps them as Loaded." : "The Song Keeps it as Loaded.") +
         "  Press any Key.";
}
