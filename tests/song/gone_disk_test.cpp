// A module loaded from a disk mounted on its folder, saved after that disk has gone: the folder
// is a bare mount point then, and the save is refused instead of hiding a module under it. A
// module that is a link into another disk is saved where the link leads while that disk is there.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <memory>
#include <string>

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

// song.mod a link to usb/real.mod on a disk of its own: the folder of the link lies on another
// device than the song, yet nothing has gone. A save through the link is written where it
// leads; one under a new name (as Alt+W's WAV is) beside the link is written there.
TEST_F(SongTest, ASaveThroughALinkIntoAnotherDiskIsWrittenWhereItLeads) {
  drive_.MakeHostDirectory("usb");
  const std::string usb = drive_.HostPath("usb");
  if (mount("none", usb.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a second file system here (needs root)";
  const std::unique_ptr<const char, int (*)(const char*)> mounted(usb.c_str(), umount);
  TestModule m;
  m.samples = {{"piano", SampleData(600, 1)}};
  fs::create_symlink(drive_.HostPath("usb/real.mod"), drive_.HostPath("song.mod"));
  drive_.WriteHostFile("usb/real.mod", ModuleBytes(m));
  struct Case {
    const char* target;
    const char* answers;  // the name and "That file exists.  Overwrite  (Y/N)  ?" for SONG.MOD
    const char* written;
  };
  for (const Case& c : {Case{"T:\\SONG.MOD", "key x\nkey y\n", "usb/real.mod"},
                        Case{"T:\\NEW.MOD", "", "new.mod"}}) {
    SCOPED_TRACE(c.target);
    ASSERT_TRUE(LoadModule("T:\\SONG.MOD").loaded);
    g_song.loaded = true;
    g_song.saved = false;
    g_song.name = "EDITED";
    Answer(c.answers);
    EXPECT_EQ(SaveModule(c.target), c.target);
    EXPECT_TRUE(ScriptUsedUp());
    EXPECT_TRUE(fs::is_symlink(drive_.HostPath("song.mod")));
    EXPECT_EQ(drive_.ReadHostFile(c.written).substr(0, 6), "EDITED");
  }
}

}  // namespace
