// Sample installation and wiping: the checks on the file, the name question, the [SAMPLES]
// map with its names and pictures, and the rule for which extract files a wipe deletes.
// A sound file is converted into a new sample file first; any other file is taken raw.
#include "screens/sample_install.h"

#include <algorithm>
#include <vector>

#include "history/history.h"
#include "platform/dos_fs.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "sound_files/sound_files.h"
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

void LookUpPicture(SampleSlot& slot) {
  const std::string lookup = PictureLookupName(slot.name);
  for (const SampleMapEntry& entry : g_settings.sample_map) {
    if (entry.sample_name == lookup) slot.picture = entry.picture;  // the last match wins
  }
}

bool ValidSize(int32_t size) { return size >= 1 && size <= kMaxSampleBytes; }

// Every file a sample was installed from in this run, by its host path (or its DOS path when
// it has none), so that no export ever writes over one.
std::vector<std::string> sample_sources;

std::string FileIdentity(const std::string& dos_path) {
  std::string host;
  return dos::HostPath(dos_path, host) ? host : UpperCase(dos::FullDosPath(dos_path));
}

void NoteSampleSource(const std::string& path) {
  const std::string identity = FileIdentity(path);
  if (std::find(sample_sources.begin(), sample_sources.end(), identity) == sample_sources.end()) {
    sample_sources.push_back(identity);
  }
}

enum class RawInstall { kInstalled, kCancelled, kRefused };

// The checks of a raw install, worked out on a copy of the slot (and of its extract entry), so
// that a refused file leaves the slot exactly as it was.
RawInstall InstallFromMap(SampleSlot& slot, std::string& extract, const std::string& path,
                          const SampleMapEntry& entry) {
  int32_t size = 0;
  if (!ReadFileSize(path, size)) {
    MessageKey(100, 200, kCannotOpen);
    return RawInstall::kRefused;
  }
  if (!ValidSize(size)) {
    MessageKey(100, 200, kBadSize);
    return RawInstall::kRefused;
  }
  slot.file_name = path;
  slot.length = size;
  slot.picture = entry.picture;
  slot.name = entry.sample_name.str();
  slot.allocated = true;
  if (extract == "*") extract.clear();
  return RawInstall::kInstalled;
}

RawInstall InstallNamed(SampleSlot& slot, std::string& extract, const std::string& path) {
  if (MessageKey(50, 200, "Press [Esc] to Cancel or any key to Enter the Sample Name.") == kEsc) {
    return RawInstall::kCancelled;
  }
  const std::string name = InputText(50, 200, 22);
  int32_t size = 0;
  if (!ReadFileSize(path, size)) {
    MessageKey(100, 200, kCannotOpen);
    return RawInstall::kRefused;
  }
  if (!ValidSize(size)) {
    MessageKey(100, 200, kBadSize);
    return RawInstall::kRefused;
  }
  slot.name = name;
  slot.allocated = true;
  slot.file_name = path;
  slot.length = size;
  extract = "*";
  LookUpPicture(slot);
  return RawInstall::kInstalled;
}

// Whether a slot's data lies in the file, as its own file or as its extract file.
bool UsedByASlot(const std::string& path) {
  const std::string file = UpperCase(path);
  for (int r = 1; r <= kSlots; ++r) {
    if (UpperCase(g_song.extract_files[r].str()) == file ||
        UpperCase(g_song.samples[r].file_name.str()) == file) {
      return true;
    }
  }
  return false;
}

// A dropped extract file goes by the rule of dropping the song, unless a slot still uses it.
void DeleteDroppedExtractFile(int number, const std::string& extract) {
  if (extract.empty() || extract == "*") return;
  if (!IsDeletedWithTheSong(extract, g_settings.delete_all_temps) || UsedByASlot(extract)) return;
  DeleteExtractFile(number, extract);
}

void InstallRaw(int number, const std::string& path) {
  SampleSlot& slot = g_song.samples[number];
  const bool replacing = slot.allocated;
  SampleSlot fresh = slot;
  std::string extract = g_song.extract_files[number].str();
  if (replacing) {  // as a wipe leaves it
    fresh.allocated = false;
    fresh.length = 0;
    fresh.name.clear();
    fresh.file_name.clear();
    extract.clear();
  }
  fresh.volume = g_settings.default_sample_volume;
  fresh.loop_start = 0;
  fresh.loop_end = 0;
  fresh.data = nullptr;  // a buffer exists only while a module is loaded or saved
  fresh.finetune = 0;
  fresh.stored_name.clear();
  const SampleMapEntry* entry = FindByFileName(FilePart(path));
  const RawInstall outcome = entry != nullptr ? InstallFromMap(fresh, extract, path, *entry)
                                               : InstallNamed(fresh, extract, path);
  // A cancel at the name question, like a refusal, leaves the slot as it was.
  if (outcome != RawInstall::kInstalled) return;
  UseSampleFile(path);  // another editor that made the file keeps it while the slot reads it
  KeepSampleBytes(number);
  const std::string dropped = g_song.extract_files[number].str();
  slot = fresh;
  g_song.extract_files[number] = extract;
  if (replacing) DeleteDroppedExtractFile(number, dropped);
  HoldSample(number);
}

// --- sound files ---

enum class Probe { kRaw, kSound, kRefused };

void RefuseSoundFile(const std::string& reason) {
  MessageKey(20, 200, "Sound file refused: " + reason.substr(0, 55));
}

// Decodes the file when it is a sound file. A damaged one is reported and refused; a file that
// cannot be opened goes the raw way, which reports it.
Probe ProbeSoundFile(const std::string& path, sound::DecodedSound& decoded) {
  dos::FileHandle handle = dos::kNoFile;
  if (dos::OpenFile(path, handle) != dos::kOk) return Probe::kRaw;
  std::string reason;
  const sound::SoundKind kind =
      sound::DecodeSoundFile(handle, FilePart(path), kMaxSampleBytes, decoded, reason);
  dos::CloseFile(handle);
  if (kind == sound::SoundKind::kNotSound) return Probe::kRaw;
  if (kind == sound::SoundKind::kSound) return Probe::kSound;
  RefuseSoundFile(reason);
  return Probe::kRefused;
}

bool AcceptLength(const sound::DecodedSound& decoded) {
  if (decoded.full_length <= kMaxSampleBytes) return true;
  return AskYesNo(100, 200, "Sample is " + std::to_string(decoded.full_length) + " bytes, max " +
                                std::to_string(kMaxSampleBytes) + ".  Cut it (Y/N) ?");
}

// Which channel a file with sides that differ gives; false on Esc.
bool ChooseChannels(const sound::DecodedSound& decoded, sound::Channels& channels) {
  channels = sound::Channels::kMix;
  const sound::ChannelLevels levels = sound::CompareChannels(decoded);
  if (!levels.differ) return true;
  if (levels.mix_cancels) {
    MessageKey(100, 200, "The two sides cancel out: their mix is near silence.");
  }
  for (;;) {
    switch (MessageKey(100, 200, "L)eft, R)ight or M)ix ?")) {
      case 'L': channels = sound::Channels::kLeft; return true;
      case 'R': channels = sound::Channels::kRight; return true;
      case 'M':
      case kEnter: return true;
      case kEsc: return false;
      default: break;
    }
  }
}

// The converted sample, with a word when it had to be scaled down to fit; false when the
// user cancelled or the conversion failed (reported).
bool ConvertChosen(const sound::DecodedSound& decoded, sound::SoundSample& converted) {
  sound::Channels channels = sound::Channels::kMix;
  if (!AcceptLength(decoded) || !ChooseChannels(decoded, channels)) return false;
  std::string reason;
  if (!sound::ConvertSound(decoded, channels, kMaxSampleBytes, converted, reason)) {
    RefuseSoundFile(reason);
    return false;
  }
  if (converted.gain_db < 0) {
    char gain[16];
    std::snprintf(gain, sizeof gain, "%.1f", converted.gain_db);
    MessageKey(60, 200, std::string("The sound goes above full scale: scaled by ") + gain +
                            " dB to fit.");
  }
  return true;
}

// The file's own name without its extension, as the host has it ("Grand Piano.flac").
std::string LongFileName(const std::string& path) {
  std::string host;
  if (!dos::HostPath(path, host)) return SplitPath(path).base;
  std::string name = host.substr(host.find_last_of('/') + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
    name.resize(dot);
  }
  name = sound::AsciiText(name);
  return name.empty() ? SplitPath(path).base : name;
}

// The name from the [SAMPLES] entry, or asked for; an empty answer takes the file's title or,
// without one, the file's own long name. False on Esc.
bool NameConverted(const std::string& path, const sound::DecodedSound& decoded,
                   std::string& name, int16_t& picture) {
  if (const SampleMapEntry* entry = FindByFileName(FilePart(path))) {
    name = entry->sample_name.str();
    picture = entry->picture;
    return true;
  }
  if (MessageKey(50, 200, "Press [Esc] to Cancel or any key to Enter the Sample Name.") == kEsc) {
    return false;
  }
  name = InputText(50, 200, 22);
  if (name.empty()) name = decoded.title.empty() ? LongFileName(path) : decoded.title;
  return true;
}

std::string SamplesDirectory() {
  std::string directory = dos::FullDosPath(SamplesFolder());
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  return directory;
}

// A new file, as loading writes: it never replaces one that is there.
bool WriteSampleFile(const std::string& path, const std::vector<int8_t>& data) {
  dos::FileHandle handle = dos::kNoFile;
  if (dos::CreateNewFile(path, handle) != dos::kOk) return false;
  uint32_t done = 0;
  const int written = dos::WriteFile(handle, data.data(), static_cast<uint32_t>(data.size()), done);
  const int closed = dos::CloseFile(handle);
  if (written != dos::kOk || closed != dos::kOk || done != data.size()) {
    dos::DeleteFile(path);
    return false;
  }
  // One that dropping the song keeps is the user's from now on.
  if (!IsDeletedWithTheSong(path, g_settings.delete_all_temps)) dos::Disown(path);
  return true;
}

// The converted sample goes into a new sample file in the samples directory, which becomes the
// slot's extract file; the slot changes only once that file is written.
void InstallConverted(int number, const std::string& path, const sound::DecodedSound& decoded) {
  SampleSlot& slot = g_song.samples[number];
  std::string name;
  int16_t picture = slot.picture;
  sound::SoundSample converted;
  if (!ConvertChosen(decoded, converted) || !NameConverted(path, decoded, name, picture)) return;
  std::string target;
  if (!WriteNewSampleFile(name, converted.data, target)) {
    MessageKey(100, 200, "WARNING.  Cannot write " + FilePart(target) + ".  Sample Not Installed.");
    return;
  }
  KeepSampleBytes(number);
  if (slot.allocated) WipeSample(number);
  const auto length = static_cast<int32_t>(converted.data.size());
  const auto loop_end = static_cast<int32_t>(std::min<int64_t>(converted.loop_end, length) / 2);
  const auto loop_start = static_cast<int32_t>(converted.loop_start / 2);
  slot.volume = g_settings.default_sample_volume;
  slot.loop_start = loop_end > loop_start ? loop_start : 0;
  slot.loop_end = loop_end > loop_start ? loop_end : 0;
  slot.data = nullptr;
  slot.finetune = 0;
  slot.stored_name.clear();
  slot.length = length;
  slot.name = name;
  slot.picture = picture;
  if (FindByFileName(FilePart(path)) == nullptr) LookUpPicture(slot);
  slot.file_name.clear();
  slot.allocated = true;
  g_song.extract_files[number] = target;
  HoldSample(number, std::make_shared<const std::vector<uint8_t>>(converted.data.begin(),
                                                                  converted.data.end()));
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
  if (slot.allocated && AnswerKey(100, 200, "Already Active.  Are you Sure (Y/N) ?") != 'Y') {
    return;
  }
  const std::string upper = UpperCase(path);
  NoteSampleSource(upper);
  sound::DecodedSound decoded;
  switch (ProbeSoundFile(upper, decoded)) {
    case Probe::kRefused: return;
    case Probe::kSound: InstallConverted(number, upper, decoded); return;
    case Probe::kRaw: break;
  }
  InstallRaw(number, upper);
}

bool HoldsASample(const std::string& path) {
  const std::string identity = FileIdentity(path);
  for (int r = 1; r <= kSlots; ++r) {
    for (const std::string& file : {g_song.samples[r].file_name.str(), g_song.extract_files[r].str()}) {
      if (!file.empty() && file != "*" && FileIdentity(file) == identity) return true;
    }
  }
  return std::find(sample_sources.begin(), sample_sources.end(), identity) != sample_sources.end();
}

bool WriteNewSampleFile(const std::string& name, const std::vector<int8_t>& data,
                        std::string& path) {
  const std::string directory = SamplesDirectory();
  path = directory + NewSampleFileName(name, directory);
  return WriteSampleFile(path, data);
}

void ReplaceSampleFile(int number, const std::string& path) {
  KeepSampleBytes(number);
  const std::string dropped = g_song.extract_files[number].str();
  g_song.samples[number].file_name.clear();
  g_song.extract_files[number] = path;
  DeleteDroppedExtractFile(number, dropped);
  HoldSample(number);
}

void WipeSample(int number) {
  KeepSampleBytes(number);
  SampleSlot& slot = g_song.samples[number];
  const std::string extract = g_song.extract_files[number].str();
  slot.allocated = false;
  slot.length = 0;
  slot.name.clear();
  slot.stored_name.clear();
  slot.finetune = 0;
  slot.file_name.clear();
  g_song.extract_files[number].clear();
  DeleteDroppedExtractFile(number, extract);
  HoldSample(number);  // no sample now
}
