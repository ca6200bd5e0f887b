// The user's own files around a song: whatever the samples folder already holds (long names,
// links that lead nowhere, read-only libraries) and whatever the samples are called, loading,
// saving and dropping the song leave every file that was there as it was, and create nothing
// outside the folders the user chose.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "song/module_files.h"
#include "song/sample_files.h"
#include "tests/song/song_test_support.h"

namespace {

namespace fs = std::filesystem;

// Every entry under a host folder with its contents (links by their target's name).
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    // Links are tested first because is_regular_file follows them: a link to a file would be
    // stored as that file's contents, and one that leads nowhere would end up as a folder.
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      files[name] = "(folder)";
    }
  }
  return files;
}

// One state of the samples folder and the module loaded against it. The module gets one sample of
// length 600 for each of sample_names, and map becomes the sample map of the settings. The
// defaults let a table entry name just the fields it is about.
struct UserFilesCase {
  const char* what;
  std::vector<std::string> sample_names = {};
  std::vector<SampleMapEntry> map = {};
  std::vector<std::pair<std::string, std::string>> user_files = {};  // in the samples folder
  std::vector<std::string> dangling_links = {};  // in the samples folder
  bool delete_all = true;
};

class UserFiles : public SongTest, public testing::WithParamInterface<UserFilesCase> {};

TEST_P(UserFiles, LoadSaveAndDropLeaveThemAsTheyWere) {
  const UserFilesCase& c = GetParam();
  g_settings.delete_all_temps = c.delete_all;
  g_settings.sample_map = c.map;
  for (const auto& [name, bytes] : c.user_files) drive_.WriteHostFile("samples/" + name, bytes);
  const std::string outside = drive_.HostPath("outside");
  for (const std::string& name : c.dangling_links)
    fs::create_symlink(outside + "/" + name, drive_.HostPath("samples/" + name));
  // The folder has to exist while the files the links name do not. Opening such a link for writing
  // can create its target only if the target's folder is there; without it the write would fail
  // and the check at the end could not catch it.
  drive_.MakeHostDirectory("outside");
  TestModule m;
  for (std::size_t i = 0; i < c.sample_names.size(); ++i)
    m.samples.push_back({c.sample_names[i], SampleData(600, static_cast<int>(i) + 1)});
  const std::string module = PutModule("song.mod", m);
  // Taken after the user's files and links are in place and before the load, so it holds nothing
  // that the song made.
  const auto before = Snapshot(drive_.HostPath("samples"));

  ASSERT_TRUE(LoadModule(module)) << c.what;
  // LoadModule is called directly, so the test sets the flag that the main screen sets after a
  // load.
  g_song.loaded = true;
  EXPECT_EQ(SaveModule("T:\\OUT.MOD"), "T:\\OUT.MOD") << c.what;
  EXPECT_EQ(drive_.ReadHostFile("out.mod"), ModuleBytes(m)) << c.what;
  DeleteExtractFiles(g_settings.delete_all_temps);

  auto after = Snapshot(drive_.HostPath("samples"));
  // Looking up a missing name in after adds it with empty contents. A deleted file thus fails the
  // comparison, as no user file in the table is empty, and the size check below can then differ
  // only through entries that were added.
  for (const auto& [name, contents] : before) {
    EXPECT_EQ(after[name], contents) << c.what << ": " << name;
  }
  // With the setting off extract files may remain, so only the user's own entries are compared.
  if (c.delete_all) {
    EXPECT_EQ(after.size(), before.size()) << c.what << ": extract files stay";
  }
  EXPECT_TRUE(fs::is_empty(outside)) << c.what << ": a file was made through a link";
}

// The user files are a few bytes long, 15 for "the user's kick", against samples of 600, so none
// of them can pass for the sample whose name it bears.
INSTANTIATE_TEST_SUITE_P(
    Table, UserFiles,
    testing::Values(
        UserFilesCase{.what = "a map entry naming a long host name of another size",
                      .sample_names = {"kick", "hat"},
                      .map = {{"KICK", "MY KICK.SAM", -1}, {"HAT", "HAT[2].SAM", -1}},
                      .user_files = {{"my kick.sam", "the user's kick"},
                                     {"hat[2].sam", "the user's hat"}}},
        UserFilesCase{.what = "the same with DELETEALLTEMPS off",
                      .sample_names = {"kick"},
                      .map = {{"KICK", "MY KICK.SAM", -1}},
                      .user_files = {{"my kick.sam", "the user's kick"}},
                      .delete_all = false},
        UserFilesCase{.what = "links that lead nowhere named like the sample files",
                      .sample_names = {"piano", "drum"},
                      .map = {{"DRUM", "DRUM.SAM", -1}},
                      .dangling_links = {"piano.sam", "drum.sam"}},
        UserFilesCase{.what = "an existing sample file of the generated name",
                      .sample_names = {"piano"},
                      .user_files = {{"Piano.sam", "mine"}}},
        UserFilesCase{.what = "samples named like devices",
                      .sample_names = {"AUX", "con", "Nul", "PRN", "com1", "LPT9", "clock$"},
                      .map = {{"CLOCK$", "CON.SAM", -1}}}),
    [](const testing::TestParamInfo<UserFilesCase>& info) {
      // Test names may not contain spaces, so the index serves as the name and the text in what
      // goes into the failure messages.
      return "Case" + std::to_string(info.index);
    });

TEST_F(SongTest, LongHostNameOfTheRightSizeIsLockedAndUsedAsItIs) {
  g_settings.sample_map = {{"KICK", "MY KICK.SAM", -1}};
  const std::string kick = SampleData(600, 9);
  drive_.WriteHostFile("samples/my kick.sam", kick);
  TestModule m;
  // File and sample hold the same 600 bytes, unlike the first case of the table, where a file of
  // this name has another size.
  m.samples = {{"kick", kick}};
  ASSERT_TRUE(LoadModule(PutModule("song.mod", m)));
  EXPECT_EQ(g_song.samples[1].file_name.str(), "T:\\SAMPLES\\MY KICK.SAM");
  // The folder still holds one file, so nothing was extracted beside the one found.
  EXPECT_EQ(SampleFolder(), std::vector<std::string>{"my kick.sam"});
}

TEST_F(SongTest, LockedSamplesInAReadOnlyLibrarySaveAndStay) {
  const std::string piano = SampleData(600, 4);
  drive_.WriteHostFile("samples/piano.sam", piano);
  fs::permissions(drive_.HostPath("samples/piano.sam"), fs::perms::owner_read);
  // Without write permission on the folder its files can be listed and read, but none can be
  // created, renamed or removed there. Loading and saving must therefore manage with piano.sam as
  // it is. Root is not bound by these permissions.
  fs::permissions(drive_.HostPath("samples"), fs::perms::owner_read | fs::perms::owner_exec);
  g_settings.sample_map = {{"PIANO", "PIANO.SAM", -1}};
  TestModule m;
  m.samples = {{"piano", piano}};
  ASSERT_TRUE(LoadModule(PutModule("song.mod", m)));
  g_song.loaded = true;
  EXPECT_EQ(SaveModule("T:\\OUT.MOD"), "T:\\OUT.MOD");
  EXPECT_EQ(drive_.ReadHostFile("out.mod"), ModuleBytes(m));
  EXPECT_EQ(drive_.ReadHostFile("samples/piano.sam"), piano);
  // Removing piano.sam takes write permission on its folder, so it is given back for the cleanup.
  fs::permissions(drive_.HostPath("samples"), fs::perms::owner_all);
}

// The samples folder on a small disk of its own: the free-space check measures that disk, not
// the drive's root, and a module that does not fit is refused before anything is written.
TEST_F(SongTest, ASamplesFolderOnASmallDiskRefusesAModuleThatDoesNotFit) {
  if (mount("none", drive_.HostPath("samples").c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  TestModule big;
  // The samples add up to 300,000 bytes and the disk holds 262,144. The first two, 240,000
  // together, would fit, so a load that checked the space sample by sample would leave files
  // behind for the check of written to find.
  big.samples = {{"big", SampleData(120000, 1)}, {"bigger", SampleData(120000, 2)},
                 {"biggest", SampleData(60000, 3)}};
  const LoadResult big_result = LoadModule(PutModule("big.mod", big));
  const bool loaded = big_result.loaded;
  const bool told = big_result.message == " * Unable to Load Mod File * Out of Disk Space * ";
  // Read while the small disk is mounted, since the folder beneath it is a different one. The
  // other results are kept in variables too, and checked once the disk is gone.
  const std::vector<std::string> written = SampleFolder();
  TestModule small;
  small.samples = {{"small", SampleData(1000, 1)}};
  // A module that fits must load on the same disk, which shows that the refusal came from the size
  // and that a refused load does not block the next.
  const bool small_loaded = LoadModule(PutModule("small.mod", small)).loaded;
  DeleteAllExtractFiles();
  // MNT_DETACH takes the disk out of the folder tree at once, even if a file on it is still open,
  // where a plain unmount would fail as busy.
  umount2(drive_.HostPath("samples").c_str(), MNT_DETACH);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(told) << "the disk space message was not shown";
  EXPECT_TRUE(written.empty());
  EXPECT_TRUE(small_loaded);
}

}  // namespace
