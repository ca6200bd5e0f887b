// Draws the sheet from the cells each time: the heading, the rows around the cursor with the
// cursor row in the middle, and the foot. Nothing of the notes is kept here.
#include <cstdio>
#include <string>

#include "pattern_sheet/sheet_state.h"
#include "platform/graphics.h"
#include "song/periods.h"
#include "ui/dialogs.h"

namespace {

// Paints the sheet from g_sheet and g_song without changing either. DrawSheet runs the heading,
// the rows and the foot; each clears its own band before writing, so text from the last draw
// doesn't show through. Within a row the layers go from back to front: cursor bar, marked block,
// cell text, cursor field. The vertical rules come after all the rows.
constexpr int kHeadingY = 22;
constexpr int kColumnsY = 33;
constexpr int kColumnWidth = 150;
constexpr int kFirstColumnX = 34;
constexpr int kSampleOffset = 32;
constexpr int kEffectOffset = 56;
// 44 + 41 * 10 = 454, which keeps the rows clear of kHistoryLineY at 458.
constexpr int kRowsBottom = kFirstRowY + kShownRows * kRowPitch;
constexpr char kHint[] =
    "Esc back  Z-M Q-P notes  F2/F3 octave  F9/F10 step  Space record  Shift+F6 loop";

int FieldX(int track, Field field) {
  const int x = TrackX(track);
  return field == Field::kNote ? x : field == Field::kSample ? x + kSampleOffset : x + kEffectOffset;
}

// Two characters for a sample number, three for a note or an effect, at 8 pixels each.
int FieldWidth(Field field) { return field == Field::kSample ? 16 : 24; }

void Text(int x, int y, uint8_t colour, const std::string& text) {
  gfx::SetColour(colour);
  gfx::OutText(x, y, text);
}

void DrawHeading() {
  const SheetState& s = g_sheet;
  char text[96];
  const SampleSlot& slot = g_song.samples[s.current_sample];
  // The number in brackets is the last pattern's, counted from 0. Padding the name to 22 keeps the
  // recording state from shifting with shorter names.
  std::snprintf(text, sizeof text, "Pattern %02d (%02d)  Octave %d  Step %d  Sample %02X %-22s  %s",
                s.cursor.pattern, g_song.pattern_count() - 1, TypingOctave(), s.edit_step,
                s.current_sample, slot.name.c_str(), s.recording ? "Rec On" : "Rec Off");
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(0, kHeadingY - 2, gfx::kWidth - 1, kColumnsY - 2);
  Text(8, kHeadingY, gfx::kWhite, text);
  gfx::Bar(0, kColumnsY, gfx::kWidth - 1, kColumnsY + 8);
  for (int t = 1; t <= kTracks; ++t) {
    Text(TrackX(t) + 12, kColumnsY, t == s.cursor.track ? gfx::kYellow : gfx::kLightGrey,
         "Track " + std::to_string(t));
  }
}

// The field under the cursor: its text in black on cyan; a sample number's first digit shows
// while it waits for the second.
void DrawCursorField(const NoteCell& cell, int y) {
  const SheetCursor& c = g_sheet.cursor;
  const int x = FieldX(c.track, c.field);
  gfx::SetFillColour(gfx::kCyan);
  gfx::Bar(x - 1, y - 1, x + FieldWidth(c.field) - 1, y + 8);
  std::string text = c.field == Field::kNote     ? NameOfPeriod(cell.period).text
                     : c.field == Field::kSample ? SampleText(cell)
                                                 : EffectText(cell);
  // Tests >= 0 because 0 is a valid first digit and -1 means none is waiting; a typed 1 shows as
  // "1.".
  if (c.field == Field::kSample && c.first_digit >= 0) {
    text = std::string(1, "0123456789ABCDEF"[c.first_digit]) + ".";
  }
  Text(x, y, gfx::kBlack, text);
}

bool InMarkedBlock(int row, int track) {
  return g_sheet.marking.marked && g_sheet.marking.block.Holds(row, track);
}

void DrawCell(const NoteCell& cell, int track, int y, bool cursor_row, bool marked) {
  // The colour of empty fields follows the background; marked is tested first because the magenta
  // is painted over the cursor row's blue.
  const gfx::Colour none = marked       ? gfx::kLightMagenta
                           : cursor_row ? gfx::kLightBlue
                                        : gfx::kDarkGrey;
  const NoteName note = NameOfPeriod(cell.period);
  const int x = TrackX(track);
  Text(x, y, cell.period == 0 ? none : note.exact ? gfx::kWhite : gfx::kLightRed, note.text);
  Text(x + kSampleOffset, y, cell.sample == 0 ? none : gfx::kLightGreen, SampleText(cell));
  const std::string effect = EffectText(cell);
  Text(x + kEffectOffset, y, effect == "..." ? none : gfx::kLightCyan, effect);
}

// The marked block's part of a row: its tracks' columns in magenta.
void DrawMarkedPart(int row, int y) {
  const Marking& m = g_sheet.marking;
  // The block's first track stands for all its tracks, so this really asks whether the row is in
  // the block.
  if (!InMarkedBlock(row, m.block.first_track)) return;
  gfx::SetFillColour(gfx::kMagenta);
  // The 1 pixel inset keeps off the column rules: tracks 1 to 2 fill x 35..333, between the rules
  // at 34 and 334.
  gfx::Bar(kFirstColumnX + kColumnWidth * (m.block.first_track - 1) + 1, y - 1,
           kFirstColumnX + kColumnWidth * m.block.last_track - 1, y + 8);
}

void DrawRows() {
  const SheetCursor& c = g_sheet.cursor;
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(0, kFirstRowY - 2, gfx::kWidth - 1, kRowsBottom);
  const Pattern* pattern = PatternAt(c.pattern);
  for (int i = 0; i < kShownRows; ++i) {
    // The cursor row is always at i = 20, y = 244. With the cursor on row 0 the first 20 places
    // would be rows -20..-1 and stay blank.
    const int row = c.row - kShownRows / 2 + i;
    if (row < 0 || row >= kRows || pattern == nullptr) continue;
    const int y = kFirstRowY + i * kRowPitch;
    const bool cursor_row = row == c.row;
    if (cursor_row) {
      gfx::SetFillColour(gfx::kBlue);
      gfx::Bar(2, y - 1, gfx::kWidth - 3, y + 8);
    }
    DrawMarkedPart(row, y);
    char number[4];
    std::snprintf(number, sizeof number, "%02d", row);
    Text(10, y, row % 4 == 0 ? gfx::kYellow : gfx::kLightGrey, number);
    for (int t = 1; t <= kTracks; ++t) {
      DrawCell(pattern->cells[row][t - 1], t, y, cursor_row, InMarkedBlock(row, t));
    }
    // Drawn after the cells, since its cyan bar must cover the text DrawCell has just put there.
    if (cursor_row) DrawCursorField(pattern->cells[row][c.track - 1], y);
  }
  gfx::SetColour(gfx::kDarkGrey);
  // Five rules for four tracks, x = 34 to 634, drawn last because the cursor row's bar crosses
  // them.
  for (int t = 0; t <= kTracks; ++t) {
    const int x = kFirstColumnX + kColumnWidth * t;
    gfx::Line(x, kFirstRowY - 2, x, kRowsBottom);
  }
}

void DrawFoot() {
  const SheetState& s = g_sheet;
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(0, kFootY - 1, gfx::kWidth - 1, gfx::kHeight - 1);
  if (s.message.empty()) {
    Text(8, kFootY, gfx::kLightGrey, kHint);
  } else {
    Text(8, kFootY, gfx::kYellow, s.message);
  }
}

}  // namespace

// Tracks count from 1: track 1 starts at 34 + 35 = 69, track 4 at 519.
int TrackX(int track) { return kFirstColumnX + kColumnWidth * (track - 1) + 35; }

// The column headings are left to DrawHeading, because the cursor's track is highlighted there and
// changes as it moves.
void DrawSheetLayout() { DrawTitleBar(); }

void DrawSheet() {
  DrawHeading();
  DrawRows();
  DrawFoot();
}
