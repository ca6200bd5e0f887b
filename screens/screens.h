// The song editing screens: the main file screen (the editor's main loop), the sequence
// editor and the sample manager. Each is a modal loop that returns to its caller.
#pragma once

void MainFileScreen();
void SequenceEditor();
void SampleManager();
