// The zoom panel: the current cell drawn large, with gauges for the sample's length, loop and
// volume and the cell's period, note and octave, each of which a click or a drag sets. The
// screen loop decides when to redraw it and what else to redraw afterwards.
#include <algorithm>
#include <cmath>
#include <utility>

#include "pattern_editor/editor_state.h"
#include "pictures/pictures.h"
#include "platform/graphics.h"
#include "song/periods.h"
#include "ui/widgets.h"

namespace {

constexpr double kLengthScale = 536870912.0;  // as in the cell boxes
constexpr int kPeriodCeiling = 4096;
constexpr uint16_t kHighestPeriod = 4095;
constexpr int kBarLength = 150;
constexpr int kBarHeight = 70;
constexpr int kFoot = 420;  // every vertical gauge stands on this line
constexpr int kTop = 350;   // and reaches up to this one
constexpr int kLeft = 465;  // where the length and loop bars start

// "?" 0, then C 1 up to B 12.
int NoteNumber(uint8_t note) {
  for (int i = 0; i < 12; ++i) {
    if (kNoteCodes[i] == static_cast<char>(note)) return i + 1;
  }
  return 0;
}

void DrawUpright(int x, uint8_t colour, int height) {
  gfx::SetFillColour(colour);
  gfx::Bar(x, kFoot - height, x + 4, kFoot);
}

void DrawGauges(const NoteCell& cell, const SampleSlot& slot) {
  const LengthGauge gauge = MeasureLength(slot, cell.period, kBarLength);
  gfx::SetFillColour(gfx::kGreen);
  gfx::Bar(kLeft, 440, kLeft + gauge.length, 444);
  gfx::SetFillColour(gfx::kRed);
  gfx::Bar(kLeft + std::min(gauge.loop_from, gauge.loop_to), 460,
           kLeft + std::max(gauge.loop_from, gauge.loop_to), 464);
  DrawUpright(465, gfx::kYellow, GaugeHeight(slot.volume, 64, kBarHeight));
  DrawUpright(611, gfx::kLightMagenta, GaugeHeight(cell.period, kPeriodCeiling, kBarHeight));
  DrawUpright(601, gfx::kLightRed, GaugeHeight(NoteNumber(cell.note), 12, kBarHeight));
  DrawUpright(591, gfx::kLightCyan, GaugeHeight(cell.octave, 9, kBarHeight));
}

bool InUpright(int x, int y, int x1) { return x >= x1 && x <= x1 + 10 && y >= 347 && y <= 423; }

int32_t Rounded(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

// Left button: the loop's end (or none, or the whole sample); right button: its start.
void ClickLoop(SampleSlot& slot, uint16_t period, int x, bool right_button) {
  const double distance = std::max(0, kPeriodCeiling - static_cast<int>(period));
  const double bar = kBarLength * static_cast<double>(slot.length) * distance / kLengthScale;
  const int32_t words = slot.length / 2;
  if (x <= kLeft) {
    slot.loop_start = 0;
    if (!right_button) slot.loop_end = 0;
  } else if (x >= kLeft + bar) {
    slot.loop_start = right_button ? words : 0;
    slot.loop_end = words;
  } else {
    const int32_t at = Rounded((x - kLeft) / bar * words);
    (right_button ? slot.loop_start : slot.loop_end) = at;
  }
  if (slot.loop_start > slot.loop_end) std::swap(slot.loop_start, slot.loop_end);
}

void ClickVolume(SampleSlot& slot, int y) {
  if (y >= kFoot) {
    slot.volume = 0;
  } else if (y <= kTop) {
    slot.volume = 64;
  } else {
    slot.volume = static_cast<uint8_t>(Rounded((kFoot - y) * 64.0 / kBarHeight));
  }
}

// 58.5 is 4095 / 70 to one place: odd heights give halves, which go to the even neighbour.
void ClickPeriod(NoteCell& cell, int y) {
  if (y >= kFoot) {
    cell.period = 0;
  } else if (y <= kTop) {
    cell.period = kHighestPeriod;
  } else {
    cell.period = static_cast<uint16_t>(Rounded((kFoot - y) * 58.5));
  }
  char code = '?';
  NoteOfPeriod(cell.period, code, cell.octave);
  cell.note = static_cast<uint8_t>(code);
}

// The factor is just under 11 / 70, so that a height of 35 gives E and not F.
void ClickNote(NoteCell& cell, int y) {
  int semitone = 1;  // C
  if (y <= kTop) {
    semitone = 12;  // B
  } else if (y < kFoot) {
    semitone = Rounded((kFoot - y) * 0.1571428571428);  // 0 is the B below C
  }
  cell.note = static_cast<uint8_t>(semitone == 0 ? 'B' : kNoteCodes[semitone - 1]);
  cell.period = PeriodOfNote(static_cast<char>(cell.note), cell.octave);
}

// Just under 9 / 70, so that a height of 35 gives 4.
void ClickOctave(NoteCell& cell, int y) {
  if (y >= kFoot) {
    cell.octave = 0;
  } else if (y <= kTop) {
    cell.octave = 9;
  } else {
    cell.octave = static_cast<uint8_t>(Rounded((kFoot - y) * 0.1285714285714));
  }
  cell.period = PeriodOfNote(static_cast<char>(cell.note), cell.octave);
}

}  // namespace

void DrawZoomPanel(int pattern, int row, int track) {
  const NoteCell& cell = CellAt(pattern, row, track);
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(453, 313, 627, 473);
  DrawFrame(515, 350, 565, 390, gfx::kBlue, gfx::kBlack, 2);
  const SampleSlot* slot = SlotOf(cell.sample);
  if (slot == nullptr || !slot->allocated) {
    gfx::SetColour(slot == nullptr ? gfx::kBlue : gfx::kLightRed);
    gfx::OutText(slot == nullptr ? 533 : 528, 360, slot == nullptr ? "No" : "Bad");
    gfx::OutText(525, 374, "Call");
    return;
  }
  if (slot->picture == -1) {
    gfx::SetColour(gfx::kWhite);
    gfx::OutText(525, 368, slot->name.str().substr(0, 4));
  } else {
    DrawPicture(523, 360, slot->picture);
  }
  DrawGauges(cell, *slot);
}

// The areas are tested one after the other, so a click on a shared column (x 598 or 608)
// acts on both of its gauges.
void ZoomClick(int x, int y, bool right_button) {
  NoteCell& cell = CurrentCell();
  SampleSlot* slot = AllocatedSlot(cell.sample);
  if (slot == nullptr) return;
  if (x >= 462 && x <= 618 && y >= 456 && y <= 468) ClickLoop(*slot, cell.period, x, right_button);
  if (InUpright(x, y, 462)) ClickVolume(*slot, y);
  if (InUpright(x, y, 608)) ClickPeriod(cell, y);
  if (InUpright(x, y, 598)) ClickNote(cell, y);
  if (InUpright(x, y, 588)) ClickOctave(cell, y);
}
