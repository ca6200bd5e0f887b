// Sound files as samples. Reading turns a WAV, AIFF, FLAC, Ogg, IFF 8SVX (or any other file
// that libsndfile knows by its content) into the editor's sample form: signed 8-bit mono at
// 16,574 Hz, the rate at which C-3 (period 214) plays a sample at its own pitch, with the
// file's loop and title. Writing puts a sample out as an 8-bit mono WAV file with its loop.
// Files are reached through the DOS layer, so its names and access rules hold here too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_fs.h"

namespace sound {

constexpr int kSampleRate = 16574;

struct SoundSample {
  std::vector<int8_t> data;  // the converted sample, cut to the limit given to ReadSoundFile
  int64_t full_length = 0;   // bytes the whole file converts to
  // The loop in bytes of the converted sample, end exclusive; equal ends: no loop. It may
  // reach past a cut sample.
  int64_t loop_start = 0;
  int64_t loop_end = 0;
  std::string title;  // empty when the file names none
};

enum class SoundKind {
  kNotSound,  // not a sound file: the bytes are a raw sample
  kSound,     // decoded into the sample
  kDamaged,   // a sound file that cannot be decoded; the reason says why
};

// Reads an open file from its start. Channels are averaged, rates above 16,574 Hz are
// converted down to it (lower rates are kept), and no more than limit bytes are kept.
SoundKind ReadSoundFile(dos::FileHandle file, int32_t limit, SoundSample& sound,
                        std::string& reason);

// Writes data as an 8-bit mono WAV file at 16,574 Hz, replacing an existing file; a loop
// (bytes, end exclusive, start < end) goes into a `smpl` chunk. False with a reason when the
// file cannot be written.
bool WriteWavFile(const std::string& dos_path, const std::vector<int8_t>& data,
                  int32_t loop_start, int32_t loop_end, std::string& reason);

}  // namespace sound
