// Folders deeper than the DOS path fields hold: loading, saving and the samples folder act on
// the folder the user chose (reached through a drive of its own), never on a cut path, and a
// save over a link into another file system works.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>

#include "platform/dos_fs.h"
#include "song/module_files.h"
#include "song/sample_files.h"
#include "tests/song/song_test_support.h"
#include "ui/paths.h"

namespace {

namespace fs = std::filesystem;

// "folder01/.../folder08": its DOS form T:\FOLDER01\...\FOLDER08 has 74 characters.
const std::string kDeep = "folder01/folder02/folder03/folder04/folder05/folder06/folder07/folder08";
std::string DeepDos() {
  std::string dos = "T:";
  for (std::size_t at = 0; at < kDeep.size(); at += 9) dos += "\\" + UpperCase(kDeep.substr(at, 8));
  return dos;
}

class LongPaths : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    ASSERT_TRUE(drive_.MakeHostDirectory(kDeep));
    ASSERT_GT(DeepDos().size(), 67u);
  }
  TestModule Module() const {
    TestModule m;
    m.samples = {{"piano", SampleData(600, 1)}, {"drum", SampleData(300, 2)}};
    return m;
  }
};

TEST_F(LongPaths, ASamplesFolderTooLongForThePathFieldsGetsItsSamples) {
  g_settings.paths[kSamplesDir] = DeepDos();
  // What a cut path would have named: the parent folder and a cut name.
  const std::string parent = kDeep.substr(0, kDeep.rfind('/'));
  drive_.WriteHostFile(parent + "/piano.sam", "the user's");
  const TestModule m = Module();
  ASSERT_TRUE(LoadModule(PutModule("song.mod", m)));
  EXPECT_TRUE(drive_.HostFileExists(kDeep + "/piano.sam"));
  EXPECT_TRUE(drive_.HostFileExists(kDeep + "/drum.sam"));
  g_song.loaded = true;
  EXPECT_FALSE(SaveModule("T:\\OUT.MOD").empty());
  EXPECT_EQ(drive_.ReadHostFile("out.mod"), ModuleBytes(m));
  DeleteExtractFiles(true);
  EXPECT_TRUE(fs::is_empty(drive_.HostPath(kDeep)));
  EXPECT_EQ(drive_.ReadHostFile(parent + "/piano.sam"), "the user's");
}

TEST_F(LongPaths, LoadAndSaveInALongFolderActOnItsOwnFiles) {
  const TestModule m = Module();
  drive_.WriteHostFile(kDeep + "/song.mod", ModuleBytes(m));
  // The sibling a cut "T:\...\FOLDER0" would resolve to.
  drive_.MakeHostDirectory(kDeep.substr(0, kDeep.size() - 1) + "9");
  ASSERT_EQ(dos::ChangeDirectory(DeepDos()), dos::kOk);
  ASSERT_EQ(dos::SetCurrentDrive('T' - 'A'), dos::kOk);
  const std::string song = PathInCurrentDirectory("SONG.MOD");
  EXPECT_LE(song.size(), 79u);
  std::string host;
  ASSERT_TRUE(dos::HostPath(song, host));
  EXPECT_EQ(host, drive_.HostPath(kDeep + "/song.mod"));
  ASSERT_TRUE(LoadModule(song));
  g_song.loaded = true;
  const std::string saved = SaveModule(PathInCurrentDirectory("NEW.MOD"));
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(drive_.ReadHostFile(kDeep + "/new.mod"), ModuleBytes(m));
  // A long path typed whole is split without cutting its folder either.
  std::string typed = DeepDos() + "\\TYPED";
  DefaultExtension(typed, "MOD");
  ASSERT_TRUE(dos::HostPath(typed, host));
  EXPECT_EQ(host, drive_.HostPath(kDeep + "/typed.mod"));
}

TEST_F(SongTest, SavingOverALinkIntoAnotherFileSystemReplacesTheFileItLeadsTo) {
  drive_.MakeHostDirectory("other");
  if (mount("none", drive_.HostPath("other").c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a second file system here (needs root)";
  drive_.WriteHostFile("other/song.mod", "old");
  fs::create_symlink(drive_.HostPath("other/song.mod"), drive_.HostPath("song.mod"));
  TestModule m;
  m.samples = {{"piano", SampleData(600, 1)}};
  drive_.WriteHostFile("first.mod", ModuleBytes(m));
  const bool loaded = LoadModule("T:\\FIRST.MOD").loaded;
  g_song.loaded = true;
  Answer("key x\nkey y\n");  // the warning, then overwrite
  const std::string saved = SaveModule("T:\\SONG.MOD");
  const std::string written = drive_.ReadHostFile("other/song.mod");
  const bool still_a_link = fs::is_symlink(drive_.HostPath("song.mod"));
  const auto beside = std::distance(fs::directory_iterator(drive_.HostPath("other")),
                                    fs::directory_iterator());
  umount2(drive_.HostPath("other").c_str(), MNT_DETACH);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(saved, "T:\\SONG.MOD");
  EXPECT_EQ(written, ModuleBytes(m));
  EXPECT_TRUE(still_a_link);
  EXPECT_EQ(beside, 1) << "the temporary file stayed";
}

}  // namespace
