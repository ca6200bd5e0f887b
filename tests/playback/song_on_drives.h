// What the playback tests share: small modules written byte by byte, a song loaded from D:
// into the editor, and renders of it (the player's, or the library's own of a module's bytes
// for comparison), as interleaved stereo frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/screens/editor_drives.h"

namespace engine {
class Player;
}

namespace playback_test {

constexpr int kRate = 48000;
constexpr int kFramesPerTick = 960;  // 125 BPM at 48,000 Hz

using Frames = std::vector<int16_t>;  // interleaved stereo

inline std::size_t FrameCount(const Frames& frames) { return frames.size() / 2; }

// A 31-sample module of some patterns, written cell by cell.
class ModuleBytes {
 public:
  explicit ModuleBytes(int patterns);
  // A sample of square waves (half period in bytes, amplitude), looped whole or not.
  ModuleBytes& Sample(int slot, int length_bytes, int half_period, int amplitude, bool looped);
  ModuleBytes& Order(const std::vector<int>& patterns);
  ModuleBytes& Cell(int pattern, int row, int track, int sample, int period, int effect = 0,
                    int parameter = 0);
  std::string bytes() const;

 private:
  std::string header_;
  std::string samples_;
};

// The library's render of module bytes, undithered, at most so many frames.
Frames LibraryRender(const std::string& module_bytes, std::size_t most_frames);
// The player's render in pieces of a size, at most so many frames.
Frames PlayerRender(engine::Player& player, std::size_t most_frames, std::size_t piece = 1024);
// The largest difference of count frames of a from a_start and b from b_start. The library's
// mixer rounds a few values one step differently where its reads begin, so a render read in
// other pieces may differ by 1 here and there; more than that is another sound.
int MostApart(const Frames& a, std::size_t a_start, const Frames& b, std::size_t b_start,
              std::size_t count);
double Rms(const Frames& frames, int channel);
std::string ReadHost(const std::filesystem::path& path);

// The editor on its drives with D:\SONG.MOD loaded.
class SongOnDrives : public EditorOnDrives {
 protected:
  void LoadSong(const std::string& bytes);
  // The song in memory as a save writes it.
  static std::string Saved();
};

}  // namespace playback_test
