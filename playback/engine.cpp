// The player: libopenmpt reads the frames. A rebuilt song waits beside the playing one and takes
// over exactly where a row begins; a song let go of is left for the screen thread to free, so
// the render never frees memory itself unless two songs were let go of in one edit's time.
#include "playback/engine.h"

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <algorithm>
#include <cmath>

#include "platform/audio.h"

namespace engine {

// One loaded song and its handles. Only ext is owned; module is a view into it that ends with it.
// The interactive table starts zeroed, so a function the library did not supply stays null and
// callers test for that.
struct Player::Module {
  openmpt_module_ext* ext = nullptr;
  openmpt_module* module = nullptr;
  openmpt_module_ext_interface_interactive interactive{};
  uint8_t muted = 0;  // the tracks muted in the library
};

namespace {

using Module = Player::Module;

// Takes null, so the result of an exchange can be passed straight in.
void Destroy(Module* m) {
  if (m == nullptr) return;
  openmpt_module_ext_destroy(m->ext);
  delete m;
}

// The library is called only when the mask changes. A fresh Module starts at 0, so a song that has
// just taken over gets the current mask on the next pass of Render. Mask 5 mutes tracks 1 and 3.
void ApplyMutes(Module* m, uint8_t muted) {
  if (m->muted == muted || m->interactive.set_channel_mute_status == nullptr) return;
  for (int track = 0; track < 4; ++track) {
    m->interactive.set_channel_mute_status(m->ext, track, (muted >> track) & 1);
  }
  m->muted = muted;
}

enum class Read { kEnd, kRowBegun, kBufferFull };

// Reads single frames until another row begins (its first frame read) or the room is full.
Read ReadToNextRow(openmpt_module* module, int16_t* frames, std::size_t room, std::size_t& done) {
  const int order = openmpt_module_get_current_order(module);
  const int row = openmpt_module_get_current_row(module);
  // One frame per call, because the row is only looked at between reads and a longer read could
  // run past the border. done counts up in place, so the caller keeps the frames already written.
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

// 12 bits a field, each kept as value + 1 so that -1 (nowhere) fits.
constexpr int kFieldBits = 12;
constexpr uint64_t kFieldMask = (uint64_t{1} << kFieldBits) - 1;

// Five fields of 12 bits take 60 of the 64 bits, so one atomic store carries a position whose
// parts belong together. Order 0, pattern 3, row 16, speed 6, tempo 125 are stored as 1, 4, 17, 7,
// 126. The clamp stops a large value from spilling into its neighbour.
uint64_t Pack(const PlayPosition& at) {
  const int fields[] = {at.order, at.pattern, at.row, at.speed, at.tempo};
  uint64_t packed = 0;
  for (int value : fields) {
    packed = (packed << kFieldBits) | (static_cast<uint64_t>(std::clamp(value + 1, 0, 4095)));
  }
  return packed;
}

// Fields come off the low end, so tempo is first. The initial word 0 gives -1 everywhere, which is
// how a player with nothing loaded reads.
PlayPosition Unpack(uint64_t packed) {
  int fields[5];
  for (int k = 4; k >= 0; --k) {
    fields[k] = static_cast<int>(packed & kFieldMask) - 1;
    packed >>= kFieldBits;
  }
  return PlayPosition{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

}  // namespace

// No Render may be running by now: StopPlayback closes the device before it drops the player.
Player::~Player() {
  Destroy(current_);
  Destroy(pending_.exchange(nullptr));
  Destroy(retired_.exchange(nullptr));
}

bool Player::Load(const std::vector<uint8_t>& bytes, Ending ending, std::string& error) {
  int code = 0;
  const char* message = nullptr;
  openmpt_module_ext* ext = openmpt_module_ext_create_from_memory(
      bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, nullptr, nullptr, &code,
      &message, nullptr);
  if (ext == nullptr) {
    // Copied before the library's string is freed on the next line.
    error = message != nullptr ? message : "the library cannot read the module";
    openmpt_free_string(message);
    return false;
  }
  openmpt_free_string(message);
  Module* m = new Module;
  m->ext = ext;
  m->module = openmpt_module_ext_get_module(ext);
  openmpt_module_ext_get_interface(ext, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &m->interactive,
                                   sizeof m->interactive);
  openmpt_module_ctl_set_integer(m->module, "dither", 0);
  // Samples begun before the target row are brought to their place on a seek, so a song entered
  // midway sounds as if it had played up to there.
  openmpt_module_ctl_set_boolean(m->module, "seek.sync_samples", 1);
  openmpt_module_set_repeat_count(m->module, ending == Ending::kLoopForever ? -1 : 0);
  // The old song goes only once the new one has loaded; a failed load leaves it in place.
  Destroy(current_);
  current_ = m;
  loaded_ = true;
  ending_ = ending;
  finished_ = false;
  Publish();
  return true;
}

void Player::Seek(int order, int row) {
  if (current_ == nullptr) return;
  openmpt_module_set_position_order_row(current_->module, order, row);
  // PatternPlayer reads Position right after seeking, with no render between.
  Publish();
}

// A value of 0 or less leaves that setting alone. Call it after Seek, which brings the library to
// the speed and tempo of the new place.
void Player::SetSpeedAndTempo(int speed, int tempo) {
  if (current_ == nullptr || current_->interactive.set_current_speed == nullptr) return;
  if (speed > 0) current_->interactive.set_current_speed(current_->ext, speed);
  if (tempo > 0) current_->interactive.set_current_tempo(current_->ext, tempo);
  Publish();
}

double Player::DurationSeconds() const {
  return current_ == nullptr ? 0.0 : openmpt_module_get_duration_seconds(current_->module);
}

std::size_t Player::Render(int16_t* frames, std::size_t count) {
  if (current_ == nullptr || Finished()) return 0;
  std::size_t done = 0;
  while (done < count && !Finished()) {
    ApplyMutes(current_, muted_.load(std::memory_order_acquire));
    if (pending_.load(std::memory_order_acquire) != nullptr) {
      // Frame by frame only while a rebuilt song waits; otherwise the rest of the buffer is read
      // in one call.
      const Read read = ReadToNextRow(current_->module, frames, count, done);
      if (read == Read::kEnd) finished_ = true;
      // The new row's first frame came from the old song, and the waiting one has already rendered
      // its own, so it goes on with the second.
      if (read == Read::kRowBegun) SwitchToPending();
      continue;
    }
    const std::size_t got = openmpt_module_read_interleaved_stereo(
        current_->module, audio::kRate, count - done, frames + 2 * done);
    done += got;
    // A short read does not end the play by itself: of 1024 frames 700 may come, then the next
    // pass asks for 324, gets 0 and finishes. Fill silences the remainder.
    if (got == 0 || (ending_ == Ending::kSoundEnds &&
                     openmpt_module_get_current_playing_channels(current_->module) == 0)) {
      finished_ = true;
    }
  }
  Publish();
  return done;
}

void Player::SwitchToPending() {
  // Exchanged rather than reusing the pointer Render saw, since Follow may have put a newer song
  // there meanwhile.
  Module* next = pending_.exchange(nullptr, std::memory_order_acq_rel);
  if (next == nullptr) return;
  // Prepared for a row that already went by: the library finds the place itself.
  openmpt_module* now = current_->module;
  const int order = openmpt_module_get_current_order(now);
  const int row = openmpt_module_get_current_row(now);
  // If Follow prepared the start of row 9 but row 10 is beginning, the places differ and the song
  // is moved to row 10.
  if (openmpt_module_get_current_order(next->module) != order ||
      openmpt_module_get_current_row(next->module) != row) {
    openmpt_module_set_position_order_row(next->module, order, row);
    if (next->interactive.set_current_speed != nullptr) {
      // After the seek, because the playing speed and tempo may have been set from outside the
      // song, as for a looped pattern.
      next->interactive.set_current_speed(next->ext, openmpt_module_get_current_speed(now));
      next->interactive.set_current_tempo(next->ext, openmpt_module_get_current_tempo(now));
    }
  }
  Destroy(retired_.exchange(current_, std::memory_order_acq_rel));
  current_ = next;
}

void Player::Follow(Player& rebuilt) {
  // Ownership moves here first, so rebuilt's destructor cannot free the song; each path below
  // destroys it or hands it on.
  Module* next = rebuilt.current_;
  rebuilt.current_ = nullptr;
  rebuilt.loaded_ = false;
  Collect();
  // The published position, not current_, which Render may be using on the audio thread.
  const PlayPosition at = Position();
  if (next == nullptr || !loaded_ || Finished() || at.order < 0) {
    Destroy(next);
    return;
  }
  // The row playing now, rendered here up to the next row's first frame, as the playing song
  // will stand when it switches.
  openmpt_module_set_position_order_row(next->module, at.order, at.row);
  if (next->interactive.set_current_speed != nullptr) {
    next->interactive.set_current_speed(next->ext, at.speed);
    next->interactive.set_current_tempo(next->ext, at.tempo);
  }
  int16_t scratch[2 * 256];
  Read read = Read::kBufferFull;
  // The sound is thrown away; only the place reached matters. At speed 6 and tempo 125 a row is
  // 5760 frames, so the next row's first frame comes in the 23rd pass.
  while (read == Read::kBufferFull) {
    std::size_t done = 0;
    read = ReadToNextRow(next->module, scratch, 256, done);
  }
  if (read == Read::kEnd) {  // the song ends in this row: nothing left to change
    Destroy(next);
    return;
  }
  // An earlier edit still waiting is replaced and freed here; if Render has already taken it, the
  // exchange returns null.
  Destroy(pending_.exchange(next, std::memory_order_acq_rel));
}

void Player::Collect() { Destroy(retired_.exchange(nullptr, std::memory_order_acq_rel)); }

PlayPosition Player::Position() const { return Unpack(position_.load(std::memory_order_acquire)); }

TrackLevels Player::Levels() const {
  const uint32_t packed = levels_.load(std::memory_order_acquire);
  TrackLevels levels;
  for (int track = 0; track < 4; ++track) {
    levels.level[track] = static_cast<uint8_t>(packed >> (8 * track));
  }
  return levels;
}

// Needs current_ set. While the device is open only Render calls it, so the screen sees values as
// of the end of a whole render.
void Player::Publish() {
  openmpt_module* m = current_->module;
  position_.store(Pack(PlayPosition{openmpt_module_get_current_order(m),
                                    openmpt_module_get_current_pattern(m),
                                    openmpt_module_get_current_row(m),
                                    openmpt_module_get_current_speed(m),
                                    openmpt_module_get_current_tempo(m)}),
                  std::memory_order_release);
  uint32_t packed = 0;
  for (int track = 0; track < 4; ++track) {
    const float vu = (current_->muted >> track) & 1
                         ? 0.0f
                         : openmpt_module_get_current_channel_vu_mono(m, track);
    // A level of 0.5 becomes 128, and on track 2 it lands in bits 8 to 15. The clamp keeps each
    // level within its byte.
    const auto level = static_cast<uint32_t>(std::lround(std::clamp(vu, 0.0f, 1.0f) * 255));
    packed |= level << (8 * track);
  }
  levels_.store(packed, std::memory_order_release);
}

}  // namespace engine
