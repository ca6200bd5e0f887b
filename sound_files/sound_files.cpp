// Decoding a sound file into a sample: libsndfile reads it through the DOS layer and the
// channel the screen chose is taken, libsamplerate brings the rate to the sample rate, and the
// result is rounded to signed 8 bits, scaled down first when it goes above full scale. The
// 8SVX repeat part and name, which libsndfile does not report, are read from the file's own
// chunks.
#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cctype>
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

// The repeat part from VHDR (one-shot samples, then repeat samples) and the NAME chunk. The
// walk counts in 64 bits: a damaged chunk length may point anywhere, and only chunks whose
// header lies inside the file are read.
void ReadSvxChunks(dos::FileHandle file, FramesLoop& loop, std::string& title) {
  int32_t file_size = 0;
  dos::FileSize(file, file_size);
  const uint64_t size = file_size > 0 ? static_cast<uint64_t>(file_size) : 0;
  uint64_t at = 12;
  for (int chunks = 0; chunks < 64 && at + 8 <= size; ++chunks) {
    const auto position = static_cast<int32_t>(at);  // below size, which fits
    const std::string header = ReadAt(file, position, 8);
    if (header.size() < 8) return;
    const uint64_t length = BigEndian32(header, 4);
    const std::string id = header.substr(0, 4);
    if (id == "VHDR" && length >= 8) {
      const std::string vhdr = ReadAt(file, position + 8, 8);
      if (vhdr.size() == 8 && BigEndian32(vhdr, 4) > 0) {
        loop.start = BigEndian32(vhdr, 0);
        loop.end = loop.start + BigEndian32(vhdr, 4);
      }
    } else if (id == "NAME" && title.empty()) {
      const auto count = static_cast<uint32_t>(std::min<uint64_t>(length, 64));
      title = AsciiText(ReadAt(file, position + 8, count).c_str());
    }
    at += 8 + length + (length & 1);
  }
}


// --- reading ---

bool NamedMp3(std::string_view file_name) {
  if (file_name.size() < 4) return false;
  std::string end(file_name.substr(file_name.size() - 4));
  for (char& c : end) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return end == ".MP3";
}

std::string DamagedAt(dos::FileHandle file) {
  int32_t position = 0;
  int32_t size = 0;
  dos::FilePosition(file, position);
  dos::FileSize(file, size);
  if (position <= 0 || position > size) return "the file is damaged";
  return "the file is damaged at byte " + std::to_string(position);
}

std::string OpenFailure(int error, dos::FileHandle file) {
  if (error == SF_ERR_UNSUPPORTED_ENCODING) return "not a sound file this editor reads";
  return DamagedAt(file);
}

// libsamplerate converts between rates at most 256 times apart.
bool RateInRange(int rate) {
  return rate >= (kSampleRate + 255) / 256 && static_cast<int64_t>(rate) <= 256LL * kSampleRate;
}

double RatioOf(int rate) { return static_cast<double>(kSampleRate) / rate; }

// Rounds to the nearest frame, halves away from zero: 1001 frames at ratio 0.5 give 501.
int64_t Scaled(int64_t frames, double ratio) {
  return static_cast<int64_t>(std::llround(static_cast<double>(frames) * ratio));
}

// Keeps the frames the first limit + 1 bytes come from, with room for the converter's filter,
// and counts the rest: lengths that a file states may be wrong or unknown (a streamed FLAC
// writes none).
int64_t ReadFrames(SNDFILE* file, int channels, double ratio, int32_t limit,
                   std::vector<float>& kept) {
  const auto keep = static_cast<int64_t>(std::ceil((std::max(limit, 0) + 1) / ratio)) +
                    static_cast<int64_t>(std::ceil(4096 / std::min(ratio, 1.0)));
  constexpr sf_count_t kBlock = 4096;
  std::vector<float> block(static_cast<size_t>(kBlock * channels));
  int64_t total = 0;
  for (;;) {
    const sf_count_t read = sf_readf_float(file, block.data(), kBlock);
    if (read <= 0) break;
    const int64_t wanted = std::clamp<int64_t>(keep - total, 0, read);
    kept.insert(kept.end(), block.begin(), block.begin() + wanted * channels);
    total += read;
  }
  return total;
}

// --- converting ---

std::vector<float> OneChannel(const DecodedSound& sound, Channels choice) {
  const auto channels = static_cast<size_t>(sound.channels);
  const size_t frames = sound.frames.size() / channels;
  std::vector<float> mono(frames);
  for (size_t i = 0; i < frames; ++i) {
    const float* frame = &sound.frames[i * channels];
    if (choice == Channels::kLeft || channels == 1) {
      mono[i] = frame[0];
    } else if (choice == Channels::kRight) {
      mono[i] = frame[1];
    } else {
      float sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += frame[c];
      mono[i] = sum / static_cast<float>(channels);
    }
  }
  return mono;
}

bool Resample(const std::vector<float>& input, double ratio, int32_t limit,
              std::vector<float>& output, std::string& reason) {
  const auto wanted = std::min<int64_t>(Scaled(static_cast<int64_t>(input.size()), ratio) + 16,
                                        static_cast<int64_t>(limit) + 1);
  output.assign(static_cast<size_t>(std::max<int64_t>(wanted, 1)), 0.0f);
  SRC_DATA block{};
  block.data_in = input.data();
  block.input_frames = static_cast<long>(input.size());
  block.data_out = output.data();
  block.output_frames = static_cast<long>(output.size());
  block.src_ratio = ratio;
  block.end_of_input = 1;
  if (src_simple(&block, SRC_SINC_MEDIUM_QUALITY, 1) != 0) {
    reason = "the sound cannot be converted";
    return false;
  }
  output.resize(static_cast<size_t>(block.output_frames_gen));
  return true;
}

int8_t ToSigned8(float value) {
  // Full scale 1.0 becomes 128, which signed 8 bits cannot hold, so it is clamped to 127 before
  // the cast; -1.0 fits as -128.
  return static_cast<int8_t>(std::clamp(std::nearbyint(value * 128.0f), -128.0f, 127.0f));
}

float Peak(const std::vector<float>& values) {
  float peak = 0;
  for (float v : values) peak = std::max(peak, std::fabs(v));
  return peak;
}

}  // namespace

SoundKind DecodeSoundFile(dos::FileHandle file, std::string_view file_name, int32_t limit,
                          DecodedSound& sound, std::string& reason) {
  sound = DecodedSound{};
  reason.clear();
  const std::string head = ReadAt(file, 0, 12);
  if (dos::SeekFile(file, 0) != dos::kOk) return SoundKind::kNotSound;
  dos::FileHandle handle = file;
  SF_VIRTUAL_IO io{HandleLength, HandleSeek, HandleRead, HandleWrite, HandleTell};
  SF_INFO info{};
  SNDFILE* sound_file = sf_open_virtual(&io, SFM_READ, &info, &handle);
  if (sound_file == nullptr) {
    const int error = sf_error(nullptr);
    if (error == SF_ERR_UNRECOGNISED_FORMAT || !HasSoundFileTag(head)) return SoundKind::kNotSound;
    reason = OpenFailure(error, file);
    return SoundKind::kDamaged;
  }
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (major == SF_FORMAT_RAW ||
      (major == SF_FORMAT_MPEG && !NamedMp3(file_name) && head.compare(0, 3, "ID3") != 0)) {
    sf_close(sound_file);
    return SoundKind::kNotSound;
  }
  if (info.channels < 1 || info.samplerate < 1 || !RateInRange(info.samplerate)) {
    sf_close(sound_file);
    reason = info.channels < 1 ? "the file holds no sound" : "the rate is out of range";
    return SoundKind::kDamaged;
  }
  const double ratio = RatioOf(info.samplerate);
  sound.channels = info.channels;
  sound.rate = info.samplerate;
  const char* title = sf_get_string(sound_file, SF_STR_TITLE);
  sound.title = AsciiText(title != nullptr ? title : "");
  FramesLoop loop = InstrumentLoop(sound_file);
  const int64_t frames = ReadFrames(sound_file, info.channels, ratio, limit, sound.frames);
  const bool failed = sf_error(sound_file) != SF_ERR_NO_ERROR;
  sf_close(sound_file);
  if (frames == 0) {
    reason = failed ? DamagedAt(file) : "the file holds no sound";
    return SoundKind::kDamaged;
  }
  if (major == SF_FORMAT_SVX) ReadSvxChunks(file, loop, sound.title);
  sound.full_length = std::max<int64_t>(Scaled(frames, ratio), 1);
  sound.loop_start = std::min(Scaled(loop.start, ratio), sound.full_length);
  sound.loop_end = std::min(Scaled(loop.end, ratio), sound.full_length);
  if (sound.loop_end <= sound.loop_start) sound.loop_start = sound.loop_end = 0;
  return SoundKind::kSound;
}

ChannelLevels CompareChannels(const DecodedSound& sound) {
  ChannelLevels levels;
  if (sound.channels < 2) return levels;
  const auto channels = static_cast<size_t>(sound.channels);
  float side_peak = 0;
  float mix_peak = 0;
  for (size_t at = 0; at + channels <= sound.frames.size(); at += channels) {
    float sum = 0;
    for (size_t c = 0; c < channels; ++c) {
      const float value = sound.frames[at + c];
      sum += value;
      side_peak = std::max(side_peak, std::fabs(value));
      // Half a step of 8 bits: a smaller difference does not survive the conversion.
      if (std::fabs(value - sound.frames[at]) > 1.0f / 256) levels.differ = true;
    }
    mix_peak = std::max(mix_peak, std::fabs(sum / static_cast<float>(channels)));
  }
  // The mix 24 dB or more below the louder side: what is left of it is mostly noise.
  levels.mix_cancels = levels.differ && mix_peak * 16 < side_peak;
  return levels;
}

bool ConvertSound(const DecodedSound& sound, Channels channels, int32_t limit,
                  SoundSample& sample, std::string& reason) {
  sample = SoundSample{};
  reason.clear();
  if (sound.channels < 1 || !RateInRange(sound.rate)) {
    reason = "the rate is out of range";
    return false;
  }
  std::vector<float> mono = OneChannel(sound, channels);
  if (sound.rate != kSampleRate) {
    std::vector<float> converted;
    if (!Resample(mono, RatioOf(sound.rate), limit, converted, reason)) return false;
    mono.swap(converted);
  }
  mono.resize(std::min(mono.size(), static_cast<size_t>(std::max(limit, 0))));
  // A float file, or the converter's ripple, may go above full scale: scaled, never clipped.
  float gain = 1;
  if (const float peak = Peak(mono); peak > 1.0f) {
    gain = 1.0f / peak;
    sample.gain_db = 20 * std::log10(static_cast<double>(gain));
  }
  sample.data.reserve(mono.size());
  for (float value : mono) sample.data.push_back(ToSigned8(value * gain));
  sample.loop_start = sound.loop_start;
  sample.loop_end = sound.loop_end;
  if (sample.data.empty()) {
    reason = "the file holds no sound";
    return false;
  }
  return true;
}

SoundKind ReadSoundFile(dos::FileHandle file, std::string_view file_name, int32_t limit,
                        SoundSample& sample, std::string& reason) {
  sample = SoundSample{};
  DecodedSound sound;
  const SoundKind kind = DecodeSoundFile(file, file_name, limit, sound, reason);
  if (kind != SoundKind::kSound) return kind;
  return ConvertSound(sound, Channels::kMix, limit, sample, reason) ? SoundKind::kSound
                                                                    : SoundKind::kDamaged;
}

bool Normalise(std::vector<int8_t>& data, double& gain_db) {
  int highest = 0;
  int lowest = 0;
  for (int8_t value : data) {
    highest = std::max<int>(highest, value);
    lowest = std::min<int>(lowest, value);
  }
  double gain = 1e9;
  if (highest > 0) gain = std::min(gain, 127.0 / highest);
  if (lowest < 0) gain = std::min(gain, -128.0 / lowest);
  if (highest == 0 && lowest == 0) return false;
  if (gain <= 1.0) return false;
  for (int8_t& value : data) {
    value = static_cast<int8_t>(std::clamp(std::nearbyint(value * gain), -128.0, 127.0));
  }
  gain_db = 20 * std::log10(gain);
  return true;
}

}  // namespace sound
