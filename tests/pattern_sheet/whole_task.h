// A user's whole task on the editor, from the main screen on drives of a test: typed notes sound
// into a file, so that no sound card is needed, and the sheet starts as a new run finds it (the
// octave, the edit step and recording last for a run, so an earlier test may have changed them).
#pragma once

#include <cstdlib>

#include "pattern_sheet/sheet_state.h"
#include "song/periods.h"
#include "tests/screens/editor_drives.h"

class WholeTask : public EditorOnDrives {
 protected:
  void SetUp() override {
    EditorOnDrives::SetUp();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (root_ / "out.raw").c_str(), 1);
    SetTypingOctave(1);
    g_sheet.edit_step = 1;
    g_sheet.recording = true;
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    EditorOnDrives::TearDown();
  }
};
