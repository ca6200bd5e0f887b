// A small drive that runs full: a 64 KB memory file system mapped as F:. Loading refuses a
// module that does not fit on the samples drive; a save that runs out of room keeps the old
// module. Skipped where the test may not mount a file system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "song/module_files.h"
#include "tests/song/song_test_support.h"
#include "tests/support/screen_text.h"

namespace {

namespace fs = std::filesystem;

class FullDiskTest : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    small_ = drive_.Host() + "-small";
    fs::create_directory(small_);
    const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + small_ + "' 2>/dev/null";
    mounted_ = std::system(mount.c_str()) == 0;
    if (!mounted_) GTEST_SKIP() << "cannot mount a small file system here";
    ASSERT_TRUE(dos::MountDrive('F', small_));
  }
  void TearDown() override {
    dos::UnmountDrive('F');
    if (mounted_) std::system(("umount '" + small_ + "'").c_str());
    fs::remove_all(small_);
    SongTest::TearDown();
  }
  std::string small_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, ModuleLargerThanTheSamplesDriveIsNotLoaded) {
  g_settings.paths[kSamplesDir] = "F:\\";
  TestModule m;
  m.samples = {{"big", SampleData(100000), 64, 0, 1, 0}};
  EXPECT_EQ(LoadModule(PutModule("big.mod", m)).message,
            " * Unable to Load Mod File * Out of Disk Space * ");
  EXPECT_TRUE(fs::is_empty(small_));
}

TEST_F(FullDiskTest, SaveThatRunsOutOfRoomKeepsTheOldModule) {
  TestModule m;
  m.samples = {{"big", SampleData(100000), 64, 0, 1, 0}};
  ASSERT_TRUE(LoadModule(PutModule("big.mod", m)));
  g_song.loaded = true;
  g_song.saved = false;
  {
    std::ofstream old(small_ + "/song.mod", std::ios::binary);
    old << "old module";
  }
  const std::string shot = small_ + "-box.png";
  Answer("key x\nkey y\nshot " + shot + "\nkey x\n");  // overwrite? yes; then the disk error
  SaveModule("F:\\SONG.MOD");
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_TRUE(testing_screen::ShotShowsText(
      shot, 53, 56, " * Disk Error Writing SONG.MOD * Save Aborted.  Press any Key.", gfx::kWhite));
  fs::remove(shot);
  EXPECT_FALSE(g_song.saved);
  std::ifstream in(small_ + "/song.mod", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old module");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(small_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary file left
}

}  // namespace
