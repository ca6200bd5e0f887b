// Between the playback room's own files and its benchmark: what the title bar shows of
// playing, drawn where it changed.
#pragma once

#include <cstdint>
#include <string>

#include "playback/engine.h"

struct TitleBarStatus {
  std::string text;             // the position; "" when nothing plays (the program's name)
  bool meters = false;          // while a song or a pattern plays
  engine::TrackLevels levels;
  uint8_t muted = 0;            // bit n: track n + 1
};

// " Pos 003  Pat 05  Row 33  Spd 6 BPM 125", or " Loop  Pat 05  ..." for a loop (order -1).
std::string PositionText(const PlayPosition& at);
// Draws what differs from the last draw, keeping the drawing colours of the screen below.
void DrawTitleBarStatus(const TitleBarStatus& status);
// The title bar was drawn anew: the next draw puts all of the status on it again.
void ForgetTitleBarStatus();
