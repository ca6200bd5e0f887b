// The clipboard of cells: one block of rows by whole tracks, kept for the whole run of the
// editor, across patterns, screens and loads. The block commands fill and read it.
#pragma once

#include "song/song.h"

struct Clipboard {
  int rows = 0;    // 0: nothing copied yet
  int tracks = 0;
  NoteCell cells[kRows][kTracks]{};  // [0, rows) x [0, tracks) used
  bool empty() const { return rows == 0 || tracks == 0; }
};

Clipboard& TheClipboard();
