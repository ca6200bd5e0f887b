// Hearing the song inside the editor: the song is written into memory as the module a save
// would write, one player renders it, and the platform's audio device outputs it. While it
// plays the position, the speed and tempo and a level meter per track are shown in the title
// bar, and edits are heard from the next row on. Tracks can be muted or soloed for listening.
// Also the render of the whole song to a WAV file, by the same player. Every command reports
// its own errors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/widgets.h"

// The play keys' scan codes (extended keys), the same on every screen.
constexpr uint8_t kKeyPlaySong = 63;     // F5
constexpr uint8_t kKeyPlayPattern = 64;  // F6
constexpr uint8_t kKeyPlaySample = 65;   // F7
constexpr uint8_t kKeyStop = 66;         // F8
constexpr uint8_t kKeyRenderWav = 17;    // Alt+W, on the main screen

// Adds F5 to F8 and the mute and solo keys to a screen's zones, as keys without an area.
void AddPlayKeyZones(HotZoneList& zones);
// Ctrl+1..4 mutes or unmutes a track, Ctrl+Shift+1..4 solos it (again: every track back);
// true when the key was one of them. What is heard changes, never the song.
bool HandleMuteKey(uint8_t key);

// F5: the song from an order position (the start: 0) to its end.
void PlaySong(int order_position);
// F6: one pattern over and over, at the speed and tempo in effect where the song first plays
// that pattern (the song's first ones when it never does).
void PlayPattern(int pattern);
// Shift+F6: the same, the first time from a row (at the speed and tempo of that row).
void PlayPatternFrom(int pattern, int row);
// F7: a slot's sample once, at a period (0: the middle C, period 428).
void PlaySample(int slot, uint16_t period);
// Shift+F7 in the sample editor: bytes of a slot's sample, once without a loop, at a period.
void PlaySampleBytes(const std::vector<uint8_t>& bytes, uint8_t volume, int8_t finetune,
                     uint16_t period);
// A note typed on the pattern sheet: as F7 plays it, but without a message when it cannot
// sound (no audio device, a sample that cannot be read), so that typing never stops for a box.
void PlayTypedNote(int slot, uint16_t period);
// F7 on a file not yet installed, as installing would take it: a sound file converted and at
// its own pitch, any other file's bytes at the middle C.
void PlaySampleFile(const std::string& path);
// F8; also what every screen change, load, new song and quit does first. Quiet when nothing
// plays, except that F8 tells of a missing audio device as the other keys do. A loop stops by
// itself when its pattern is deleted, and follows it when its number changes.
void StopPlayback();
void StopKey();

// Alt+W: the song from the start to its end, as heard (muted tracks left out), as a 16-bit
// stereo 48,000 Hz WAV file beside the song's own file and named after it (a song without a
// file asks for a name), asking before it replaces one, with a progress bar that Esc cancels,
// and a closing message.
void RenderSongToWav();

// Where the song or the looped pattern plays, read whole. Nothing plays: pattern -1. A looped
// pattern has order -1.
struct PlayPosition {
  int order = -1;
  int pattern = -1;
  int row = -1;
  int speed = 0;
  int tempo = 0;
};
PlayPosition CurrentPlayPosition();
// Called on every tick of the play position while a song or a pattern plays, after the title
// bar's status is drawn (nullptr: nothing), so a screen can show the playing row as it goes.
void SetPlayWatcher(void (*watcher)());
// Bit n set: track n + 1 is muted.
uint8_t MutedTracks();

// The play position as the title bar shows it, "" when no song or pattern plays.
std::string PlayPositionText();
