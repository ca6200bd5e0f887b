// The sheet's block keys: marking a block with Shift and the cursor keys or Ctrl+A, and the
// commands on it, which work on the marked block or, with none, the cell or track under the
// cursor. The commands themselves are in blocks.cpp.
#include <algorithm>

#include "pattern_sheet/sheet_state.h"
#include "platform/keys.h"

namespace {

constexpr int kPageRows = 16;

SheetCursor& Cursor() { return g_sheet.cursor; }
Marking& Marked() { return g_sheet.marking; }

// An empty message leaves g_sheet.message alone. RunOnePass has already cleared the previous
// message by the time a key gets here.
void Tell(const BlockResult& result) {
  if (!result.message.empty()) g_sheet.message = result.message;
}

Block CursorCellBlock() {
  return BlockBetween(Cursor().row, Cursor().track, Cursor().row, Cursor().track);
}

Block MarkedOr(const Block& otherwise) { return Marked().marked ? Marked().block : otherwise; }

// Stops at the edges where RowUp and NextTrack wrap round, so Shift+Down on row 63 can't throw the
// block's corner to row 0. Moved() would end the marking, so the half-typed digits are reset here
// instead.
void MoveForMarking(uint8_t key) {
  SheetCursor& c = Cursor();
  switch (key) {
    case keys::kShiftUp: c.row = std::max(c.row - 1, 0); break;
    case keys::kShiftDown: c.row = std::min(c.row + 1, kRows - 1); break;
    case keys::kShiftPageUp: c.row = std::max(c.row - kPageRows, 0); break;
    case keys::kShiftPageDown: c.row = std::min(c.row + kPageRows, kRows - 1); break;
    case keys::kShiftHome: c.row = 0; break;
    case keys::kShiftEnd: c.row = kRows - 1; break;
    case keys::kShiftLeft: c.track = std::max(c.track - 1, 1); break;
    case keys::kShiftRight: c.track = std::min(c.track + 1, kTracks); break;
    default: break;
  }
  c.digit = 0;
  c.first_digit = -1;
}

}  // namespace

void MarkWithCursor(uint8_t key) {
  Marking& m = Marked();
  // The anchor is taken before the cursor moves, and kept while Shift marking goes on. From row 5,
  // Shift+Down twice gives rows 5 to 7; a block from Ctrl+A is not extended but replaced.
  if (!m.marked || !m.by_shift) {
    m.anchor_row = Cursor().row;
    m.anchor_track = Cursor().track;
  }
  MoveForMarking(key);
  g_sheet.following = false;
  m.marked = true;
  m.by_shift = true;
  m.block = BlockBetween(m.anchor_row, m.anchor_track, Cursor().row, Cursor().track);
}

void MarkTrackThenPattern(uint8_t) {
  Marking& m = Marked();
  const Block track = TrackBlock(Cursor().track);
  // Repeated presses alternate: track, whole pattern, then track again, since the whole pattern no
  // longer equals the track's block.
  m.block = m.marked && m.block == track ? PatternBlock() : track;
  m.marked = true;
  m.by_shift = false;
}

void CopyKey(uint8_t) { Tell(CopyBlock(Cursor().pattern, MarkedOr(CursorCellBlock()))); }
void CutKey(uint8_t) { Tell(CutBlock(Cursor().pattern, MarkedOr(CursorCellBlock()))); }
void PasteKey(uint8_t) { Tell(PasteClipboard(Cursor().pattern, Cursor().row, Cursor().track)); }

void TransposeKey(uint8_t key) {
  const int semitones = key == keys::kAltUp       ? 1
                        : key == keys::kAltDown   ? -1
                        : key == keys::kAltPageUp ? 12
                                                  : -12;
  // With nothing marked this takes the cursor's whole track, where copy and cut take one cell.
  Tell(TransposeBlock(Cursor().pattern, MarkedOr(TrackBlock(Cursor().track)), semitones));
}

void DuplicateKey(uint8_t) {
  const BlockResult result = DuplicatePattern(Cursor().pattern);
  Tell(result);
  // A refused duplicate has pattern -1 and leaves the cursor where it was.
  if (result.pattern >= 0) Cursor().pattern = result.pattern;
}

// True means a block was marked, even if its cells were already empty; DeleteField then leaves the
// field under the cursor alone.
bool ClearMarkedBlock() {
  if (!Marked().marked) return false;
  Tell(ClearBlock(Cursor().pattern, Marked().block));
  return true;
}

// Clears by_shift and the anchor too, so the next Shift move starts from the cursor.
void EndMarking() { Marked() = Marking{}; }
