// Between the playback room's own files and its tests: the player rendered into a WAV file,
// and the name the WAV of a song takes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Player;
}

enum class WavEnd { kWritten, kCancelled, kDiskError };

struct WavOutcome {
  WavEnd end = WavEnd::kDiskError;
  uint64_t frames = 0;
  bool cut = false;  // the song went on past the most a WAV file can hold
};

// Renders the player to its end into a 16-bit stereo 48,000 Hz WAV file that takes the place
// of host_target only when it is complete, as a save puts a module in place. Between pieces
// keep_going hears how much is done (0..1); false cancels: the partial file is removed and an
// old file of that name stays as it was. A target that cannot be replaced is a disk error
// before anything is rendered.
WavOutcome WriteWavFile(engine::Player& player, const std::string& host_target,
                        const std::function<bool(double part_done)>& keep_going);

// The WAV beside a module file, named after it: "My Song.mod" -> "My Song.wav", "SONG.MOD" ->
// "SONG.WAV".
std::string WavPathBeside(const std::string& module_host_path);
