// The audio device through SDL: opened for exactly 16-bit stereo at 48,000 Hz (SDL converts for
// a device that differs), unpaused at once, closed when playback stops.
#include "platform/audio.h"

#include <SDL2/SDL.h>

namespace audio {
namespace {

constexpr int kBufferFrames = 1024;  // about 21 ms: edits and stops are heard at once

SDL_AudioDeviceID device = 0;
FillFrames current_fill = nullptr;

void Callback(void*, Uint8* stream, int bytes) {
  current_fill(reinterpret_cast<int16_t*>(stream), bytes / (kChannels * 2));
}

}  // namespace

bool Open(FillFrames fill, std::string& reason) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kChannels;
  wanted.samples = kBufferFrames;
  wanted.callback = Callback;
  current_fill = fill;
  SDL_AudioSpec obtained{};
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device, 0);
  return true;
}

// The driver goes too: an idle editor keeps no sound server connection, and the next play
// finds the device as it is then.
void Close() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool DriverWorks(std::string& reason) {
  if (device != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return false;
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return true;
}

void Lock() {
  if (device != 0) SDL_LockAudioDevice(device);
}

void Unlock() {
  if (device != 0) SDL_UnlockAudioDevice(device);
}

}  // namespace audio
