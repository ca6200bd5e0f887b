// The title bar while playing: the status over the program's name, a level meter per track,
// and the muted tracks ("M-2-4", shown while stopped too), then " Quit" at 576. Only what
// changed is drawn, so a still meter costs nothing.
#include "playback/status.h"

#include <cstdio>

#include "platform/graphics.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

namespace {

constexpr int kStatusEndX = 392;
constexpr int kMetersX = 400, kMetersWidth = 120;
constexpr int kMutedX = 528;

// What is on the title bar now; -1 and "\1" stand for not drawn.
struct Shown {
  std::string text = "\1";
  int meter[kTracks] = {-1, -1, -1, -1};
  int muted = -1;
};

Shown shown;

std::string MutedText(uint8_t muted) {
  if (muted == 0) return "";
  std::string text = "M";
  for (int track = 0; track < kTracks; ++track) {
    text += (muted >> track) & 1 ? static_cast<char>('1' + track) : '-';
  }
  return text;
}

void DrawText(const std::string& text) {
  if (text == shown.text) return;
  shown.text = text;
  if (text.empty()) {
    DrawTitleText();
    return;
  }
  gfx::SetFillColour(gfx::kBlue);
  gfx::Bar(0, 1, kStatusEndX, 15);
  DrawShadowText(4, 4, text);
}

// A bar per track, track 1 on top, as the pattern editor stacks them.
void DrawMeters(const TitleBarStatus& status) {
  for (int track = 0; track < kTracks; ++track) {
    const bool muted = (status.muted >> track) & 1;
    const int width = !status.meters ? -2
                      : muted        ? -1
                                     : status.levels.level[track] * kMetersWidth / 255;
    if (width == shown.meter[track]) continue;
    shown.meter[track] = width;
    const int y = 3 + 3 * track;
    gfx::SetFillColour(!status.meters ? gfx::kBlue : muted ? gfx::kDarkGrey : gfx::kBlack);
    gfx::Bar(kMetersX, y, kMetersX + kMetersWidth - 1, y + 1);
    if (width > 0) {
      gfx::SetFillColour(gfx::kLightGreen);
      gfx::Bar(kMetersX, y, kMetersX + width - 1, y + 1);
    }
  }
}

void DrawMuted(uint8_t muted) {
  if (shown.muted == muted) return;
  shown.muted = muted;
  gfx::SetFillColour(gfx::kBlue);
  gfx::Bar(kMutedX - 4, 1, 572, 15);
  DrawShadowText(kMutedX, 4, MutedText(muted));
}

}  // namespace

std::string PositionText(const PlayPosition& at) {
  char text[64];
  if (at.order < 0) {
    std::snprintf(text, sizeof text, " Loop  Pat %02d  Row %02d  Spd %d BPM %d", at.pattern,
                  at.row, at.speed, at.tempo);
  } else {
    std::snprintf(text, sizeof text, " Pos %03d  Pat %02d  Row %02d  Spd %d BPM %d", at.order,
                  at.pattern, at.row, at.speed, at.tempo);
  }
  return text;
}

void DrawTitleBarStatus(const TitleBarStatus& status) {
  if (!gfx::ScreenOpen()) return;
  const uint8_t colour = gfx::DrawingColour();
  const uint8_t fill = gfx::FillColour();
  DrawText(status.text);
  DrawMeters(status);
  DrawMuted(status.muted);
  gfx::SetColour(colour);
  gfx::SetFillColour(fill);
}

void ForgetTitleBarStatus() { shown = Shown{}; }
