// Sound files made by the tests themselves with libsndfile, and what the editor must make of
// them: a tone (mono) or a pair of tones whose average is that tone (stereo), at a given rate
// and bit depth, with an optional loop and title; sines of any level and sides; a FLAC file
// without a stated length.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace sound_maker {

struct SoundSpec {
  int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  int rate = 44100;
  int channels = 1;
  int frames = 1000;
  int loop_start = 0, loop_end = 0;  // frames, end exclusive; equal: no loop
  std::string title = {};
};

// The tone every file carries: its mono mix at time t seconds.
inline double Tone(double t) { return 0.5 * std::sin(2 * M_PI * 220 * t); }
inline double Beat(double t) { return 0.25 * std::sin(2 * M_PI * 330 * t); }

inline int BitsOf(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_24: return 24;
    default: return 16;
  }
}

// Frame values left-justified in 32 bits, quantised to the file's depth.
inline std::vector<int> Frames(const SoundSpec& recipe) {
  const int bits = BitsOf(recipe.format);
  const double full = std::ldexp(1.0, bits - 1) - 1;
  std::vector<int> values;
  for (int i = 0; i < recipe.frames; ++i) {
    const double t = static_cast<double>(i) / recipe.rate;
    for (int c = 0; c < recipe.channels; ++c) {
      const double value = recipe.channels == 1 ? Tone(t) : (c == 0 ? Tone(t) + Beat(t) : Tone(t) - Beat(t));
      values.push_back(static_cast<int>(std::lround(value * full)) * (1 << (32 - bits)));
    }
  }
  return values;
}

inline bool Write(const std::string& host_path, const SoundSpec& recipe) {
  SF_INFO info{};
  info.samplerate = recipe.rate;
  info.channels = recipe.channels;
  info.format = recipe.format;
  SNDFILE* file = sf_open(host_path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  if (!recipe.title.empty()) sf_set_string(file, SF_STR_TITLE, recipe.title.c_str());
  if (recipe.loop_end > recipe.loop_start) {
    SF_INSTRUMENT instrument{};
    instrument.basenote = 60;
    instrument.key_hi = instrument.velocity_hi = 127;
    instrument.loop_count = 1;
    instrument.loops[0].mode = SF_LOOP_FORWARD;
    instrument.loops[0].start = static_cast<unsigned>(recipe.loop_start);
    instrument.loops[0].end = static_cast<unsigned>(recipe.loop_end);
    sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument);
  }
  const std::vector<int> values = Frames(recipe);
  const bool written = sf_writef_int(file, values.data(), recipe.frames) == recipe.frames;
  return sf_close(file) == 0 && written;
}

// What the conversion must give when the rate is kept: the mono mix rounded to 8 bits.
inline std::vector<int> ExpectedKept(const SoundSpec& recipe) {
  const std::vector<int> values = Frames(recipe);
  std::vector<int> expected;
  for (int i = 0; i < recipe.frames; ++i) {
    double sum = 0;
    for (int c = 0; c < recipe.channels; ++c) sum += values[static_cast<size_t>(i * recipe.channels + c)];
    expected.push_back(static_cast<int>(std::nearbyint(sum / recipe.channels / (1 << 24))));
  }
  return expected;
}

// What it must give at 16,574 Hz: the tone itself (the beats cancel), rounded.
inline std::vector<int> ExpectedResampled(const SoundSpec& recipe) {
  std::vector<int> expected;
  const auto length = std::lround(static_cast<double>(recipe.frames) * 16574 / recipe.rate);
  for (long i = 0; i < length; ++i) {
    expected.push_back(static_cast<int>(std::nearbyint(Tone(i / 16574.0) * 128)));
  }
  return expected;
}

// A sine at `hertz` and `amplitude` (of full scale; a float file keeps values above it), one
// factor per channel ({1, -1}: the right side the left's opposite).
inline bool WriteTone(const std::string& host_path, int format, int rate, int frames,
                      double hertz, double amplitude, const std::vector<double>& sides = {1},
                      const std::string& title = "") {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(sides.size());
  info.format = format;
  SNDFILE* file = sf_open(host_path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  if (!title.empty()) sf_set_string(file, SF_STR_TITLE, title.c_str());
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
  std::vector<float> values;
  for (int i = 0; i < frames; ++i) {
    const double value = amplitude * std::sin(2 * M_PI * hertz * i / rate);
    for (double side : sides) values.push_back(static_cast<float>(value * side));
  }
  const bool written = sf_writef_float(file, values.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

// The frequency of a tone sampled at `rate`, from its rising zero crossings.
template <typename Value>
double Hertz(const std::vector<Value>& values, double rate) {
  long first = -1, last = -1, crossings = 0;
  for (size_t i = 1; i < values.size(); ++i) {
    if (values[i - 1] < 0 && values[i] >= 0) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
      ++crossings;
    }
  }
  return crossings < 2 ? 0 : static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

// A FLAC file as a stream encoder leaves it: 0 in its total-samples field, no length stated.
inline bool ForgetFlacLength(const std::string& host_path) {
  std::fstream file(host_path, std::ios::in | std::ios::out | std::ios::binary);
  char head[26];
  file.read(head, 26);
  if (!file || std::string(head, 4) != "fLaC") return false;
  head[21] = static_cast<char>(head[21] & 0xF0);  // the low 36 bits of STREAMINFO's 64
  head[22] = head[23] = head[24] = head[25] = 0;
  file.seekp(0);
  file.write(head, 26);
  return static_cast<bool>(file);
}

// An 8SVX file's repeat part: one-shot and repeat sample counts in its VHDR chunk, which
// libsndfile writes right after the FORM header.
inline bool SetSvxRepeat(const std::string& host_path, uint32_t one_shot, uint32_t repeat) {
  std::fstream file(host_path, std::ios::in | std::ios::out | std::ios::binary);
  char id[4] = {};
  file.seekg(12);
  file.read(id, 4);
  if (!file || std::string(id, 4) != "VHDR") return false;
  const unsigned char bytes[8] = {
      static_cast<unsigned char>(one_shot >> 24), static_cast<unsigned char>(one_shot >> 16),
      static_cast<unsigned char>(one_shot >> 8),  static_cast<unsigned char>(one_shot),
      static_cast<unsigned char>(repeat >> 24),   static_cast<unsigned char>(repeat >> 16),
      static_cast<unsigned char>(repeat >> 8),    static_cast<unsigned char>(repeat)};
  file.seekp(20);
  file.write(reinterpret_cast<const char*>(bytes), 8);
  return static_cast<bool>(file);
}

// An AIFF file's loop: two markers and an INST chunk whose sustain loop runs between them,
// appended to the file (libsndfile does not write them).
inline bool AddAiffLoop(const std::string& host_path, uint32_t start, uint32_t end) {
  auto be16 = [](std::string& to, uint32_t v) { to += static_cast<char>(v >> 8); to += static_cast<char>(v); };
  auto be32 = [&](std::string& to, uint32_t v) { be16(to, v >> 16); be16(to, v & 0xFFFF); };
  std::string mark;
  be16(mark, 2);
  be16(mark, 1), be32(mark, start), mark += std::string("\1a", 2);
  be16(mark, 2), be32(mark, end), mark += std::string("\1b", 2);
  std::string inst = std::string("\x3C\0\0\x7F\1\x7F\0\0", 8);  // notes, velocities, gain
  be16(inst, 1), be16(inst, 1), be16(inst, 2);  // sustain loop: forward, marker 1 to marker 2
  be16(inst, 0), be16(inst, 0), be16(inst, 0);  // no release loop
  std::string chunks = "MARK";
  be32(chunks, static_cast<uint32_t>(mark.size()));
  chunks += mark + "INST";
  be32(chunks, static_cast<uint32_t>(inst.size()));
  chunks += inst;
  std::ifstream in(host_path, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  in.close();
  if (bytes.size() < 12 || bytes.compare(0, 4, "FORM") != 0) return false;
  bytes += chunks;
  std::string size;
  be32(size, static_cast<uint32_t>(bytes.size() - 8));
  bytes.replace(4, 4, size);
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace sound_maker
