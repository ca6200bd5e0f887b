// Saving the song as a module: the sequence check, the overwrite dialogue, then the header, the
// patterns and each sample's bytes as the song keeps them (see sample_files.h), so that a sample
// file another program changed or removed never stops a save. The module is written to a
// temporary file beside the target and put in its place only when complete, so a failed save
// never costs the user the old file. The same encoding also fills a memory buffer (for playback).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "song/mod_format.h"
#include "song/module_files.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/file_list.h"
#include "ui/paths.h"
#include "ui/settings.h"

namespace {

const char kAborted[] = "Save Aborted.  Press any Key.";

// The save's progress lines; a memory build draws nothing.
bool g_show_progress = true;

void ClearBox(int x1, int x2) {
  if (!gfx::ScreenOpen() || !g_show_progress) return;
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(x1, 30, x2, 38);
}

void ShowText(int x, const std::string& text) {
  if (gfx::ScreenOpen() && g_show_progress) gfx::OutText(x, 30, text);
}

// A file the save could write over, and that file as it is now; a read-only one is not asked
// about, the save refuses it.
bool FileOpens(const std::string& path, dos::FileIdentity& now) {
  dos::FileHandle file = dos::kNoFile;
  if (dos::OpenFile(path, file, dos::Access::kReadWrite) != dos::kOk) return false;
  dos::IdentifyOpenFile(file, now);
  dos::CloseFile(file);
  return true;
}

// The host file a DOS path names, or "".
std::string HostOf(const std::string& path) {
  std::string host;
  return dos::HostPath(path, host) ? host : "";
}

// The path as a question shows it: with the host file's own name when that is a long one.
std::string ShownPath(const std::string& path, const std::string& host) {
  if (host.empty()) return path;
  const std::string name = UpperCase(host.substr(host.rfind('/') + 1));
  const PathParts parts = SplitPath(path);
  return name == parts.base + parts.extension ? path : parts.directory + name;
}

// The song's own file (now: the target as it is), changed by another program (another
// editor's save) since the song was loaded from it or saved into it.
bool ChangedOnDisk(const dos::FileIdentity& now) {
  if (g_song.file.empty() || now.empty()) return false;
  const bool songs_file = now.host_path == g_song.file.host_path || now.SameFile(g_song.file);
  return songs_file && !now.Unchanged(g_song.file);
}

// What the overwrite question needs to know of a target: one look at it, before the question.
struct TargetLook {
  bool changed = false;  // the song's own file, changed by another program
  bool free = false;     // nothing to ask: no file the save could write over, or the swap file
  std::string shown;     // the target as a question shows it
};

TargetLook LookAtTarget(const std::string& path, const std::string& host) {
  TargetLook look;
  dos::FileIdentity now;
  const bool opens = FileOpens(path, now);
  if (!opens && !g_song.file.empty()) dos::IdentifyFile(path, now);  // a read-only file
  look.changed = ChangedOnDisk(now);
  look.free = !look.changed && (!opens || IsSwapFileName(path));
  if (!look.free) look.shown = ShownPath(path, host);
  return look;
}

// The overwrite question, with a new name as often as the user asks for one. False: aborted.
bool ConfirmTarget(std::string& path, TargetLook look) {
  for (;;) {
    const std::string& shown = look.shown;
    if (look.changed) {
      return AskYesNo(100, 50, " ! " + FilePart(shown) +
                                   " Changed on Disk Since Loaded - Overwrite (Y/N) ? ");
    }
    if (look.free) return true;
    MessageKey(100, 50, "* WARNING *   " + shown + " ");
    if (AnswerKey(100, 50, "* WARNING *   That file exists.  Overwrite  (Y/N)  ?") == 'Y') {
      return true;
    }
    if (AnswerKey(100, 50, "Do you want to (A)bort the Save or (R)ename ?") != 'R') return false;
    MessagePrompt(100, 50, "Select a New File Name for your new Mod File");
    std::string answer = InputText(100, 100, 45);
    if (answer.empty()) return false;  // Esc at the new name changes nothing
    DefaultExtension(answer, "MOD");
    path = PathInCurrentDirectory(answer);
    dos::Operation operation;  // one look at the folders before the next question
    look = LookAtTarget(path, HostOf(path));
  }
}

// A wildcard name is no file to write; a directory or a read-only file the create step refuses.
bool TargetRefused(const std::string& target) {
  return target.find_first_of("*?") != std::string::npos;
}

// The bytes of a slot's sample that the module holds: whole words.
uint32_t StoredLength(const SampleSlot& slot) {
  return slot.length > 0 ? 2 * static_cast<uint32_t>(slot.length / 2) : 0;
}

// Header bytes, with the names trimmed and the lengths made even in the bytes only: saving and
// playing never change the song. Names the user left alone go back as the bytes they were
// loaded from.
std::vector<uint8_t> EncodeHeader() {
  const int count = g_song.sample_count;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(HeaderBytes(count)), 0);
  const std::string name = NameBytes(g_song.name, g_song.stored_name, kSongNameBytes);
  std::copy(name.begin(), name.end(), bytes.begin());
  uint8_t* at = bytes.data() + kSongNameBytes;
  for (int r = 1; r <= count; ++r, at += kSampleHeaderBytes) {
    const SampleSlot& slot = g_song.samples[r];
    SampleHeader header;
    header.name = NameBytes(slot.name, slot.stored_name, kSampleNameBytes);
    header.length_words = static_cast<uint16_t>(StoredLength(slot) / 2);
    header.finetune = FinetuneByte(slot.finetune, slot.finetune_byte);
    header.volume = slot.volume;
    header.loop_start_words = static_cast<uint16_t>(slot.loop_start);
    header.loop_length_words = static_cast<uint16_t>(slot.loop_end - slot.loop_start);
    EncodeSampleHeader(header, at);
  }
  *at++ = g_song.order.length;
  *at++ = g_song.order.restart;
  const auto entries = StoredOrderEntries(g_song.order, g_song.pattern_count());
  at = std::copy(entries.begin(), entries.end(), at);
  if (count == 31) {
    // A module keeps the signature it came with; players read meaning into some of them.
    const std::string& kept =
        g_song.signature.empty() ? g_signatures[1].str() : g_song.signature.str();
    const std::string signature = PadName(kept, kSignatureBytes);
    std::copy(signature.begin(), signature.end(), at);
  }
  return bytes;
}

// The module's bytes in file order: the header and the patterns in one block, then each
// sample's bytes as the song keeps them (held, not copied), so that the file takes one write.
struct ModuleBytes {
  std::vector<uint8_t> head;
  std::vector<SampleBytes> samples;
  std::vector<dos::ByteRange> parts;
};

void EncodePatterns(std::vector<uint8_t>& bytes) {
  if (g_show_progress) {
    gfx::SetColour(gfx::kWhite);
    gfx::SetFillColour(gfx::kBlack);
  }
  // As many patterns as readers will count from the order list, so the samples stay in place.
  const int stored = StoredPatternCount(g_song.order, g_song.pattern_count());
  ShowText(50, "Saving  Pattern     / " + std::to_string(stored) + ".");
  std::size_t at = bytes.size();
  bytes.resize(at + static_cast<std::size_t>(stored) * kPatternBytes);
  const Pattern empty;
  auto pattern = g_song.patterns.begin();
  for (int k = 1; k <= stored; ++k, at += kPatternBytes) {
    ClearBox(180, 200);
    ShowText(180, std::to_string(k));
    const bool in_song = pattern != g_song.patterns.end();
    EncodePattern(in_song ? *pattern : empty, bytes.data() + at);
    if (in_song) ++pattern;
  }
  if (g_show_progress) g_song.current_pattern = -1;
  ClearBox(50, 300);
}

enum class SaveFault { kNone, kModule, kSample };

// Exactly the slot's length of its sample's bytes; nothing else goes into the module.
bool TakeSample(ModuleBytes& module, int r) {
  SampleBytes bytes = SlotSample(r);
  const uint32_t length = StoredLength(g_song.samples[r]);
  if (bytes == nullptr || bytes->size() < length) return false;
  module.parts.push_back({bytes->data(), length});
  module.samples.push_back(std::move(bytes));
  return true;
}

// The sample data of every slot with a length; on a fault, failed_source names the file.
bool TakeSamples(ModuleBytes& module, std::string& failed_source) {
  for (int r = 1; r <= g_song.sample_count; ++r) {
    const SampleSlot& slot = g_song.samples[r];
    if (StoredLength(slot) == 0) continue;
    const std::string source =
        slot.file_name.empty() ? g_song.extract_files[r].str() : slot.file_name.str();
    ShowText(50, FilePart(source) + " -> " + slot.name.str() + "  (" +
                     std::to_string(slot.length) + ")");
    const bool taken = TakeSample(module, r);
    ClearBox(50, 500);
    if (!taken) {
      failed_source = source;
      return false;
    }
  }
  return true;
}

void ReportFault(SaveFault fault, const std::string& target, const std::string& source) {
  if (fault == SaveFault::kSample) {
    const std::string file = source.empty() ? std::string("(no file)") : FilePart(source);
    MessageKey(50, 50, " * Can't Read Sample " + file + " * " + kAborted);
  } else {
    MessageKey(50, 50, " * Disk Error Writing " + FilePart(target) + " * " + kAborted);
  }
}

// The header, the patterns and the sample data, in file order. False when a sample's bytes
// are missing (failed_source names its file).
bool GatherModule(ModuleBytes& module, std::string& failed_source) {
  module.head = EncodeHeader();
  EncodePatterns(module.head);
  module.parts.push_back({module.head.data(), module.head.size()});
  return TakeSamples(module, failed_source);
}

// Writes the song into a fresh temporary file beside the target (beside the file a link leads
// to), then puts it in the target's place. False (and a message) on any fault; the old target
// is untouched then. written: the file now in the target's place.
bool WriteModuleFile(const std::string& target, dos::FileIdentity* written) {
  dos::FileHandle module = dos::kNoFile;
  if (TargetRefused(target) || dos::CreateReplacement(target, module) != dos::kOk) {
    MessageKey(100, 50, std::string("Disk Error * ") + kAborted);
    return false;
  }
  std::string failed_source;
  ModuleBytes bytes;
  SaveFault fault = GatherModule(bytes, failed_source) ? SaveFault::kNone : SaveFault::kSample;
  if (fault == SaveFault::kNone && dos::WriteFileParts(module, bytes.parts) != dos::kOk)
    fault = SaveFault::kModule;
  if (dos::FinishReplacement(module, fault == SaveFault::kNone, written) != dos::kOk &&
      fault == SaveFault::kNone) {
    fault = SaveFault::kModule;
  }
  if (fault == SaveFault::kNone) return true;
  ReportFault(fault, target, failed_source);
  return false;
}

}  // namespace

bool SongsDiskGone(const std::string& target_host_path) {
  if (g_song.file.empty()) return false;
  // Only the folder the song's own file lies in can be the mount point of the song's disk.
  dos::FileIdentity folder, song_folder;
  if (!dos::IdentifyFolderOf(target_host_path, folder)) return false;
  const bool songs_own = target_host_path == g_song.file.host_path;  // the usual save
  if (!songs_own && (!dos::IdentifyFolderOf(g_song.file.host_path, song_folder) ||
                     !folder.SameFile(song_folder)))
    return false;
  uint64_t device = 0;
  bool bare = false;
  return dos::FolderDevice(folder.host_path, device, bare) && bare &&
         device != g_song.file.device;
}

bool SequenceCheck() {
  if (!g_song.loaded) return false;
  const int highest = *std::max_element(g_song.order.entries.begin(), g_song.order.entries.end());
  const int last_pattern = g_song.pattern_count() - 1;
  if (highest > last_pattern &&
      !AskYesNo(100, 100, " ! Bad Call in Sequence - Save Anyway ? (Y/N) ! ")) {
    return false;
  }
  // With all 128 positions played no position can name the unused patterns: they are left out.
  const char* unused = g_song.order.length < kOrderPositions
                           ? " ! Unused Pattern in Sequence - Save Anyway ? (Y/N) ! "
                           : " ! Unused Patterns Not Saved - Save Anyway ? (Y/N) ! ";
  if (highest < last_pattern && !AskYesNo(100, 100, unused)) return false;
  return true;
}

std::string SaveModule(const std::string& given_path, dos::FileIdentity* written) {
  if (written) *written = dos::FileIdentity{};
  bool gone = false;
  TargetLook look;
  {
    dos::Operation operation;  // one look at the folders before any question
    if (IsDirectory(given_path)) {
      ChangeDirectoryQuiet(given_path);
      return "";
    }
    // A save into the song's folder after its disk has gone would hide the module under the
    // mount.
    const std::string host = HostOf(given_path);
    gone = !host.empty() && SongsDiskGone(host);
    if (!gone) look = LookAtTarget(given_path, host);
  }
  MouseHide();
  if (gone) {
    MessageKey(100, 50, " * Disk Gone from " + SplitPath(given_path).directory + " * " + kAborted);
    MouseShow();
    return "";
  }
  std::string path = given_path;
  if (!ConfirmTarget(path, look)) {
    MessageKey(200, 50, kAborted);
    MouseShow();
    return "";
  }
  dos::Operation operation;  // the file work of the save, once the user has answered
  const std::string target = dos::FullDosPath(path);
  if (const std::string changed = ChangedSampleFilesMessage(); !changed.empty()) {
    MessageKey(50, 50, changed);
  }
  const bool saved = WriteModuleFile(target, written);
  MouseShow();
  if (saved) g_song.saved = true;
  return saved ? target : "";
}

bool SaveModuleToMemory(std::vector<uint8_t>& bytes, std::string& failed_source) {
  bytes.clear();
  failed_source.clear();
  if (!g_song.loaded) return false;
  g_show_progress = false;
  ModuleBytes module;
  const bool gathered = GatherModule(module, failed_source);
  g_show_progress = true;
  if (!gathered) return false;
  for (const dos::ByteRange& part : module.parts) {
    bytes.insert(bytes.end(), part.bytes, part.bytes + part.count);
  }
  return true;
}
