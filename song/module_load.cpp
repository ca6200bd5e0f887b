// Loading a module: the unsaved-song questions, the probe by signature, reading the header,
// order list and patterns, and moving every sample's data out of the module into a sample file
// in the samples directory. Which file a sample goes into is sample_files.cpp's decision; the
// byte layout is mod_format.cpp's.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/text_screen.h"
#include "song/handoff.h"
#include "song/mod_format.h"
#include "song/module_files.h"
#include "song/periods.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/file_list.h"
#include "ui/paths.h"
#include "ui/settings.h"

namespace {

bool ReadExactly(dos::FileHandle file, void* buffer, uint32_t count) {
  uint32_t done = 0;
  return dos::ReadFile(file, buffer, count, done) == dos::kOk && done == count;
}

bool WriteExactly(dos::FileHandle file, const void* buffer, uint32_t count) {
  uint32_t done = 0;
  return dos::WriteFile(file, buffer, count, done) == dos::kOk && done == count;
}

void CloseIfOpen(dos::FileHandle& file) {
  if (file != dos::kNoFile) dos::CloseFile(file);
  file = dos::kNoFile;
}

void ClearProgress(int x2) {
  if (!gfx::ScreenOpen()) return;
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(50, 30, x2, 38);
}

void ShowProgress(const std::string& text) {
  if (gfx::ScreenOpen()) gfx::OutText(50, 30, text);
}

const char kUnableToLoad[] = "Unable to Load that Mod File";
const char kNotAModule[] = "Not a MOD module";
const char kCutInHeader[] = "Cut short in its header";
const char kCutInPatterns[] = "Cut short in its patterns";

// The module's header as one read gave it, taken field by field.
struct HeaderBytes {
  std::vector<uint8_t> bytes;
  std::size_t at = 0;
  // The next count bytes; null when the file ended before them.
  const uint8_t* Take(std::size_t count) {
    if (bytes.size() - at < count) return nullptr;
    at += count;
    return bytes.data() + at - count;
  }
};

// What one read of a module holds open, so that every failure cleans up the same way.
struct ModuleRead {
  dos::FileHandle module = dos::kNoFile;
  dos::FileHandle sample = dos::kNoFile;
  HeaderBytes header;
  std::string remembered_directory;
  int32_t missing_bytes = 0;  // sample data the file ends before; loaded as silence
  std::string problem;        // why the read failed, for the user
};

// Fails the step with the reason the user is told.
bool Fail(ModuleRead& read, const std::string& problem) {
  read.problem = problem;
  return false;
}

// Closes everything, drops what was read so far (the name and order list stay), deletes the
// extract files and returns to the directory the read started in.
bool FailRead(ModuleRead& read) {
  CloseIfOpen(read.module);
  CloseIfOpen(read.sample);
  ClearProgress(500);
  DeleteExtractFiles(g_settings.delete_all_temps);
  FreeAllPatterns();
  ResetSampleTable();
  g_song.loaded = false;
  ChangeDirectoryQuiet(read.remembered_directory);
  return false;
}

// Reads as many bytes as there are, up to count; none when the read fails.
std::vector<uint8_t> ReadUpTo(dos::FileHandle file, std::size_t count) {
  std::vector<uint8_t> bytes(count);
  uint32_t done = 0;
  if (dos::ReadFile(file, bytes.data(), static_cast<uint32_t>(count), done) != dos::kOk) done = 0;
  bytes.resize(done);
  return bytes;
}

// The whole header: title, sample headers, order list and the signature if any. The probe's
// first bytes hold it; the patterns are read from its end on.
bool TakeHeader(ModuleRead& read, std::vector<uint8_t> head, int sample_count) {
  const std::size_t sample_headers = static_cast<std::size_t>(sample_count) * kSampleHeaderBytes;
  const std::size_t size = kSongNameBytes + sample_headers + 2 + kOrderPositions +
                           (sample_count == 31 ? kSignatureBytes : 0);
  if (head.size() > size) head.resize(size);
  read.header.bytes = std::move(head);
  int32_t position = 0;
  if (dos::FilePosition(read.module, position) != dos::kOk) return Fail(read, kUnableToLoad);
  const auto end = static_cast<int32_t>(read.header.bytes.size());
  return position == end || dos::SeekFile(read.module, end) == dos::kOk ||
         Fail(read, kUnableToLoad);
}

// The 20 title bytes as they stand, padding included, until the next save trims them.
bool ReadTitle(ModuleRead& read) {
  const uint8_t* name = read.header.Take(kSongNameBytes);
  if (name == nullptr) return Fail(read, kCutInHeader);
  g_song.name = std::string(reinterpret_cast<const char*>(name), kSongNameBytes);
  g_song.stored_name = g_song.name;
  return true;
}

bool ReadSampleHeaders(ModuleRead& read, int sample_count) {
  const uint8_t* bytes =
      read.header.Take(static_cast<std::size_t>(sample_count) * kSampleHeaderBytes);
  if (bytes == nullptr) return Fail(read, kCutInHeader);
  for (int r = 1; r <= sample_count; ++r) {
    const SampleHeader header = DecodeSampleHeader(bytes + (r - 1) * kSampleHeaderBytes);
    SampleSlot& slot = g_song.samples[r];
    slot.allocated = true;
    slot.name = TrimName(header.name);
    slot.stored_name = header.name;
    slot.finetune = FinetuneOfByte(header.finetune);
    slot.finetune_byte = header.finetune;
    slot.length = 2 * static_cast<int32_t>(header.length_words);
    slot.volume = std::min<uint8_t>(header.volume, 64);
    slot.loop_start = header.loop_start_words;
    slot.loop_end = slot.loop_start + header.loop_length_words;
    if (slot.length == 0) {
      if (g_settings.delete_sample_name) {
        slot.name = std::string(kSampleNameBytes, '\0');
        slot.stored_name.clear();  // a blanked name is the editor's own
      }
      if (g_settings.inactive_zero) slot.allocated = false;
    }
  }
  return true;
}

bool ReadOrderList(ModuleRead& read, int sample_count) {
  const uint8_t* length = read.header.Take(1);
  if (length == nullptr) return Fail(read, kCutInHeader);
  if (*length > kOrderPositions) return Fail(read, kNotAModule);
  g_song.order.length = *length;
  const uint8_t* bytes = read.header.Take(1 + kOrderPositions);
  if (bytes == nullptr) return Fail(read, kCutInHeader);
  g_song.order.restart = bytes[0];
  std::copy(bytes + 1, bytes + 1 + kOrderPositions, g_song.order.entries.begin());
  if (sample_count != 31) return true;
  const uint8_t* signature = read.header.Take(kSignatureBytes);
  if (signature == nullptr) return Fail(read, kCutInHeader);
  g_song.signature = std::string(reinterpret_cast<const char*>(signature), kSignatureBytes);
  return true;
}

void DecodePattern(const uint8_t* bytes, Pattern& pattern) {
  for (int row = 0; row < kRows; ++row) {
    for (int track = 0; track < kTracks; ++track) {
      NoteCell& cell = pattern.cells[row][track];
      DecodeCell(bytes + (row * kTracks + track) * kCellBytes, cell);
      cell.note = '?';
      cell.octave = 0;
      if (g_settings.notes_at_load && cell.sample != 0) {
        char code = '?';
        NoteOfPeriod(cell.period, code, cell.octave);
        cell.note = static_cast<uint8_t>(code);
      }
    }
  }
}

bool ReadPatterns(ModuleRead& read, int pattern_count) {
  gfx::SetColour(gfx::kWhite);
  gfx::SetFillColour(gfx::kBlack);
  ShowProgress("Loading Pattern     / " + std::to_string(pattern_count) + ".");
  const std::vector<uint8_t> bytes =
      ReadUpTo(read.module, static_cast<std::size_t>(pattern_count) * kPatternBytes);
  for (int p = 0; p < pattern_count; ++p) {
    if (gfx::ScreenOpen()) {
      gfx::Bar(180, 30, 200, 38);
      gfx::OutText(180, 30, std::to_string(p + 1));
    }
    AddEmptyPattern();
    SelectPattern(p);
    const std::size_t end = static_cast<std::size_t>(p + 1) * kPatternBytes;
    if (bytes.size() < end) return Fail(read, kCutInPatterns);
    DecodePattern(bytes.data() + end - kPatternBytes, *CurrentPattern());
  }
  ClearProgress(300);
  return true;
}

// Copies one sample out of the module into a new file, created as new so that no file already
// there is ever overwritten. A file left incomplete by a failure is deleted, so that no sample
// file on disk ever holds the wrong bytes. The song keeps the bytes written, with the file.
// `bytes`: the sample's data as the module holds it (less than its length in a module cut
// short, where the rest is silence).
bool ExtractSample(ModuleRead& read, int r, const std::string& path, const uint8_t* bytes,
                   std::size_t available) {
  SampleSlot& slot = g_song.samples[r];
  const std::size_t length = static_cast<std::size_t>(slot.length);
  auto kept = std::make_shared<std::vector<uint8_t>>(length);
  std::copy(bytes, bytes + std::min(available, length), kept->begin());
  bool ok = dos::CreateNewFile(path, read.sample) == dos::kOk;
  if (!ok) read.sample = dos::kNoFile;
  if (ok) g_song.extract_files[r] = path;
  slot.data = kept.get();
  ok = ok && WriteExactly(read.sample, kept->data(), static_cast<uint32_t>(length));
  slot.data = nullptr;
  dos::FileIdentity written;
  if (read.sample != dos::kNoFile) {
    ok = dos::CloseFile(read.sample, &written) == dos::kOk && ok;
    read.sample = dos::kNoFile;
    if (!ok) dos::DeleteFile(path);
  }
  if (!ok) g_song.extract_files[r].clear();
  if (!ok && read.problem.empty()) {
    std::string folder;
    dos::GetCurrentDirectory(-1, folder);
    read.problem = "Cannot write its sample files in " + folder + ": set SAMPLES in TRAXEL.INI";
  }
  if (ok) HoldSample(r, std::move(kept), written);
  // A file that dropping the song keeps is the user's from now on.
  if (ok && !IsDeletedWithTheSong(path, g_settings.delete_all_temps)) dos::Disown(path);
  return ok;
}

// How many bytes of sample data the module lacks: many files in the wild end a few bytes
// early, and the samples they hold are loaded all the same.
int32_t MissingSampleBytes(ModuleRead& read, int sample_count) {
  int32_t position = 0;
  int32_t size = 0;
  if (dos::FilePosition(read.module, position) != dos::kOk ||
      dos::FileSize(read.module, size) != dos::kOk) {
    return 0;
  }
  int32_t needed = 0;
  for (int r = 1; r <= sample_count; ++r) needed += g_song.samples[r].length;
  return std::max<int32_t>(0, needed - (size - position));
}

// All the sample data in one read, then each sample into its file.
bool ReadSampleData(ModuleRead& read, int sample_count) {
  read.missing_bytes = MissingSampleBytes(read, sample_count);
  std::string directory;  // the samples directory, current throughout
  dos::GetCurrentDirectory(-1, directory);
  std::size_t needed = 0;
  for (int r = 1; r <= sample_count; ++r) needed += static_cast<std::size_t>(g_song.samples[r].length);
  const std::vector<uint8_t> data = ReadUpTo(read.module, needed);
  // Past the end of a module cut short, the samples are silence; any other short read failed.
  if (data.size() < needed && read.missing_bytes == 0) return Fail(read, kUnableToLoad);
  std::size_t at = 0;
  for (int r = 1; r <= sample_count; ++r) {
    SampleSlot& slot = g_song.samples[r];
    if (slot.length == 0) continue;
    const std::size_t start = std::min(at, data.size());
    at += static_cast<std::size_t>(slot.length);
    const SampleTarget target = ChooseSampleTarget(r, slot.name, slot.length);
    const std::string path = PathInDirectory(directory, target.path);
    ShowProgress(slot.name.str() + " -> " + target.path + " (" +
                 (target.locked ? std::string("Locked") : std::to_string(slot.length)) + ")");
    if (target.locked) {
      slot.file_name = path;
      HoldSample(r);  // the user's file, as it is now
    } else if (!ExtractSample(read, r, path, data.data() + start,
                              std::min(at, data.size()) - start)) {
      return false;
    }
    ClearProgress(500);
  }
  return true;
}

// The order list names at most as many patterns as the signature allows.
bool CheckPatternCount(ModuleRead& read) {
  const int count = PatternCountOfOrder(g_song.order.entries);
  if (count <= MaxPatternsOfSignature(g_song.signature)) return true;
  return Fail(read, std::string(kNotAModule) + ": its order list names pattern " +
                        std::to_string(count - 1));
}

// The module the probe opened and the first bytes it read.
struct Probed {
  dos::FileHandle file = dos::kNoFile;
  std::vector<uint8_t> head;
};

// True when the module was read, its samples written into sample_folder; on failure
// everything is already cleaned up and problem says why. missing_bytes tells how much sample
// data the file lacked. The probed file is closed either way.
bool ReadModule(Probed probed, const std::string& sample_folder, int sample_count,
                int32_t& missing_bytes, std::string& problem) {
  FreeAllPatterns();
  ModuleRead read;
  read.module = probed.file;
  dos::GetCurrentDirectory(-1, read.remembered_directory);
  ChangeDirectoryQuiet(sample_folder);
  ResetSampleTable();
  g_song.sample_count = static_cast<uint8_t>(sample_count);
  g_song.stored_name.clear();
  g_song.signature.clear();

  const bool read_all = TakeHeader(read, std::move(probed.head), sample_count) &&
                        ReadTitle(read) && ReadSampleHeaders(read, sample_count) &&
                        ReadOrderList(read, sample_count) && CheckPatternCount(read) &&
                        ReadPatterns(read, PatternCountOfOrder(g_song.order.entries)) &&
                        ReadSampleData(read, sample_count);
  if (!read_all) {
    problem = read.problem.empty() ? kUnableToLoad : read.problem;
    return FailRead(read);
  }
  dos::IdentifyOpenFile(read.module, g_song.file);  // the file read, whatever its name now
  CloseIfOpen(read.module);
  g_song.saved = true;
  ChangeDirectoryQuiet(read.remembered_directory);
  missing_bytes = read.missing_bytes;
  return true;
}

// How many sample headers to read (0: the module is not loaded, problem says why when
// there is something to say). The file's first bytes and its size decide (see mod_format.h).
// A module to read is left open in probed, with those bytes; otherwise nothing is.
int ProbeModule(const std::string& path, const std::string& sample_folder, std::string& problem,
                Probed& probed) {
  problem.clear();
  if (IsDirectory(path)) {
    ChangeDirectoryQuiet(path);
    return 0;
  }
  dos::FileHandle file = dos::kNoFile;
  if (dos::OpenFile(path, file) != dos::kOk) {
    problem = "Cannot open " + FilePart(path);
    return 0;
  }
  int32_t size = 0;
  dos::FileSize(file, size);
  std::vector<uint8_t> head(kSignatureOffset + kSignatureBytes);
  uint32_t done = 0;
  if (dos::ReadFile(file, head.data(), static_cast<uint32_t>(head.size()), done) != dos::kOk) {
    done = 0;
  }
  head.resize(done);
  int sample_count = ProbeSampleCount(head.data(), done, size, problem);
  // Every sample is extracted into the samples folder, so the whole module must fit there.
  if (sample_count != 0 && dos::FreeSpaceAt(sample_folder) < size) {
    problem = " * Unable to Load Mod File * Out of Disk Space * ";
    sample_count = 0;
  }
  if (sample_count == 0) {
    dos::CloseFile(file);
    return 0;
  }
  probed = Probed{file, std::move(head)};
  return sample_count;
}

}  // namespace

bool LooksLikeModule(const std::string& path) {
  dos::FileHandle file = dos::kNoFile;
  if (IsDirectory(path) || dos::OpenFile(path, file) != dos::kOk) return false;
  int32_t size = 0;
  dos::FileSize(file, size);
  uint8_t signature[kSignatureBytes];
  const bool signed_module = dos::SeekFile(file, kSignatureOffset) == dos::kOk &&
                             ReadExactly(file, signature, kSignatureBytes) &&
                             SampleCountForSignature(signature) == 31;
  dos::CloseFile(file);
  const std::string extension = SplitPath(UpperCase(path)).extension;
  constexpr int32_t kSmallestOldModule = 600 + 1024;  // 15 sample headers and one pattern
  return signed_module || ((extension == ".MOD" || extension == ".NST") && size >= kSmallestOldModule);
}

LoadResult LoadModule(const std::string& path) {
  MouseHide();
  LoadResult result;
  if (g_song.loaded && !g_song.saved) {
    MessageKey(100, 60, "* WARNING *  You have an unsaved Mod file in Memory.");
    if (AnswerKey(100, 60, "* WARNING *  Clear memory?  Are you sure (Y/N) ?") != 'Y') {
      MouseShow();
      result.loaded = true;
      return result;
    }
  }
  DeleteExtractFiles(g_settings.delete_all_temps);
  // A successful hand-off ends the program; with nothing to run, the path is loaded as given.
  // Why nothing could be unpacked is the load's message, which a start from the desktop shows in
  // the window too.
  if (IsCompressedName(path) &&
      !HandOffCompression(path, CompressionStep::kExtract, "", &result.message)) {
    FreeAllPatterns();  // no song is left, as after a failed read
    ResetSampleTable();
    MouseShow();
    return result;
  }
  // Before the load's operation: a fallback folder made now must be seen by it.
  std::string folder_note;
  const std::string sample_folder = ExtractFolder(folder_note);
  dos::Operation operation;  // the file work of the load, once the hand-off is done
  g_song.file = dos::FileIdentity{};
  Probed probed;
  const int sample_count = ProbeModule(path, sample_folder, result.message, probed);
  g_song.sample_count = static_cast<uint8_t>(sample_count);
  if (sample_count == 0 && !result.message.empty()) {
    // A module refused: no song is left, as after a failed read.
    FreeAllPatterns();
    ResetSampleTable();
  }
  if (sample_count != 0) {
    int32_t missing_bytes = 0;
    result.loaded =
        ReadModule(std::move(probed), sample_folder, sample_count, missing_bytes, result.message);
    // Said, so that the user knows a save writes the samples at their full, padded length.
    if (result.loaded && missing_bytes > 0) {
      result.message =
          "Sample data cut short: " + std::to_string(missing_bytes) + " bytes missing";
    }
    if (result.loaded) result.note = folder_note;
  }
  MouseShow();
  return result;
}
