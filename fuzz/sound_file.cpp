// Fuzzes reading a sound file: the input is the file, read from drive M: as the sample install
// reads it, and a decoded sample is written out again as a WAV file. Any bytes must be taken
// as raw, refused with a reason, or decoded within the limit, without touching memory the
// reader does not own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_fs.h"
#include "sound_files/sound_files.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "traxel-fuzz-sound-file";
    std::filesystem::create_directories(path);
    dos::InitDrives("");
    dos::MountDrive('M', path.string());
    dos::SetCurrentDrive('M' - 'A');
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (letter != 'M') dos::UnmountDrive(letter);
    }
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = Folder();
  {
    std::ofstream file(folder / "fuzz.snd", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  dos::FileHandle handle = dos::kNoFile;
  if (dos::OpenFile("M:\\FUZZ.SND", handle) != dos::kOk) return 0;
  // Half the inputs are read as if named *.MP3, so MPEG data is decoded too.
  const char* name = size % 2 == 0 ? "FUZZ.SND" : "FUZZ.MP3";
  sound::DecodedSound decoded;
  std::string reason;
  const sound::SoundKind kind = sound::DecodeSoundFile(handle, name, 131070, decoded, reason);
  dos::CloseFile(handle);
  if (kind == sound::SoundKind::kDamaged && reason.empty()) __builtin_trap();
  if (kind != sound::SoundKind::kSound) return 0;
  if (decoded.loop_start > decoded.loop_end || decoded.loop_end > decoded.full_length) __builtin_trap();
  sound::CompareChannels(decoded);
  const auto channels = static_cast<sound::Channels>(size % 3);
  sound::SoundSample sample;
  if (!sound::ConvertSound(decoded, channels, 131070, sample, reason)) return 0;
  if (sample.data.empty() || sample.data.size() > 131070) __builtin_trap();
  const auto end = static_cast<int32_t>(std::min<int64_t>(sample.loop_end, static_cast<int64_t>(sample.data.size())));
  const auto start = static_cast<int32_t>(std::min<int64_t>(sample.loop_start, end));
  sound::WriteWavFile("M:\\OUT.WAV", sample.data, start, end, reason);
  return 0;
}
