// Undo and redo through the real screens, headless with a script, on an old tracker's module: edits on
// each screen are undone on that screen until the song saves to the same bytes as the song
// loaded, then redone from the main screen until it saves to the same bytes as the edited one.
// Also: a held button and a drag are one step each; and the table of edits undone and redone
// across saves, playing, Alt+W, installs and wipes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "history/history.h"
#include "platform/input.h"
#include "screens/screens.h"
#include "song/song.h"
#include "tests/screens/editor_drives.h"
#include "tests/support/module_bytes.h"
#include "tests/support/screen_text.h"
#include "ui/events.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Repeat(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

// Saves the song under a new name: the answers to the sequence check first, then, as the
// selected file exists: past the path, no overwrite, rename.
std::string SaveAs(const std::string& name, const std::string& answers = "") {
  return "click 250 152\nkey S\n" + answers + "key x\nkey n\nkey r\ntext " + name + "\nkey Enter\n";
}

struct UndoCase {
  const char* what;
  const char* enter;  // the screen's key; empty for the main screen
  const char* edits;
  int steps;
  const char* save_answers;  // to the sequence check, for the edited song
};

class UndoOnScreens : public EditorOnDrives {
 protected:
  void SetUp() override {
    EditorOnDrives::SetUp();
    WriteFile("d/cant.mod", OldTrackerModule());
    ClearHistory();
  }

  void Run(const std::string& script) {
    ASSERT_TRUE(input::LoadScriptText(script));
    MouseAvailable = MouseDetect();
    DoubleClickCount = 200;
    MainFileScreen();
    EXPECT_EQ(input::RemainingScript(), "");
  }

  // Each case: saved as loaded, edited and saved, undone on its screen (one Ctrl+Z more than
  // it has steps) and saved, redone from the main screen (one Ctrl+Y more) and saved.
  void RunCases(const std::vector<UndoCase>& cases) {
    for (const UndoCase& c : cases) {
      SCOPED_TRACE(c.what);
      TearDown();
      SetUp();
      const bool main = c.enter[0] == '\0';
      const std::string screen = main ? "" : std::string("key ") + c.enter + "\n";
      // The sheet is left with Esc: Q is a note there.
      const std::string leave = main ? "" : c.enter == std::string("5") ? "key Esc\n" : "key Q\n";
      Run("dclick 250 152\n" + SaveAs("BASE") +
          screen + c.edits + leave + SaveAs("EDITED", c.save_answers) +
          screen + Repeat("key Ctrl+Z\n", c.steps + 1) + leave + SaveAs("UNDONE") +
          Repeat("key Ctrl+Y\n", c.steps + 1) + SaveAs("REDONE", c.save_answers) + "key Q\n");
      EXPECT_EQ(UndoableSteps(), c.steps);
      EXPECT_EQ(RedoableSteps(), 0);
      const std::string base = Bytes(root_ / "d" / "base.mod");
      const std::string edited = Bytes(root_ / "d" / "edited.mod");
      ASSERT_FALSE(base.empty());
      EXPECT_FALSE(edited == base);
      EXPECT_TRUE(Bytes(root_ / "d" / "undone.mod") == base);
      EXPECT_TRUE(Bytes(root_ / "d" / "redone.mod") == edited);
    }
  }
};

TEST_F(UndoOnScreens, PatternEditorEdits) {
  RunCases({
      {"note", "2", "key Alt+T\ntext D#\nkey Enter\n", 1, ""},
      {"octave, effect, parameter, frequency", "2",
       "key Alt+O\ntext 3\nkey Enter\nkey Alt+E\ntext 12\nkey Enter\n"
       "key Alt+R\ntext 40\nkey Enter\nkey .\nkey Alt+Y\ntext 300\nkey Enter\n",
       4, ""},
      {"cell cleared", "2", "key .\nkey ,\nkey Alt+F\ntext *\nkey Enter\n", 1, ""},
      {"sample volume and name", "2",
       "key Alt+V\ntext 20\nkey Enter\nkey Alt+N\ntext Undone\nkey Enter\n", 2, ""},
      {"pattern inserted and another deleted", "2",
       "key Ins\nkey ;\nkey ;\nkey Del\nkey y\n", 2, ""},
      {"octave stepped by a held right button", "2",
       "key Alt+O\ntext 4\nkey Enter\nhold 500 227 6 right\n", 2, ""},
      {"zoom panel drag on the period", "2", "drag 611 400 611 360 8\n", 1, ""},
      {"whole pattern copied over the next", "2", "key Ctrl+C\nkey ;\nkey Ctrl+V\n", 1, ""},
  });
}

TEST_F(UndoOnScreens, PatternSheetBlocks) {
  RunCases({
      {"a track transposed up an octave", "5", "key Tab\nkey Alt+PgUp\n", 1, ""},
      {"a block cut and pasted further down", "5",
       "key Shift+Down\nkey Shift+Down\nkey Shift+Right\nkey Ctrl+X\nkey PgDn\nkey Ctrl+V\n", 2,
       ""},
      {"the pattern marked, cleared, and a semitone down on a marked block", "5",
       "key Ctrl+A\nkey Ctrl+A\nkey Del\nkey Ctrl+Right\nkey Shift+End\nkey Alt+Down\n", 2, ""},
  });
}

TEST_F(UndoOnScreens, SequenceEditorEdits) {
  RunCases({
      {"entry and length", "3", "key B\ntext 2\nkey Enter\nkey .\nkey T\ntext 30\nkey Enter\n",
       2, ""},
      {"entry stepped by a held button", "3", "key .\nhold 120 80 5\n", 1, ""},
      {"position inserted and another deleted", "3", "key .\nkey Ins\nkey .\nkey .\nkey Del\n", 2,
       ""},
  });
}

TEST_F(UndoOnScreens, SampleManagerAndMainScreenEdits) {
  RunCases({
      {"sample renamed", "1", "key N\ntext Renamed\nkey Enter\n", 1, ""},
      {"song renamed", "", "key N\ntext Tune\nkey Enter\n", 1, ""},
  });
}

TEST_F(UndoOnScreens, UndoingBackToTheLoadedSongQuitsWithoutAsking) {
  Run("dclick 250 152\nkey 2\nkey Alt+E\ntext 5\nkey Enter\nkey Ctrl+Z\nkey Q\n"
      "key Q\n");  // no "Unsaved Mod File" question
  Run("dclick 250 152\nkey 2\nkey Alt+E\ntext 5\nkey Enter\nkey Ctrl+Z\nkey Ctrl+Y\nkey Q\n"
      "key Q\nkey y\n");  // redone: unsaved again
}

// What happens between the edits and their undo or redo. Saves, playing, Alt+W and a
// cancelled install change nothing and keep the redo steps: they come between the undos and
// the redos. An install and a wipe are steps of their own: they come before the edits.
struct Between {
  const char* what;
  std::string keys;  // from the main screen, back to it
  bool records;
};

// The table of edits by what comes between, each undone and redone exactly, on a module whose
// names are padded.
class UndoAcross : public UndoOnScreens {
 protected:
  void SetUp() override {
    UndoOnScreens::SetUp();
    g_settings.delete_all_temps = true;  // a wipe deletes the sample's file
    std::ofstream(root_ / "e" / "new.sam", std::ios::binary) << std::string(3000, 'n');
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (root_ / "out.raw").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    UndoOnScreens::TearDown();
  }
};

TEST_F(UndoAcross, SavesPlayingInstallsAndWipes) {
  const std::vector<UndoCase> edits = {
      {"note", "2", "key Alt+T\ntext D#\nkey Enter\n", 1, ""},
      {"pattern inserted and another deleted", "2", "key Ins\nkey ;\nkey ;\nkey Del\nkey y\n", 2,
       ""},
      {"pattern inserted, saved with it unused", "2", "key ;\nkey Ins\n", 1, "key y\n"},
      {"sample volume", "2", "key Alt+V\ntext 20\nkey Enter\n", 1, ""},
      {"sequence entry and length", "3", "key B\ntext 2\nkey Enter\nkey .\nkey T\ntext 30\nkey Enter\n",
       2, ""},
      {"song renamed", "", "key N\ntext Tune\nkey Enter\n", 1, ""},
  };
  const std::vector<Between> betweens = {
      {"a save", SaveAs("MIDDLE"), false},
      {"F5 and F8", "key F5\nkey F8\n", false},
      {"Alt+W", "click 250 152\nkey Alt+W\nkey x\n", false},
      {"an install cancelled at the name", "key 1\nkey F\ntext NEW.SAM\nkey Enter\nkey y\nkey Esc\nkey Q\n",
       false},
      {"an install over slot 1",
       "key 1\nkey F\ntext NEW.SAM\nkey Enter\nkey y\nkey x\ntext New\nkey Enter\nkey Q\n", true},
      {"a wipe of slot 1", "key 1\nkey W\nkey y\nkey Q\n", true},
  };
  for (const Between& between : betweens) {
    for (const UndoCase& c : edits) {
      SCOPED_TRACE(std::string(c.what) + " across " + between.what);
      TearDown();
      SetUp();
      const bool main = c.enter[0] == '\0';
      const std::string edit = (main ? "" : std::string("key ") + c.enter + "\n") + c.edits +
                               (main ? "" : "key Q\n");
      const int steps = c.steps + (between.records ? 1 : 0);
      const std::string before_edits = between.records ? between.keys : "";
      const std::string before_redo = between.records ? "" : between.keys;
      const std::string redo = between.records ? "key Ctrl+Shift+Z\n" : "key Ctrl+Y\n";
      Run("dclick 250 152\n" + SaveAs("LOADED") + before_edits + SaveAs("BASE") + edit + SaveAs("EDITED", c.save_answers) +
          Repeat("key Ctrl+Z\n", steps + 1) + before_redo + SaveAs("UNDONE") +
          Repeat(redo, steps + 1) + SaveAs("REDONE", c.save_answers) + "key Q\n");
      EXPECT_EQ(UndoableSteps(), steps);  // no phantom step of a save or of playing
      EXPECT_EQ(RedoableSteps(), 0);
      const std::string base = Bytes(root_ / "d" / "base.mod");
      ASSERT_FALSE(base.empty());
      EXPECT_FALSE(Bytes(root_ / "d" / "edited.mod") == base);
      const std::string loaded = Bytes(root_ / "d" / "loaded.mod");
      EXPECT_EQ(base == loaded, !between.records);
      EXPECT_TRUE(Bytes(root_ / "d" / "undone.mod") == (between.records ? loaded : base));
      EXPECT_TRUE(Bytes(root_ / "d" / "redone.mod") == Bytes(root_ / "d" / "edited.mod"));
    }
  }
}

}  // namespace
