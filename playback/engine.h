// Between the playback room's own files (and its tests and benchmarks): the one player. Module
// bytes go in, frames come out of Render, which the audio device's fill and the WAV writer both
// call. The position, the track levels and the muted tracks are shared with the screen thread
// as whole values, so a screen reads them at any time while the device renders. The library
// that plays stays inside engine.cpp.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "playback/playback.h"

namespace engine {

// How a play ends: at the song's end, never (a pattern loop), or when no sample sounds.
enum class Ending { kSongEnd, kLoopForever, kSoundEnds };

// Per track 0..255, how loud it sounded in the latest render.
struct TrackLevels {
  uint8_t level[4] = {};
};

class Player {
 public:
  Player() = default;
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The module to play, with the settings every play and render uses (no dither, so what is
  // heard equals a render sample for sample); false with the library's message.
  bool Load(const std::vector<uint8_t>& bytes, Ending ending, std::string& error);
  // Before rendering: where to begin, and the speed and tempo from there on (the row's own
  // commands still apply when it plays).
  void Seek(int order, int row);
  void SetSpeedAndTempo(int speed, int tempo);
  // The song's length as the library reckons it, in seconds.
  double DurationSeconds() const;

  // Up to count interleaved stereo frames at 48,000 Hz; fewer only when the end is reached
  // (the rest of the buffer is left as it was). Never blocks, allocates or frees.
  std::size_t Render(int16_t* frames, std::size_t count);
  bool Finished() const { return finished_.load(std::memory_order_acquire); }

  // Read whole from any thread: as of the latest render (or seek).
  PlayPosition Position() const;
  TrackLevels Levels() const;
  // Bit n mutes track n + 1; heard from the next render on. Any thread.
  void SetMutedTracks(uint8_t mask) { muted_.store(mask, std::memory_order_release); }

  // The rebuilt song (taken over, from the screen thread while this one renders elsewhere):
  // brought here to the row now playing at this speed and tempo, and rendered to the next
  // row's start, it takes over in Render when that row begins, so an edit is heard from the
  // next row without a gap or a jump. Nothing happens once the end is reached.
  void Follow(Player& rebuilt);
  // Frees what Render has let go of; the screen thread calls it now and then.
  void Collect();

  struct Module;  // the library's module, with what Render keeps beside it

 private:
  void Publish();
  void SwitchToPending();
  std::size_t RenderToNextRow(int16_t* frames, std::size_t count, bool& row_begun);

  Module* current_ = nullptr;  // Render's, while rendering
  bool loaded_ = false;        // the screen thread's view: current_ is set
  std::atomic<Module*> pending_{nullptr};
  std::atomic<Module*> retired_{nullptr};
  Ending ending_ = Ending::kSongEnd;
  std::atomic<bool> finished_{false};
  std::atomic<uint64_t> position_{0};
  std::atomic<uint32_t> levels_{0};
  std::atomic<uint8_t> muted_{0};
};

// For tests: each play renders its first most_frames into frames at once instead of opening
// the audio device, and then stands as if playing; nullptr gives the device back.
void CaptureInsteadOfDevice(std::vector<int16_t>* frames, std::size_t most_frames);

}  // namespace engine
