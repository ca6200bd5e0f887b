// The pattern sheet: one pattern as rows down and the four tracks across, written from the
// computer keyboard like a piano. Run only while a song is in memory; it changes the song in
// place, one undo step per edit, and returns on Esc or the title bar's " Quit".
#pragma once

// A place in the song: pattern number, row 0..63, track 1..4.
struct SheetPlace {
  int pattern = 0;
  int row = 0;
  int track = 1;
};

// Opens the sheet at the place and returns where it was left. The screen it came from draws
// itself again afterwards.
SheetPlace RunPatternSheet(SheetPlace start);
