// A module loaded from a disk mounted on its folder, saved after that disk has gone: the folder
// is a bare mount point then, and the save is refused instead of hiding a module under it.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>

#include "song/module_files.h"
#include "tests/song/song_test_support.h"

namespace {

namespace fs = std::filesystem;

TEST_F(SongTest, ASaveIntoAFolderWhoseDiskHasGoneIsRefused) {
  drive_.MakeHostDirectory("usb");
  if (mount("none", drive_.HostPath("usb").c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a second file system here (needs root)";
  TestModule m;
  m.samples = {{"piano", SampleData(600, 1)}};
  drive_.WriteHostFile("usb/song.mod", ModuleBytes(m));
  const bool loaded = LoadModule("T:\\USB\\SONG.MOD").loaded;
  umount2(drive_.HostPath("usb").c_str(), MNT_DETACH);
  ASSERT_TRUE(loaded);
  g_song.loaded = true;
  g_song.saved = false;  // as the screen clears it before a save
  Answer("key x\n");  // " * Disk Gone from T:\USB\ * Save Aborted.  Press any Key."
  EXPECT_TRUE(SaveModule("T:\\USB\\SONG.MOD").empty());
  EXPECT_TRUE(ScriptUsedUp()) << "the save said nothing";
  EXPECT_FALSE(g_song.saved);
  EXPECT_TRUE(fs::is_empty(drive_.HostPath("usb"))) << "a module was hidden under the mount";
}

}  // namespace
