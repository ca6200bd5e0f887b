// Writing a sample as a WAV file: libsndfile builds the file in memory, the DOS layer writes
// it, so the file's name and access rules are the editor's own.
#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "sound_files/sound_files.h"

namespace sound {
namespace {

// Encodes signed 8-bit samples as a WAV image held in memory, then puts that image on the disk
// through the DOS layer. WriteWavFile runs the two stages in order, so a sample that cannot be
// encoded returns before the output file is touched. During the first stage libsndfile calls the
// Memory functions back with a pointer to one MemoryFile, whose string is the file's contents and
// whose position is the point that reading, writing and seeking share.
struct MemoryFile {
  std::string bytes;
  sf_count_t position = 0;
};

MemoryFile& MemoryOf(void* user) { return *static_cast<MemoryFile*>(user); }

sf_count_t MemoryLength(void* user) { return static_cast<sf_count_t>(MemoryOf(user).bytes.size()); }

// A target past the end is accepted, since MemoryWrite fills the gap with zeros and MemoryRead
// finds nothing left there. A negative target returns -1 and leaves the position as it was.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  MemoryFile& file = MemoryOf(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = file.position;
  if (whence == SEEK_END) base = MemoryLength(user);
  if (base + offset < 0) return -1;
  file.position = base + offset;
  return file.position;
}

sf_count_t MemoryRead(void* buffer, sf_count_t count, void* user) {
  MemoryFile& file = MemoryOf(user);
  const sf_count_t left = std::max<sf_count_t>(0, MemoryLength(user) - file.position);
  const sf_count_t done = std::clamp<sf_count_t>(count, 0, left);
  if (done > 0) std::memcpy(buffer, file.bytes.data() + file.position, static_cast<size_t>(done));
  file.position += done;
  return done;
}

sf_count_t MemoryWrite(const void* buffer, sf_count_t count, void* user) {
  MemoryFile& file = MemoryOf(user);
  const auto at = static_cast<size_t>(file.position);
  const auto size = static_cast<size_t>(count);
  // The string grows but never shrinks here: with 100 bytes held and the position at 4, a 4-byte
  // write replaces bytes 4 to 7 and keeps the rest. That lets a header be rewritten after the
  // data.
  if (file.bytes.size() < at + size) file.bytes.resize(at + size, '\0');
  std::memcpy(file.bytes.data() + at, buffer, size);
  file.position += count;
  return count;
}

sf_count_t MemoryTell(void* user) { return MemoryOf(user).position; }

bool EncodeWav(const std::vector<int8_t>& data, int32_t loop_start, int32_t loop_end,
               std::string& wav, std::string& reason) {
  MemoryFile memory;
  SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
  if (file == nullptr) {
    reason = sf_strerror(nullptr);
    return false;
  }
  if (loop_start >= 0 && loop_start < loop_end) {
    SF_INSTRUMENT instrument{};
    instrument.gain = 1;
    instrument.basenote = 60;
    instrument.key_hi = 127;
    instrument.velocity_hi = 127;
    instrument.loop_count = 1;
    instrument.loops[0].mode = SF_LOOP_FORWARD;
    instrument.loops[0].start = static_cast<unsigned int>(loop_start);
    instrument.loops[0].end = static_cast<unsigned int>(loop_end);
    instrument.loops[0].count = 0;  // for ever
    sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument);
  }
  std::vector<short> frames(data.size());
  // For unsigned 8-bit output libsndfile keeps the top byte of each short and adds 128, so -128
  // becomes 0, 0 becomes 128 and 127 becomes 255.
  std::transform(data.begin(), data.end(), frames.begin(),
                 [](int8_t value) { return static_cast<short>(value * 256); });
  const auto written = sf_writef_short(file, frames.data(), static_cast<sf_count_t>(frames.size()));
  if (written != static_cast<sf_count_t>(frames.size())) reason = sf_strerror(file);
  // Closing completes the header through the callbacks, so memory must still be alive here and its
  // bytes are taken afterwards.
  sf_close(file);
  // The text doubles as the failure flag, so reason must come in empty; WriteWavFile clears it
  // first.
  if (!reason.empty()) return false;
  wav = std::move(memory.bytes);
  return true;
}

std::string DosReason(int result) {
  switch (result) {
    case dos::kAccessDenied: return "access denied";
    case dos::kPathNotFound: return "no such folder";
    case dos::kDiskFull: return "disk full";
    default: return "disk error " + std::to_string(result);
  }
}

}  // namespace

bool WriteWavFile(const std::string& dos_path, const std::vector<int8_t>& data,
                  int32_t loop_start, int32_t loop_end, std::string& reason) {
  reason.clear();
  std::string wav;
  if (!EncodeWav(data, loop_start, loop_end, wav, reason)) return false;
  // The new file takes the old one's place only once it is whole.
  dos::FileHandle file = dos::kNoFile;
  if (const int result = dos::CreateReplacement(dos_path, file); result != dos::kOk) {
    reason = DosReason(result);
    return false;
  }
  uint32_t done = 0;
  int result = dos::WriteFile(file, wav.data(), static_cast<uint32_t>(wav.size()), done);
  if (result == dos::kOk && done != wav.size()) result = dos::kDiskFull;
  // The replacement is finished after a failed write too, with false as its verdict. An error from
  // the write is kept; the result of finishing counts when the write went well.
  if (const int finished = dos::FinishReplacement(file, result == dos::kOk); result == dos::kOk) {
    result = finished;
  }
  if (result != dos::kOk) {
    reason = DosReason(result);
    return false;
  }
  return true;
}

}  // namespace sound
