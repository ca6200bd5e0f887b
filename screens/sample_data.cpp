// Exporting and normalising a slot's sample: the data is the sample as the song keeps it, and
// what is written always goes to a file of its own, never over the file of a sample.
#include "screens/sample_data.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "screens/sample_install.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "sound_files/sound_files.h"
#include "ui/dialogs.h"
#include "ui/paths.h"
#include "ui/text.h"

namespace {

bool SlotIsEmpty(int number) {
  if (g_song.samples[number].allocated) return false;
  MessageKey(100, 200, "Slot " + std::to_string(number) + " is empty");
  return true;
}

std::string SlotSource(int number) {
  const SampleSlot& slot = g_song.samples[number];
  return slot.file_name.empty() ? g_song.extract_files[number].str() : slot.file_name.str();
}

// The slot's sample as the song keeps it.
bool ReadSlotData(int number, std::vector<int8_t>& data) {
  const auto length = static_cast<size_t>(std::max(g_song.samples[number].length, 0));
  const SampleBytes bytes = SlotSample(number);
  if (bytes != nullptr && bytes->size() >= length) {
    data.assign(bytes->begin(), bytes->begin() + static_cast<long>(length));
    return true;
  }
  MessageKey(100, 200, "WARNING.  Cannot read the sample from " + FilePart(SlotSource(number)) + ".");
  return false;
}

// --- WAV out ---

std::string ExportPath(const std::string& name) {
  return dos::FullDosPath(PathInConfiguredDirectory(kModsDir, name));
}

// The sample's letters and digits, at most 8; SAMPLE07 for a sample without any.
std::string WavBase(int number) {
  std::string base;
  for (char c : UpperCase(g_song.samples[number].name.str())) {
    if (((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) && base.size() < 8) base += c;
  }
  if (base.empty()) base = (number < 10 ? "SAMPLE0" : "SAMPLE") + std::to_string(number);
  return base;
}

// Why the file cannot be written to; empty when it can (a new file, or a plain writable one).
std::string Refusal(const std::string& path) {
  const std::string name = FilePart(path);
  if (dos::IsDeviceName(name)) return name + " is the name of a device.";
  uint8_t attribute = 0;
  int32_t size = 0;
  if (dos::GetAttributes(path, attribute, size) != dos::kOk) return "";
  if ((attribute & dos::kDirectory) != 0) return name + " is a folder.";
  if ((attribute & dos::kReadOnly) != 0) return name + " is read-only.";
  if (HoldsASample(path)) return name + " holds a sample of the song: it is never replaced.";
  return "";
}

// BASE.WAV, else BASE-2.WAV, BASE-3.WAV ... (the base cut to leave room for the number).
std::string FreeWavName(const std::string& base) {
  for (int n = 1; n < 1000; ++n) {
    const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
    const std::string name = base.substr(0, 8 - suffix.size()) + suffix + ".WAV";
    if (!dos::NameInUse(ExportPath(name)) && Refusal(ExportPath(name)).empty()) return name;
  }
  return base + ".WAV";
}

// The name of the WAV file, offered and asked for until it is one that may be written; empty
// when the user gives up.
std::string AskWavPath(int number) {
  std::string offer = FreeWavName(WavBase(number));
  for (;;) {
    MessagePrompt(100, 50, "Export as " + offer + "  ([Enter], or type another name)");
    std::string answer = UpperCase(InputText(100, 100, 45, offer));
    if (answer.empty()) return "";
    DefaultExtension(answer, "WAV");
    const std::string path = ExportPath(answer);
    if (const std::string refusal = Refusal(path); !refusal.empty()) {
      MessageKey(100, 200, refusal);
    } else if (!dos::NameInUse(path) ||
               AskYesNo(100, 200, FilePart(path) + " exists.  Replace it (Y/N) ?")) {
      return path;
    }
    offer = FreeWavName(SplitPath(path).base);
  }
}

}  // namespace

bool ReadSampleData(int number, std::vector<int8_t>& data) { return ReadSlotData(number, data); }

void WriteSampleWav(int number) {
  if (SlotIsEmpty(number)) return;
  const SampleSlot& slot = g_song.samples[number];
  std::vector<int8_t> data;
  if (!ReadSlotData(number, data)) return;
  const std::string target = AskWavPath(number);
  if (target.empty()) return;
  // A loop of one word is a module's way of saying "no loop".
  const bool looped = slot.loop_end - slot.loop_start > 1;
  const auto size = static_cast<int32_t>(data.size());
  const int32_t loop_start = looped ? std::min(2 * slot.loop_start, size) : 0;
  const int32_t loop_end = looped ? std::min(2 * slot.loop_end, size) : 0;
  std::string reason;
  if (sound::WriteWavFile(target, data, loop_start, loop_end, reason)) {
    MessageKey(100, 200, "Written as " + target);
  } else {
    MessageKey(100, 200, "WARNING.  Cannot write " + FilePart(target) + ": " + reason);
  }
}

void NormaliseSample(int number) {
  if (SlotIsEmpty(number)) return;
  std::vector<int8_t> data;
  if (!ReadSlotData(number, data)) return;
  double gain_db = 0;
  if (!sound::Normalise(data, gain_db)) {
    const bool silent = std::all_of(data.begin(), data.end(), [](int8_t v) { return v == 0; });
    MessageKey(100, 200, silent ? "The sample is silent." : "The sample is at full scale already.");
    return;
  }
  std::string path;
  if (!WriteNewSampleFile(g_song.samples[number].name.str(), data, path)) {
    MessageKey(100, 200, "WARNING.  Cannot write " + FilePart(path) + ".  Sample Not Normalised.");
    return;
  }
  ReplaceSampleFile(number, path);
  char gain[16];
  std::snprintf(gain, sizeof gain, "%+.1f", gain_db);
  MessageKey(100, 200, "Normalised: " + std::string(gain) + " dB");
}
