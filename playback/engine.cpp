// The player on the audio thread: reads frames from libopenmpt into the device's buffer, and
// switches to a rebuilt song exactly where a row begins, so an edit is heard from the next row
// without a gap or a jump.
#include "playback/engine.h"

#include <atomic>
#include <cstring>

#include "platform/audio.h"

namespace engine {
namespace {

struct Player {
  openmpt_module* current = nullptr;  // the audio thread's while the device is open
  openmpt_module* pending = nullptr;  // the rebuilt song, waiting for the next row
  Ending ending = Ending::kSongEnd;
  bool running = false;               // the main thread's view
  std::atomic<bool> finished{false};
  std::atomic<int> order{-1}, pattern{-1}, row{-1};
};

Player player;

enum class Read { kEnd, kRowBegun, kBufferFull };

// Reads single frames until another row begins (its first frame read) or the room is full.
Read ReadToNextRow(openmpt_module* module, int16_t* frames, size_t room, size_t& done) {
  const int order = openmpt_module_get_current_order(module);
  const int row = openmpt_module_get_current_row(module);
  while (done < room) {
    if (openmpt_module_read_interleaved_stereo(module, audio::kRate, 1, frames + 2 * done) == 0) {
      return Read::kEnd;
    }
    ++done;
    if (openmpt_module_get_current_row(module) != row ||
        openmpt_module_get_current_order(module) != order) {
      return Read::kRowBegun;
    }
  }
  return Read::kBufferFull;
}

void SwitchToPending() {
  openmpt_module* next = player.pending;
  player.pending = nullptr;
  // Prepared for a row that already went by: the library finds the place itself.
  const int order = openmpt_module_get_current_order(player.current);
  const int row = openmpt_module_get_current_row(player.current);
  if (openmpt_module_get_current_order(next) != order ||
      openmpt_module_get_current_row(next) != row) {
    openmpt_module_set_position_order_row(next, order, row);
  }
  openmpt_module_destroy(player.current);
  player.current = next;
}

void Fill(int16_t* frames, int count) {
  size_t done = 0;
  const size_t room = static_cast<size_t>(count);
  while (done < room && !player.finished) {
    openmpt_module* module = player.current;
    if (player.pending != nullptr) {
      const Read read = ReadToNextRow(module, frames, room, done);
      if (read == Read::kEnd) player.finished = true;
      if (read == Read::kRowBegun) SwitchToPending();
    } else {
      const size_t got = openmpt_module_read_interleaved_stereo(module, audio::kRate, room - done,
                                                                frames + 2 * done);
      done += got;
      if (got == 0 || (player.ending == Ending::kSoundEnds &&
                       openmpt_module_get_current_playing_channels(module) == 0)) {
        player.finished = true;
      }
    }
    player.order = openmpt_module_get_current_order(player.current);
    player.pattern = openmpt_module_get_current_pattern(player.current);
    player.row = openmpt_module_get_current_row(player.current);
  }
  std::memset(frames + 2 * done, 0, (room - done) * 2 * sizeof(int16_t));
}

}  // namespace

openmpt_module* Load(const std::vector<uint8_t>& bytes, Ending ending, std::string& error) {
  int code = 0;
  const char* message = nullptr;
  openmpt_module* module =
      openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                         nullptr, nullptr, nullptr, &code, &message, nullptr);
  if (module == nullptr) {
    error = message != nullptr ? message : "the library cannot read the module";
    openmpt_free_string(message);
    return nullptr;
  }
  openmpt_free_string(message);
  openmpt_module_ctl_set_integer(module, "dither", 0);
  openmpt_module_ctl_set_boolean(module, "seek.sync_samples", 1);
  openmpt_module_set_repeat_count(module, ending == Ending::kLoopForever ? -1 : 0);
  return module;
}

bool Start(openmpt_module* module, Ending ending, std::string& reason) {
  Stop();
  player.current = module;
  player.ending = ending;
  player.finished = false;
  player.order = openmpt_module_get_current_order(module);
  player.pattern = openmpt_module_get_current_pattern(module);
  player.row = openmpt_module_get_current_row(module);
  player.running = audio::Open(Fill, reason);
  if (player.running) return true;
  openmpt_module_destroy(player.current);
  player.current = nullptr;
  return false;
}

void Replace(openmpt_module* module) {
  const int order = player.order;
  const int row = player.row;
  if (!player.running || player.finished || order < 0) {
    openmpt_module_destroy(module);
    return;
  }
  // The row playing now, rendered here (off the audio thread) up to the next row's first
  // frame, as the playing song will stand when it switches.
  openmpt_module_set_position_order_row(module, order, row);
  int16_t scratch[2 * 256];
  Read read = Read::kBufferFull;
  while (read != Read::kEnd && openmpt_module_get_current_order(module) == order &&
         openmpt_module_get_current_row(module) == row) {
    size_t done = 0;
    read = ReadToNextRow(module, scratch, 256, done);
  }
  if (read == Read::kEnd) {  // the song ends in this row: nothing left to change
    openmpt_module_destroy(module);
    return;
  }
  audio::Lock();
  openmpt_module* dropped = player.pending;
  player.pending = module;
  audio::Unlock();
  if (dropped != nullptr) openmpt_module_destroy(dropped);
}

void Stop() {
  audio::Close();
  if (player.pending != nullptr) openmpt_module_destroy(player.pending);
  if (player.current != nullptr) openmpt_module_destroy(player.current);
  player.pending = player.current = nullptr;
  player.running = false;
  player.finished = false;
  player.order = player.pattern = player.row = -1;
}

bool Running() { return player.running; }

bool Finished() { return player.finished; }

Position Current() { return Position{player.order, player.pattern, player.row}; }

}  // namespace engine
