// The module buffers playback hands to the library: the song as saved, the song looping one
// pattern, and a small one-sample module for hearing a sample.
#include "playback/modules.h"

#include <algorithm>

#include "platform/dos_fs.h"
#include "playback/engine.h"
#include "song/mod_format.h"
#include "sound_files/sound_files.h"
#include "song/module_files.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/file_list.h"
#include "ui/paths.h"
#include "ui/settings.h"

namespace {

// The length field of a sample header counts 16-bit words, so 65535 words, or 131070 bytes, is the
// most a sample can hold.
constexpr uint32_t kMaxSampleBytes = 2 * 65535;

// Where the order list starts: after the name and the sample headers, and the length and
// restart bytes.
std::size_t OrderLengthOffset(int sample_count) {
  // The result is the offset of the length byte itself: the restart byte is at +1 and the first
  // order entry at +2, so callers add 2 to reach the entries. With 31 samples it is 20 + 31 * 30 =
  // 950.
  return static_cast<std::size_t>(kSongNameBytes + sample_count * kSampleHeaderBytes);
}

// Reads at most limit bytes from the start of the file. A longer file is cut there and still
// counts as read, and an empty one succeeds with empty data.
bool ReadWholeFile(const std::string& path, uint32_t limit, std::vector<uint8_t>& data) {
  dos::FileHandle file = dos::kNoFile;
  if (dos::OpenFile(path, file) != dos::kOk) return false;
  int32_t size = 0;
  bool ok = dos::FileSize(file, size) == dos::kOk && size >= 0;
  // A failed or negative size becomes 0 before the cast; -1 would otherwise turn into a huge
  // unsigned number and allocate the full limit.
  data.assign(std::min(static_cast<uint32_t>(ok ? size : 0), limit), 0);
  uint32_t done = 0;
  ok = ok && (data.empty() || (dos::ReadFile(file, data.data(), static_cast<uint32_t>(data.size()),
                                             done) == dos::kOk &&
                               done == data.size()));
  dos::CloseFile(file);
  return ok;
}

}  // namespace

bool BuildSongModule(std::vector<uint8_t>& bytes, bool report, const char* outcome) {
  if (report) {
    if (const std::string changed = ChangedSampleFilesMessage(); !changed.empty()) {
      MessageKey(50, 50, changed);
    }
  }
  std::string failed;
  if (SaveModuleToMemory(bytes, failed)) return true;
  if (!report) return false;
  const std::string file = failed.empty() ? std::string("(no file)") : FilePart(failed);
  MessageKey(50, 50, " * Can't Read Sample " + file + " * " + outcome + ".  Press any Key.");
  return false;
}

// Patches a saved module in place. The offset comes from g_song, so the bytes must have been built
// with the sample count the song has now. The repeating itself comes from the player's
// Ending::kLoopForever.
void LoopOnePattern(std::vector<uint8_t>& bytes, int pattern) {
  const std::size_t at = OrderLengthOffset(g_song.sample_count);
  if (bytes.size() < at + 2 + kOrderPositions) return;
  uint8_t* order = bytes.data() + at + 2;
  // A player counts the patterns by the highest entry of all 128: keep that count as it was.
  const uint8_t highest = *std::max_element(order, order + kOrderPositions);
  bytes[at] = 1;
  order[0] = static_cast<uint8_t>(pattern);
  // Example: if 9 stood only in entry 0 and pattern 3 replaces it, the maximum drops and the last
  // entry takes the 9. With a length of 1 that entry is not played.
  if (*std::max_element(order, order + kOrderPositions) < highest) {
    order[kOrderPositions - 1] = highest;
  }
}

namespace {

// A 15-sample module as the same song with 31 slots, the last 16 empty.
std::vector<uint8_t> With31Slots(const std::vector<uint8_t>& bytes) {
  const std::size_t headers = OrderLengthOffset(15);
  if (bytes.size() < headers + 2 + kOrderPositions) return bytes;
  std::vector<uint8_t> wide(bytes.begin(), bytes.begin() + headers);
  wide.resize(OrderLengthOffset(31), 0);
  wide.insert(wide.end(), bytes.begin() + headers, bytes.begin() + headers + 2 + kOrderPositions);
  wide.insert(wide.end(), {'M', '.', 'K', '.'});
  wide.insert(wide.end(), bytes.begin() + headers + 2 + kOrderPositions, bytes.end());
  return wide;
}

bool LoadPlayer(engine::Player& player, const std::vector<uint8_t>& bytes, engine::Ending ending,
                bool report) {
  std::string error;
  if (player.Load(bytes, ending, error)) return true;
  // The library takes a 15-sample module only by what its samples look like, and a new song
  // has none yet: the same song with 31 slots plays (silence).
  if (g_song.sample_count == 15 && player.Load(With31Slots(bytes), ending, error)) return true;
  if (report) MessageKey(100, 50, "Can't Play: " + error);
  return false;
}

// The first order position of the song that holds the pattern, -1 when none does.
int FirstOrderOf(int pattern) {
  for (int k = 0; k < g_song.order.length; ++k) {
    if (g_song.order.entries[k] == pattern) return k;
  }
  return -1;
}

}  // namespace

bool SongPlayer(engine::Player& player, int order_position, bool report) {
  std::vector<uint8_t> bytes;
  if (!BuildSongModule(bytes, report)) return false;
  if (!LoadPlayer(player, bytes, engine::Ending::kSongEnd, report)) return false;
  if (order_position > 0) player.Seek(order_position, 0);
  return true;
}

bool PatternPlayer(engine::Player& player, int pattern, int row, bool report) {
  std::vector<uint8_t> bytes;
  if (!BuildSongModule(bytes, report)) return false;
  // The library knows the speed and tempo at a place of the song once it is brought there.
  engine::Player song;
  if (!LoadPlayer(song, bytes, engine::Ending::kSongEnd, report)) return false;
  const int first = FirstOrderOf(pattern);
  if (first >= 0) song.Seek(first, row);
  const PlayPosition there = song.Position();
  LoopOnePattern(bytes, pattern);
  if (!LoadPlayer(player, bytes, engine::Ending::kLoopForever, report)) return false;
  if (row > 0) player.Seek(0, row);
  player.SetSpeedAndTempo(there.speed, there.tempo);
  return true;
}

bool EditedPlayer(engine::Player& player, int looped_pattern, bool report) {
  std::vector<uint8_t> bytes;
  if (!BuildSongModule(bytes, report, "Edit Not Heard")) return false;
  if (looped_pattern >= 0) LoopOnePattern(bytes, looped_pattern);
  return LoadPlayer(player, bytes,
                    looped_pattern >= 0 ? engine::Ending::kLoopForever : engine::Ending::kSongEnd,
                    report);
}

std::vector<uint8_t> SampleModule(const std::vector<uint8_t>& data, uint8_t volume,
                                  int8_t finetune, uint16_t loop_start_words,
                                  uint16_t loop_length_words, uint16_t period) {
  std::vector<uint8_t> bytes(static_cast<std::size_t>(HeaderBytes(31)) + kPatternBytes, 0);
  SampleHeader header;
  header.name = PadName("", kSampleNameBytes);
  header.length_words = static_cast<uint16_t>(std::min<std::size_t>(data.size(), kMaxSampleBytes) / 2);
  header.volume = volume;
  header.finetune = FinetuneByte(finetune);
  header.loop_start_words = loop_start_words;
  header.loop_length_words = loop_length_words;
  EncodeSampleHeader(header, bytes.data() + kSongNameBytes);
  const std::size_t at = OrderLengthOffset(31);
  bytes[at] = 1;       // one order position, pattern 0
  bytes[at + 1] = 127;
  std::copy_n("M.K.", 4, bytes.begin() + kSignatureOffset);
  Pattern pattern;
  NoteCell& note = pattern.cells[0][0];
  note.sample = 1;
  note.period = period == 0 ? 428 : period;
  // A left and a right track play it together: heard in the middle.
  pattern.cells[0][1] = note;
  note.effect = 0xF;       // the slowest speed: 64 rows last 40 seconds
  note.parameter = 0x1F;
  if (loop_length_words > 1) {
    pattern.cells[3][0].effect = 0xD;  // a loop would sound for ever: end after four rows
  }
  EncodePattern(pattern, bytes.data() + HeaderBytes(31));
  bytes.insert(bytes.end(), data.begin(), data.begin() + 2 * header.length_words);
  return bytes;
}

bool ReadSlotSample(int slot, std::vector<uint8_t>& data) {
  const SampleBytes bytes = SlotSample(slot);
  const auto length = static_cast<std::size_t>(g_song.samples[slot].length);
  if (bytes == nullptr || bytes->size() < length) return false;
  data.assign(bytes->begin(), bytes->begin() + static_cast<long>(length));
  return true;
}

bool ReadSampleFile(const std::string& path, FileSample& sample) {
  dos::FileHandle file = dos::kNoFile;
  if (dos::OpenFile(path, file) != dos::kOk) return false;
  sound::SoundSample sound;
  std::string reason;
  const sound::SoundKind kind = sound::ReadSoundFile(file, path, kMaxSampleBytes, sound, reason);
  dos::CloseFile(file);
  if (kind == sound::SoundKind::kDamaged) return false;
  if (kind == sound::SoundKind::kNotSound) {
    if (!ReadWholeFile(path, kMaxSampleBytes, sample.data)) return false;
    sample.period = 428;
  } else {
    sample.data.assign(sound.data.begin(), sound.data.end());
    sample.period = 214;  // the rate sound files are converted to plays them at their pitch
    const auto kept = static_cast<int64_t>(sample.data.size());
    if (sound.loop_end > sound.loop_start && sound.loop_end <= kept) {
      sample.loop_start_words = static_cast<uint16_t>(sound.loop_start / 2);
      sample.loop_length_words = static_cast<uint16_t>((sound.loop_end - sound.loop_start) / 2);
    }
  }
  sample.data.resize(sample.data.size() & ~std::size_t{1});
  return true;
}

// Two equal strings mean the same patterns, orders and sample settings. Sample files count by name
// and length, not by content.
std::string SongFingerprint() {
  std::string print;
  print.reserve(static_cast<std::size_t>(g_song.pattern_count()) * kPatternBytes + 4096);
  uint8_t cells[kPatternBytes];
  for (const Pattern& pattern : g_song.patterns) {
    EncodePattern(pattern, cells);
    print.append(reinterpret_cast<const char*>(cells), kPatternBytes);
  }
  print.append(g_song.order.entries.begin(), g_song.order.entries.end());
  print += static_cast<char>(g_song.order.length);
  print += static_cast<char>(g_song.order.restart);
  print += static_cast<char>(g_song.sample_count);
  for (int r = 1; r <= kSlots; ++r) {
    const SampleSlot& slot = g_song.samples[r];
    // The separators keep neighbouring numbers apart: without them 1 and 23 would read the same as
    // 12 and 3.
    print += std::to_string(slot.length) + ',' + std::to_string(slot.volume) + ',' +
             std::to_string(slot.finetune) + ',' +
             std::to_string(slot.loop_start) + ',' + std::to_string(slot.loop_end) + ',' +
             slot.file_name.str() + ',' + g_song.extract_files[r].str() + ';';
  }
  return print;
}
