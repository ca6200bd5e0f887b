// The four track strips: per track a row-number circle and four cell boxes, each box showing
// which sample the cell calls and small gauges of the sample's length at the cell's pitch, its
// loop, its volume and the cell's period. The zoom panel reuses the gauge arithmetic.
#include <algorithm>
#include <cmath>
#include <string>

#include "pattern_editor/editor_state.h"
#include "pictures/pictures.h"
#include "platform/graphics.h"
#include "ui/widgets.h"

namespace {

// A sample of length L bytes played at period P fills a length gauge when L x (4096 - P)
// reaches 2^29, which keeps the product of the longest sample and the highest pitch in range.
constexpr double kLengthScale = 536870912.0;
constexpr int kPeriodCeiling = 4096;
constexpr int kBoxLength = 70;   // pixels of a box's length gauge
constexpr int kBoxHeight = 40;   // pixels of a box's volume and period gauges
constexpr int kVolumeCeiling = 64;

// Round half to even (the default rounding mode), kept within 0..full so that values from
// odd modules (a loop past the sample's end) cannot draw outside their box.
int RoundWithin(double value, int full) {
  if (!(value > 0)) return 0;
  if (value >= full) return full;
  return static_cast<int>(std::nearbyint(value));
}

void DrawMarker(int x, int y, uint8_t colour, const char* top, int top_x) {
  gfx::SetColour(colour);
  gfx::OutText(x + top_x, y + 10, top);
  gfx::OutText(x + 10, y + 24, "Call");
}

void DrawGauges(int x, int y, const SampleSlot& slot, uint16_t period) {
  const LengthGauge gauge = MeasureLength(slot, period, kBoxLength);
  gfx::SetColour(gfx::kGreen);
  gfx::Line(x - 10, y + 46, x - 10 + gauge.length, y + 46);
  gfx::SetColour(gfx::kRed);
  gfx::Line(x - 10 + gauge.loop_from, y + 49, x - 10 + gauge.loop_to, y + 49);
  gfx::SetColour(gfx::kYellow);
  gfx::Line(x - 10, y + 40, x - 10,
            y + 40 - GaugeHeight(slot.volume, kVolumeCeiling, kBoxHeight));
  gfx::SetColour(gfx::kLightMagenta);  // palette index 13
  gfx::Line(x + 58, y + 40, x + 58, y + 40 - GaugeHeight(period, kPeriodCeiling, kBoxHeight));
}

void DrawStrip(int track) {
  const int row = RowOf(track);
  for (int k = 0; k < 4; ++k) {
    DrawCellBox(149 + 80 * k, 80 * track + 5, g_editor.pattern_number, row + k, track);
  }
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(5, 80 * track + 12, 35, 80 * track + 42);
  gfx::SetColour(track == g_editor.current_track ? gfx::kLightBlue : gfx::kBlue);
  gfx::Circle(20, 80 * track + 27, 15);
  gfx::SetColour(gfx::kRed);
  gfx::OutText(row < 10 ? 17 : 13, 80 * track + 24, std::to_string(row));
}

}  // namespace

LengthGauge MeasureLength(const SampleSlot& slot, uint16_t period, int full) {
  const int64_t distance = std::max(0, kPeriodCeiling - static_cast<int>(period));
  const int64_t product = static_cast<int64_t>(slot.length) * distance;
  const double length = product > kLengthScale
                            ? full
                            : full * static_cast<double>(product) / kLengthScale;
  const double divisor = product == 0 ? 1.0 : static_cast<double>(product);
  const double from = static_cast<double>(distance) * 2.0 * slot.loop_start / divisor * length;
  const double to = static_cast<double>(distance) * 2.0 * slot.loop_end / divisor * length;
  return {RoundWithin(length, full), RoundWithin(from, full), RoundWithin(to, full)};
}

int GaugeHeight(double value, double ceiling, int full) {
  return RoundWithin(value * full / ceiling, full);
}

void DrawTrackStrips(uint8_t code) {
  if (code >= 1 && code <= kTracks) {
    DrawStrip(code);
  } else if (code == kAllStrips) {
    for (int track = 1; track <= kTracks; ++track) DrawStrip(track);
  }
  g_editor.strip_redraw = 0;
}

void DrawCellBox(int x, int y, int pattern, int row, int track) {
  SelectPattern(pattern);
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(x - 10, y, x + 60, y + 49);
  if (row > kLastRow) return;  // past the end of the pattern: an empty black area
  const NoteCell& cell = CellAt(pattern, row, track);
  DrawFrame(x, y, x + 50, y + 40, gfx::kBlue, gfx::kBlack, 2);
  const SampleSlot* slot = SlotOf(cell.sample);
  if (slot == nullptr) {
    DrawMarker(x, y, gfx::kBlue, "No", 18);
    return;
  }
  if (!slot->allocated) {
    DrawMarker(x, y, gfx::kLightRed, "Bad", 13);
    return;
  }
  if (slot->picture == -1) {
    gfx::SetColour(gfx::kWhite);
    gfx::OutText(x + 10, y + 18, slot->name.str().substr(0, 4));
  } else {
    DrawPicture(x + 8, y + 10, slot->picture);
  }
  DrawGauges(x, y, *slot, cell.period);
}
