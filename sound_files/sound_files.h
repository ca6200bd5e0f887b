// Sound files as samples. Reading turns a WAV, AIFF, FLAC, Ogg, MP3, IFF 8SVX (or any other
// file that libsndfile knows by its content) into the editor's sample form: signed 8-bit mono
// at 16,574 Hz, the rate at which C-3 (period 214) plays a sample at its own pitch, with the
// file's loop and title. Writing puts a sample out as an 8-bit mono WAV file with its loop.
// Files are reached through the DOS layer, so its names and access rules hold here too.
// The screens ask the questions (cut, channel); this room only reads, measures and converts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"

namespace sound {

constexpr int kSampleRate = 16574;

enum class SoundKind {
  kNotSound,  // not a sound file: the bytes are a raw sample
  kSound,     // decoded
  kDamaged,   // a sound file that cannot be decoded; the reason says why
};

// A sound file as decoded, before the channels are chosen: the frames that the first `limit`
// bytes of the sample come from (all of them for a short file), and the file's whole length.
struct DecodedSound {
  int channels = 0;
  int rate = 0;
  std::vector<float> frames;  // interleaved, full scale at 1.0 (a float file may exceed it)
  int64_t full_length = 0;    // bytes the whole file converts to, counted by decoding it
  // The loop in bytes of the converted sample, end exclusive; equal ends: no loop. It may
  // reach past a cut sample.
  int64_t loop_start = 0;
  int64_t loop_end = 0;
  std::string title;  // in ASCII; empty when the file names none
};

// Reads an open file from its start. `file_name` is the file's name: MPEG data counts as a
// sound file only in a file named *.MP3 or one that starts with an ID3 tag, since raw 8-bit
// data can look like an MPEG frame. No more than limit bytes of the sample are kept.
SoundKind DecodeSoundFile(dos::FileHandle file, std::string_view file_name, int32_t limit,
                          DecodedSound& sound, std::string& reason);

// How the channels of a file with several become one.
enum class Channels { kMix, kLeft, kRight };

// Whether the channels differ (so the choice matters), and whether their mix would cancel to
// near silence while a side alone would not.
struct ChannelLevels {
  bool differ = false;
  bool mix_cancels = false;
};
ChannelLevels CompareChannels(const DecodedSound& sound);

struct SoundSample {
  std::vector<int8_t> data;  // at most the limit, cut at the end
  int64_t loop_start = 0;    // bytes, end exclusive, as in DecodedSound
  int64_t loop_end = 0;
  // The gain applied so that a sound above full scale fits in 8 bits, in dB (0: none).
  double gain_db = 0;
};

// Converts the decoded sound: the channel chosen, the rate brought to 16,574 Hz, the level
// scaled down when it goes above full scale (never clipped), rounded to 8 bits.
bool ConvertSound(const DecodedSound& sound, Channels channels, int32_t limit,
                  SoundSample& sample, std::string& reason);

// Both steps with the channels mixed: what playing a file from the list uses.
SoundKind ReadSoundFile(dos::FileHandle file, std::string_view file_name, int32_t limit,
                        SoundSample& sample, std::string& reason);

// Scales a sample so that its peak reaches full scale; false when it is silent or is there
// already. `gain_db` says how much.
bool Normalise(std::vector<int8_t>& data, double& gain_db);

// Text (UTF-8, or Latin-1 where it is no UTF-8) in printable ASCII: letters outside ASCII
// become their nearest ASCII letters ("Über" -> "Uber"), other characters without one are
// dropped, control characters too, and blanks at the ends are trimmed.
std::string AsciiText(std::string_view text);

// Writes data as an 8-bit mono WAV file at 16,574 Hz, replacing an existing file; a loop
// (bytes, end exclusive, start < end) goes into a `smpl` chunk. False with a reason when the
// file cannot be written.
bool WriteWavFile(const std::string& dos_path, const std::vector<int8_t>& data,
                  int32_t loop_start, int32_t loop_end, std::string& reason);

}  // namespace sound
