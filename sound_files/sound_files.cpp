// Decoding a sound file into a sample: libsndfile reads it through the DOS layer,
// libsamplerate brings the rate down to the sample rate, and the mono mix is rounded to
// signed 8 bits. The 8SVX repeat part and name, which libsndfile does not report, are read
// from the file's own chunks.
#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "sound_files/sound_files.h"

namespace sound {
namespace {

// --- libsndfile's virtual file on an open DOS file ---

dos::FileHandle HandleOf(void* user) { return *static_cast<dos::FileHandle*>(user); }

sf_count_t HandleLength(void* user) {
  int32_t size = 0;
  dos::FileSize(HandleOf(user), size);
  return size;
}

sf_count_t HandleTell(void* user) {
  int32_t position = 0;
  dos::FilePosition(HandleOf(user), position);
  return position;
}

// The target is worked out in 64 bits and checked before the cast, because the DOS layer takes a
// signed 32-bit position. A whence other than SEEK_CUR or SEEK_END counts from the start. The
// result is the new absolute position, or -1 when the move is refused.
sf_count_t HandleSeek(sf_count_t offset, int whence, void* user) {
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = HandleTell(user);
  if (whence == SEEK_END) base = HandleLength(user);
  const sf_count_t target = base + offset;
  if (target < 0 || target > INT32_MAX) return -1;
  if (dos::SeekFile(HandleOf(user), static_cast<int32_t>(target)) != dos::kOk) return -1;
  return target;
}

// A read that comes up short is reported by its count alone, which is how libsndfile learns of the
// end of the file.
sf_count_t HandleRead(void* buffer, sf_count_t count, void* user) {
  uint32_t done = 0;
  const auto wanted = static_cast<uint32_t>(std::clamp<sf_count_t>(count, 0, INT32_MAX));
  dos::ReadFile(HandleOf(user), buffer, wanted, done);
  return done;
}

// The file is opened with SFM_READ, so this only fills the write place in the callback table.
sf_count_t HandleWrite(const void*, sf_count_t, void*) { return 0; }

// --- the file's first bytes and its chunks ---

std::string ReadAt(dos::FileHandle file, int32_t position, uint32_t count) {
  // Near the end of the file the string comes back shorter than count, and empty when the seek
  // fails, so callers check its size. The file position is moved and not restored.
  std::string bytes(count, '\0');
  uint32_t done = 0;
  if (dos::SeekFile(file, position) != dos::kOk) return "";
  dos::ReadFile(file, bytes.data(), count, done);
  bytes.resize(done);
  return bytes;
}

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // The cast to uint8_t keeps bytes from 0x80 up from being sign-extended into the higher bits.
  // Four bytes must exist from at on: 00 00 01 02 gives 258.
  for (size_t i = at; i < at + 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[i]);
  return value;
}

// Tags that begin the files libsndfile recognises by their content. A file that libsndfile
// fails on without beginning with one is taken as raw: its MPEG probe turns down raw samples
// that merely begin like an MPEG frame with an error of its own.
bool HasSoundFileTag(const std::string& head) {
  static const char* const kTags[] = {"RIFF", "RIFX", "RF64", "FORM", "fLaC", "OggS",
                                      ".snd", "dns.", "caff", "riff", "ID3"};
  for (const char* tag : kTags) {
    if (head.compare(0, std::strlen(tag), tag) == 0) return true;
  }
  return false;
}

// Keeps the characters a sample name can show.
std::string Printable(const char* text) {
  // A null text is accepted, since libsndfile returns null for a missing title. Spaces inside the
  // name stay; those at either end go.
  std::string kept;
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    if (*c >= ' ' && *c <= '~') kept += *c;
  }
  const size_t first = kept.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return kept.substr(first, kept.find_last_not_of(' ') - first + 1);
}

// Positions count frames at the file's own rate; ReadSoundFile scales them to the converted
// sample.
struct FramesLoop {
  int64_t start = 0;
  int64_t end = 0;  // exclusive; equal to start: no loop
};

FramesLoop InstrumentLoop(SNDFILE* file) {
  SF_INSTRUMENT instrument{};
  if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) != SF_TRUE) return {};
  if (instrument.loop_count < 1 || instrument.loops[0].mode == SF_LOOP_NONE) return {};
  if (instrument.loops[0].end <= instrument.loops[0].start) return {};
  return {instrument.loops[0].start, instrument.loops[0].end};
}

// The repeat part from VHDR (one-shot samples, then repeat samples) and the NAME chunk.
void ReadSvxChunks(dos::FileHandle file, FramesLoop& loop, std::string& title) {
  int32_t size = 0;
  dos::FileSize(file, size);
  // The first chunk follows the 12-byte FORM header: the tag, the size and the form type.
  int32_t at = 12;
  for (int chunks = 0; chunks < 64 && at + 8 <= size; ++chunks) {
    const std::string header = ReadAt(file, at, 8);
    if (header.size() < 8) return;
    const uint32_t length = BigEndian32(header, 4);
    const std::string id = header.substr(0, 4);
    if (id == "VHDR" && length >= 8) {
      const std::string vhdr = ReadAt(file, at + 8, 8);
      // With 1000 one-shot and 500 repeat samples the loop is 1000 to 1500. A repeat length of 0
      // leaves the loop as the caller passed it in.
      if (vhdr.size() == 8 && BigEndian32(vhdr, 4) > 0) {
        loop.start = BigEndian32(vhdr, 0);
        loop.end = loop.start + BigEndian32(vhdr, 4);
      }
    } else if (id == "NAME" && title.empty()) {
      // A title already found by libsndfile wins. The text ends at the first zero byte, if there
      // is one.
      title = Printable(ReadAt(file, at + 8, std::min<uint32_t>(length, 64)).c_str());
    }
    if (length > static_cast<uint32_t>(INT32_MAX - at - 9)) return;
    // Chunks are padded to an even length: one of 5 bytes moves the position by 8 + 6 = 14.
    at += 8 + static_cast<int32_t>(length + (length & 1));
  }
}

// --- conversion ---

int8_t ToSigned8(float value) {
  // Full scale 1.0 becomes 128, which signed 8 bits cannot hold, so it is clamped to 127 before
  // the cast; -1.0 fits as -128.
  return static_cast<int8_t>(std::clamp(std::nearbyint(value * 128.0f), -128.0f, 127.0f));
}

// Collects converted frames until one more than the limit is there.
struct Collector {
  std::vector<int8_t>& data;
  size_t limit;
  // The one extra value tells a sound that was cut from one that fits exactly: with a limit of
  // 100, 100 values are not full and 101 are.
  bool Full() const { return data.size() > limit; }
  void Add(const float* values, long count) {
    for (long i = 0; i < count && !Full(); ++i) data.push_back(ToSigned8(values[i]));
  }
};

// Feeds one block through the rate converter; end_of_input drains what it still holds.
bool Resample(SRC_STATE* converter, double ratio, const float* input, long count,
              bool end_of_input, Collector& out, std::string& reason) {
  std::vector<float> output(4096);
  SRC_DATA block{};
  block.data_in = input;
  block.input_frames = count;
  block.src_ratio = ratio;
  block.end_of_input = end_of_input ? 1 : 0;
  block.data_out = output.data();
  block.output_frames = static_cast<long>(output.size());
  while (!out.Full()) {
    if (const int error = src_process(converter, &block); error != 0) {
      reason = src_strerror(error);
      return false;
    }
    out.Add(output.data(), block.output_frames_gen);
    // One call may leave input unused when the output buffer fills, so the block moves on by what
    // was consumed and the loop calls again.
    block.data_in += block.input_frames_used;
    block.input_frames -= block.input_frames_used;
    // Ordinary blocks end once their input is used up. At the end of input the converter still
    // holds delayed frames, so the calls go on until one yields nothing.
    if (block.input_frames == 0 && (!end_of_input || block.output_frames_gen == 0)) break;
  }
  return true;
}

bool Convert(SNDFILE* file, int channels, double ratio, Collector& out, std::string& reason) {
  constexpr sf_count_t kBlock = 4096;
  std::vector<float> frames(static_cast<size_t>(kBlock * channels));
  std::vector<float> mono(kBlock);
  SRC_STATE* converter = nullptr;
  // Without a converter the mono frames go straight to the collector, unchanged in number.
  if (ratio < 1.0) {
    int error = 0;
    converter = src_new(SRC_SINC_MEDIUM_QUALITY, 1, &error);
    if (converter == nullptr) {
      reason = src_strerror(error);
      return false;
    }
  }
  bool ok = true;
  while (ok && !out.Full()) {
    const sf_count_t read = sf_readf_float(file, frames.data(), kBlock);
    for (sf_count_t i = 0; i < read; ++i) {
      // Channels are averaged, not just added, so the mix stays within the range of its channels.
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += frames[static_cast<size_t>(i * channels + c)];
      mono[static_cast<size_t>(i)] = sum / static_cast<float>(channels);
    }
    if (converter == nullptr) {
      out.Add(mono.data(), static_cast<long>(read));
    } else {
      // The empty read at the end must still reach the converter, to drain it, so the loop is left
      // only after this call.
      ok = Resample(converter, ratio, mono.data(), static_cast<long>(read), read == 0, out, reason);
    }
    if (read <= 0) break;
  }
  // A conversion error ends the loop through ok and does not return early, so the converter is
  // freed on that path too.
  if (converter != nullptr) src_delete(converter);
  return ok;
}

// Rounds to the nearest frame, halves away from zero: 1001 frames at ratio 0.5 give 501.
int64_t Scaled(int64_t frames, double ratio) {
  return static_cast<int64_t>(std::llround(static_cast<double>(frames) * ratio));
}

}  // namespace

// The caller's file stays open on every path, at no particular position. A reason is set only with
// kDamaged, and sound may then hold part of the data, so the result has to be checked first.
SoundKind ReadSoundFile(dos::FileHandle file, int32_t limit, SoundSample& sound,
                        std::string& reason) {
  sound = SoundSample{};
  reason.clear();
  const std::string head = ReadAt(file, 0, 12);
  if (dos::SeekFile(file, 0) != dos::kOk) return SoundKind::kNotSound;
  dos::FileHandle handle = file;
  SF_VIRTUAL_IO io{HandleLength, HandleSeek, HandleRead, HandleWrite, HandleTell};
  SF_INFO info{};
  // libsndfile hands the address of handle to each callback, so handle has to live until sf_close.
  SNDFILE* sound_file = sf_open_virtual(&io, SFM_READ, &info, &handle);
  if (sound_file == nullptr) {
    if (sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT || !HasSoundFileTag(head)) {
      return SoundKind::kNotSound;
    }
    reason = sf_strerror(nullptr);
    return SoundKind::kDamaged;
  }
  const int major = info.format & SF_FORMAT_TYPEMASK;
  // A bare MPEG match is not believed, because raw samples can look like an MPEG frame; an ID3 tag
  // at the start is needed as well.
  if (major == SF_FORMAT_RAW || (major == SF_FORMAT_MPEG && head.compare(0, 3, "ID3") != 0)) {
    sf_close(sound_file);
    return SoundKind::kNotSound;
  }
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(sound_file);
    reason = "The file has no channels or no sample rate.";
    return SoundKind::kDamaged;
  }
  // Rates are only brought down: a file at twice kSampleRate gets 0.5, while one at or below it
  // keeps its frames as they are.
  const double ratio = info.samplerate > kSampleRate
                           ? static_cast<double>(kSampleRate) / info.samplerate
                           : 1.0;
  sound.title = Printable(sf_get_string(sound_file, SF_STR_TITLE));
  FramesLoop loop = InstrumentLoop(sound_file);
  Collector out{sound.data, static_cast<size_t>(std::max(limit, 0))};
  const bool converted = Convert(sound_file, info.channels, ratio, out, reason);
  sf_close(sound_file);
  if (!converted) return SoundKind::kDamaged;
  // This waits until sf_close because reading chunks moves the position of the handle that
  // libsndfile was decoding from.
  if (major == SF_FORMAT_SVX) ReadSvxChunks(file, loop, sound.title);

  sound.full_length = static_cast<int64_t>(sound.data.size());
  if (out.Full()) {
    sound.data.resize(out.limit);
    // Collecting stopped at limit + 1, so the real length comes from the frame count. With a limit
    // of 1000 and 5000 frames at ratio 0.5, 1000 values are kept and full_length is 2500. The
    // maximum guards against a header that reports too few frames.
    sound.full_length = std::max<int64_t>(sound.full_length, Scaled(info.frames, ratio));
  }
  if (sound.data.empty()) {
    reason = "The file holds no sound.";
    return SoundKind::kDamaged;
  }
  // The loop is held to full_length, not to the data kept, so in a cut sound it can lie past the
  // end of data.
  sound.loop_start = std::min(Scaled(loop.start, ratio), sound.full_length);
  sound.loop_end = std::min(Scaled(loop.end, ratio), sound.full_length);
  // Scaling can close up a very short loop: 10 to 11 at ratio 0.25 rounds to 3 and 3, which
  // becomes no loop.
  if (sound.loop_end <= sound.loop_start) sound.loop_start = sound.loop_end = 0;
  return SoundKind::kSound;
}

}  // namespace sound
