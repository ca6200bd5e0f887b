// Blocks of a pattern (rows by whole tracks) and the commands on them: copy, cut, paste, clear
// and transpose, and the duplicate of a whole pattern. Each command changes only the song,
// names the undo step it makes and returns what to tell the user; the screen brackets the
// call as one action and shows the message.
#pragma once

#include <string>

#include "pattern_sheet/clipboard.h"

struct Block {
  int first_row = 0;  // 0..63, first_row <= last_row
  int last_row = 0;
  int first_track = 1;  // 1..4, first_track <= last_track
  int last_track = 1;
  int rows() const { return last_row - first_row + 1; }
  int tracks() const { return last_track - first_track + 1; }
  bool Holds(int row, int track) const {
    return row >= first_row && row <= last_row && track >= first_track && track <= last_track;
  }
  bool operator==(const Block&) const = default;
};

// The block with these two corners, in either order, kept inside the pattern.
Block BlockBetween(int row_a, int track_a, int row_b, int track_b);
Block TrackBlock(int track);  // all 64 rows of one track
Block PatternBlock();         // the whole pattern

struct BlockResult {
  bool changed = false;  // the song changed: one undo step
  std::string message;   // for the user; empty when there is nothing to say
  int pattern = -1;      // the pattern a duplicate made
};

// "16 rows x 2 tracks", as the messages and the undo lines say it.
std::string BlockSize(int rows, int tracks);

BlockResult CopyBlock(int pattern, const Block& block);
BlockResult CutBlock(int pattern, const Block& block);
BlockResult ClearBlock(int pattern, const Block& block);
// Overwrites from (row, track) on; what falls past row 63 or track 4 is left out.
BlockResult PasteClipboard(int pattern, int row, int track);
// Moves every note of the block by `semitones` along the editor's note table. A note that
// would leave the table stays as it is and is counted in the message.
BlockResult TransposeBlock(int pattern, const Block& block, int semitones);
// A copy of the pattern becomes a new pattern after the highest one; refused when the song
// holds the most patterns it can.
BlockResult DuplicatePattern(int pattern);
