// The block commands work on the cells of one pattern in place; the history compares the song
// before and after, so each command is one step whatever its size.
#include "pattern_sheet/blocks.h"

#include <algorithm>

#include "history/history.h"
#include "song/periods.h"

namespace {

// Only a count of 1 takes the singular; 0 reads as "0 rows".
std::string Plural(int count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string InPattern(int pattern) { return " in pattern " + std::to_string(pattern); }

std::string SizeOf(const Block& block) { return BlockSize(block.rows(), block.tracks()); }

// Tracks count from 1 and array columns from 0. Nothing is checked here, so row and track must
// already lie inside the pattern.
NoteCell& CellOf(Pattern& pattern, int row, int track) { return pattern.cells[row][track - 1]; }

void PutOnClipboard(const Pattern& pattern, const Block& block) {
  Clipboard& clipboard = TheClipboard();
  // Emptied first, so that a small block leaves no cells of an earlier, larger one behind it.
  clipboard = Clipboard{};
  clipboard.rows = block.rows();
  clipboard.tracks = block.tracks();
  for (int r = 0; r < block.rows(); ++r) {
    for (int t = 0; t < block.tracks(); ++t) {
      // The block's first cell lands at [0][0]: for rows 4 to 5 and tracks 2 to 3 it comes from
      // pattern.cells[4][1].
      clipboard.cells[r][t] = pattern.cells[block.first_row + r][block.first_track - 1 + t];
    }
  }
}

bool Clear(Pattern& pattern, const Block& block) {
  bool changed = false;
  for (int row = block.first_row; row <= block.last_row; ++row) {
    for (int track = block.first_track; track <= block.last_track; ++track) {
      NoteCell& cell = CellOf(pattern, row, track);
      // Has to be asked before the cell is overwritten. The result tells whether any cell held
      // something, which becomes BlockResult::changed.
      changed = changed || !(cell == NoteCell{});
      cell = NoteCell{};
    }
  }
  return changed;
}

// False for a note that would leave the table: it stays as it is. Empty cells stay empty.
bool MoveNote(NoteCell& cell, int semitones) {
  if (cell.period == 0) return true;
  // A period between two table entries is first drawn to the nearest one, so a moved note always
  // ends exactly on the table. Entries run from 1 to kPeriodEntries: entry 3 moved by -12 would be
  // -9 and is refused.
  const int entry = NearestEntry(cell.period) + semitones;
  if (entry < 1 || entry > kPeriodEntries) return false;
  cell.period = PeriodOfEntry(entry);
  cell.note = static_cast<uint8_t>(CodeOfEntry(entry));
  cell.octave = static_cast<uint8_t>(OctaveOfEntry(entry));
  return true;
}

// std::to_string writes the minus itself, so only a rise needs its sign added: "transpose +12",
// "transpose -1".
std::string TransposeName(int semitones) {
  return "transpose " + std::string(semitones > 0 ? "+" : "") + std::to_string(semitones);
}

}  // namespace

Block BlockBetween(int row_a, int track_a, int row_b, int track_b) {
  const auto row = [](int r) { return std::clamp(r, 0, kRows - 1); };
  const auto track = [](int t) { return std::clamp(t, 1, kTracks); };
  // Corners are sorted and then clamped, which keeps first <= last. Corners (70, 0) and (3, 2)
  // give rows 3 to 63 and tracks 1 to 2.
  return {row(std::min(row_a, row_b)), row(std::max(row_a, row_b)),
          track(std::min(track_a, track_b)), track(std::max(track_a, track_b))};
}

Block TrackBlock(int track) { return BlockBetween(0, track, kRows - 1, track); }
Block PatternBlock() { return BlockBetween(0, 1, kRows - 1, kTracks); }

std::string BlockSize(int rows, int tracks) {
  return Plural(rows, "row", "rows") + " x " + Plural(tracks, "track", "tracks");
}

BlockResult CopyBlock(int pattern, const Block& block) {
  const Pattern* source = PatternAt(pattern);
  // The empty result, no change and no message, makes a command on a pattern that isn't there pass
  // silently.
  if (source == nullptr) return {};
  PutOnClipboard(*source, block);
  return {false, SizeOf(block) + " copied"};
}

BlockResult CutBlock(int pattern, const Block& block) {
  Pattern* source = PatternAt(pattern);
  if (source == nullptr) return {};
  // The copy must come before Clear, which empties the same cells. Cutting empty cells still
  // replaces the clipboard but reports no change.
  PutOnClipboard(*source, block);
  NameAction("cut " + SizeOf(block) + InPattern(pattern));
  return {Clear(*source, block), SizeOf(block) + " cut"};
}

BlockResult ClearBlock(int pattern, const Block& block) {
  Pattern* target = PatternAt(pattern);
  if (target == nullptr) return {};
  NameAction("clear " + SizeOf(block) + InPattern(pattern));
  return {Clear(*target, block), ""};
}

BlockResult PasteClipboard(int pattern, int row, int track) {
  Pattern* target = PatternAt(pattern);
  const Clipboard& clipboard = TheClipboard();
  if (target == nullptr || row < 0 || row >= kRows || track < 1 || track > kTracks) return {};
  if (clipboard.empty()) return {false, "Nothing copied yet"};
  // Cuts the block off at the pattern's edge: 16 rows pasted at row 60 become 4, and 2 tracks
  // pasted at track 4 become 1.
  const int rows = std::min(clipboard.rows, kRows - row);
  const int tracks = std::min(clipboard.tracks, kTracks - track + 1);
  bool changed = false;
  for (int r = 0; r < rows; ++r) {
    for (int t = 0; t < tracks; ++t) {
      NoteCell& cell = CellOf(*target, row + r, track + t);
      changed = changed || !(cell == clipboard.cells[r][t]);
      // Empty cells of the clipboard are written as well, so they erase what was there.
      cell = clipboard.cells[r][t];
    }
  }
  NameAction("paste " + BlockSize(rows, tracks) + InPattern(pattern));
  return {changed, ""};
}

BlockResult TransposeBlock(int pattern, const Block& block, int semitones) {
  Pattern* target = PatternAt(pattern);
  if (target == nullptr) return {};
  // MoveNote also returns true for empty cells it didn't touch, so its result can't tell whether
  // anything changed. Comparing the whole pattern with this copy can.
  const Pattern before = *target;
  int left = 0;
  for (int row = block.first_row; row <= block.last_row; ++row) {
    for (int track = block.first_track; track <= block.last_track; ++track) {
      if (!MoveNote(CellOf(*target, row, track), semitones)) ++left;
    }
  }
  NameAction(TransposeName(semitones) + ", " + SizeOf(block) + InPattern(pattern));
  BlockResult result{!(before == *target), ""};
  if (left > 0) {
    result.message = Plural(left, "note", "notes") + " out of range, left as " +
                     (left == 1 ? "it was" : "they were");
  }
  return result;
}

BlockResult DuplicatePattern(int pattern) {
  const Pattern* source = PatternAt(pattern);
  if (source == nullptr) return {};
  if (g_song.pattern_count() >= kMaxPatterns) {
    return {false, "The song holds " + std::to_string(kMaxPatterns) + " patterns, the most it can"};
  }
  // Copied by value before the insertion, so the new pattern's contents don't hang on a pointer
  // into the song while the song is being changed.
  const Pattern copy = *source;
  // Patterns count from 0, so the count is the number after the highest: with patterns 0 to 4 the
  // copy becomes 5.
  const int number = g_song.pattern_count();
  InsertPatternAt(number, copy);
  NameAction("pattern " + std::to_string(pattern) + " copied as " + std::to_string(number));
  return {true, "", number};
}
