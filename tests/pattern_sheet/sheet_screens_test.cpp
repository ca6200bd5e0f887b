// The sheet among the other screens: key 5 on the main screen opens it on pattern 0, row 0,
// track 1, and only an edit there counts as a change of the song.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/input.h"
#include "screens/screens.h"
#include "song/module_files.h"
#include "song/periods.h"
#include "tests/screens/editor_drives.h"
#include "ui/events.h"

namespace {

namespace fs = std::filesystem;

class SheetFromMainScreen : public EditorOnDrives {
 protected:
  void Run(const std::string& script) {
    fs::copy_file(fs::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod", root_ / "d" / "song.mod",
                  fs::copy_options::overwrite_existing);
    fs::permissions(root_ / "d" / "song.mod", fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(LoadModule("D:\\SONG.MOD"));
    g_song.loaded = true;
    g_song.saved = true;
    SetTypingOctave(1);
    ASSERT_TRUE(input::LoadScriptText(script));
    MouseAvailable = MouseDetect();
    MainFileScreen();
    EXPECT_EQ(input::RemainingScript(), "");
  }
};

TEST_F(SheetFromMainScreen, KeyFiveOpensItAndLookingIsNoChange) {
  Run("key 5\nkey Down\nkey Tab\nkey Esc\nkey Q\n");  // a saved song quits without a question
  EXPECT_TRUE(g_song.saved);
  Run("key 5\nkey Del\nkey Esc\nkey Q\nkey y\n");
  EXPECT_FALSE(g_song.saved);
  EXPECT_EQ(PatternAt(0)->cells[0][0].period, 0);  // pattern 0, row 0, track 1 was cleared
}

}  // namespace
