// Between the playback room's own files: one libopenmpt player at a time on the audio device,
// and the library settings that playing and rendering share.
#pragma once

#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// How a play ends: at the song's end, never (a pattern loop), or when no sample sounds.
enum class Ending { kSongEnd, kLoopForever, kSoundEnds };

struct Position {
  int order = -1;
  int pattern = -1;
  int row = -1;
};

// A player for module bytes, with the settings every play and render uses (no dither, so
// what is heard equals a render sample for sample); nullptr with the library's message.
openmpt_module* Load(const std::vector<uint8_t>& bytes, Ending ending, std::string& error);

// Plays the module (taken over) from where it stands, opening the device; false with SDL's
// reason, the module freed.
bool Start(openmpt_module* module, Ending ending, std::string& reason);
// The rebuilt song (taken over): positioned here at the row now playing and rendered to the
// start of the next, it takes over on the audio thread when that row begins.
void Replace(openmpt_module* module);
void Stop();  // closes the device
bool Running();
bool Finished();  // the end was reached; the device still open until Stop
Position Current();

}  // namespace engine
