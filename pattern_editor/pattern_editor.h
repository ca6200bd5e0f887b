// The pattern editor: one pattern as four track strips with panels for the current cell.
// Run only while a song is in memory; it changes the song in place and returns on "Q".
#pragma once

void RunPatternEditor();
void PatternEditor();  // the main file screen's "2": the same as RunPatternEditor
