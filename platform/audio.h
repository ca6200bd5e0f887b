// The sound output: SDL's audio device, 16-bit stereo at 48,000 Hz. The device is open only
// while something plays, so an idle editor has no audio thread; what it plays comes from a
// fill routine called on the device's own thread.
#pragma once

#include <cstdint>
#include <string>

namespace audio {

constexpr int kRate = 48000;
constexpr int kChannels = 2;

// Fills count frames (left, right interleaved) on the audio thread.
using FillFrames = void (*)(int16_t* frames, int count);

// Opens the device and starts calling fill at once; false with SDL's reason (no device, or
// SDL_AUDIODRIVER names none that works).
bool Open(FillFrames fill, std::string& reason);
void Close();  // waits for the fill in progress; no fill runs afterwards
// Whether SDL's audio driver starts at all; false with its reason.
bool DriverWorks(std::string& reason);

// Keeps the fill out while held, for changing what it reads.
void Lock();
void Unlock();

}  // namespace audio
