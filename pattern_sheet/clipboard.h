// The clipboard of cells: one block of rows by whole tracks, kept for the whole run of the
// editor, across patterns, screens and loads. The block commands fill and read it.
#pragma once

#include <string>

#include "song/song.h"

struct Clipboard {
  int rows = 0;    // 0: nothing copied yet
  int tracks = 0;
  NoteCell cells[kRows][kTracks]{};  // [0, rows) x [0, tracks) used
  bool empty() const { return rows == 0 || tracks == 0; }
};

Clipboard& TheClipboard();

// The clipboard as one line of hex digits, for the editor started again after a hand-off; empty
// when nothing is copied. Reading a line that is not one leaves the clipboard as it was.
std::string ClipboardText();
bool ReadClipboardText(const std::string& text);
