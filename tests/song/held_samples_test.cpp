// The song's sample bytes while it is loaded: what another program does to the sample files
// (deletes, truncates or rewrites one, renames their folder) never stops a save or changes what
// is saved and played, and is told once; a samples folder named by its 8.3 alias stays the
// folder it was when another folder takes the alias over.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/leftovers.h"
#include "song/module_files.h"
#include "song/sample_files.h"
#include "tests/song/song_test_support.h"
#include "tests/support/screen_text.h"
#include "ui/paths.h"

namespace {

namespace fs = std::filesystem;

class HeldSamples : public SongTest {
 protected:
  TestModule Module() const {
    TestModule m;
    m.samples = {{"piano", SampleData(600, 1)}, {"drum", SampleData(100, 2)}};
    return m;
  }
  void LoadSong(const TestModule& m) {
    ASSERT_TRUE(LoadModule(PutModule("song.mod", m)));
    g_song.loaded = true;
    g_song.saved = false;
  }
  std::string SongInMemory() {
    std::vector<uint8_t> bytes;
    std::string failed;
    EXPECT_TRUE(SaveModuleToMemory(bytes, failed)) << failed;
    return std::string(bytes.begin(), bytes.end());
  }
};

struct OtherProgram {
  const char* what;
  std::function<void(const TempDrive&)> act;
  const char* told;  // the message's first words
  const char* left_at_drop;  // a file the drop must not delete, "" for none
};

// With the record of owned files kept, as in the editor: the files are linked from the run's
// folder, and the drop reaches them through the run's descriptor of their folder.
class AnotherProgram : public HeldSamples, public testing::WithParamInterface<OtherProgram> {
 protected:
  void SetUp() override {
    HeldSamples::SetUp();
    leftovers::Start(drive_.Host());
  }
  void TearDown() override {
    leftovers::Start("");
    HeldSamples::TearDown();
  }
};

TEST_P(AnotherProgram, NeverStopsASaveAndIsToldOnce) {
  const OtherProgram& c = GetParam();
  const TestModule m = Module();
  LoadSong(m);
  c.act(drive_);

  const std::string shot = drive_.Host() + "-told.png";
  Answer("shot " + shot + "\nkey x\n");
  EXPECT_EQ(SaveModule("T:\\NEW.MOD"), "T:\\NEW.MOD");
  EXPECT_TRUE(ScriptUsedUp()) << "nothing told";
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 53, 56, c.told, gfx::kWhite)) << c.what;
  fs::remove(shot);
  EXPECT_TRUE(g_song.saved);
  EXPECT_TRUE(drive_.ReadHostFile("new.mod") == ModuleBytes(m)) << "the samples as loaded";
  // Told once: playing and saving again say nothing more, and keep the same bytes.
  EXPECT_EQ(ChangedSampleFilesMessage(), "");
  EXPECT_TRUE(SongInMemory() == ModuleBytes(m));

  const std::string left = c.left_at_drop;
  const std::string before = left.empty() ? "" : drive_.ReadHostFile(left);
  DeleteExtractFiles(true);
  if (!left.empty()) {
    EXPECT_EQ(drive_.ReadHostFile(left), before) << "another program's file";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnotherProgram,
    testing::Values(
        OtherProgram{"deletes",
                     [](const TempDrive& d) { fs::remove(d.HostPath("samples/drum.sam")); },
                     " * DRUM.SAM Gone from Disk * The Song Keeps it as Loaded.", ""},
        OtherProgram{"truncates",
                     [](const TempDrive& d) { fs::resize_file(d.HostPath("samples/piano.sam"), 10); },
                     " * PIANO.SAM Changed on Disk *", "samples/piano.sam"},
        OtherProgram{"rewrites with other bytes of the same size",
                     [](const TempDrive& d) {
                       const std::string drum = d.HostPath("samples/drum.sam");
                       const auto loaded = fs::last_write_time(drum);
                       d.WriteHostFile("samples/drum.sam", SampleData(100, 9));
                       // A while later, as a person's edit comes: not within one clock tick.
                       fs::last_write_time(drum, loaded + std::chrono::seconds(2));
                     },
                     " * DRUM.SAM Changed on Disk *", "samples/drum.sam"},
        OtherProgram{"renames the folder",
                     [](const TempDrive& d) {
                       fs::rename(d.HostPath("samples"), d.HostPath("moved"));
                     },
                     " * PIANO.SAM and 1 More Gone from Disk", "moved/piano.sam"},
        OtherProgram{"renames the folder and makes another of its name",
                     [](const TempDrive& d) {
                       fs::rename(d.HostPath("samples"), d.HostPath("moved"));
                       d.MakeHostDirectory("samples");
                       d.WriteHostFile("samples/piano.sam", SampleData(600, 5));
                     },
                     " * PIANO.SAM and 1 More Changed on Disk", "moved/piano.sam"}));

// LONGFO~1 names longfolder_b until longfolder_a comes beside it and takes the alias over.
TEST_F(HeldSamples, AFolderThatTakesTheAliasOverIsNeverTakenForTheSamplesFolder) {
  ASSERT_TRUE(drive_.MakeHostDirectory("longfolder_b"));
  g_settings.paths[kSamplesDir] = "T:\\LONGFO~1";
  g_settings.delete_all_temps = true;
  ASSERT_EQ(SamplesFolder(), "T:\\LONGFO~1");  // as the editor starts
  TestModule m;
  m.samples = {{"kick", SampleData(600, 1)}, {"", SampleData(200, 2)}};  // KICK.SAM and a .$$$
  LoadSong(m);
  const std::string temporary = FilePart(g_song.extract_files[2].str());
  ASSERT_NE(temporary.find(".$$$"), std::string::npos);

  ASSERT_TRUE(drive_.WriteHostFile("longfolder_a/kick.sam", SampleData(900, 7)));  // the user's
  std::string host;
  ASSERT_TRUE(dos::HostPath("T:\\LONGFO~1", host));
  ASSERT_EQ(host, drive_.HostPath("longfolder_a"));

  EXPECT_TRUE(SongInMemory() == ModuleBytes(m)) << "plays another folder's files";
  Answer("");
  EXPECT_EQ(SaveModule("T:\\OUT.MOD"), "T:\\OUT.MOD");
  EXPECT_TRUE(drive_.ReadHostFile("out.mod") == ModuleBytes(m));
  EXPECT_EQ(SamplesFolder(), "T:\\LONGFO~2");

  // The next load drops the song's files and writes its own again into longfolder_b.
  LoadSong(m);
  ASSERT_TRUE(dos::HostPath(g_song.extract_files[1].str(), host));
  EXPECT_EQ(host, drive_.HostPath("longfolder_b/kick.sam"));
  DeleteExtractFiles(true);  // as Quit drops the song
  EXPECT_EQ(drive_.ReadHostFile("longfolder_a/kick.sam"), SampleData(900, 7));
  EXPECT_TRUE(fs::is_empty(drive_.HostPath("longfolder_b")));
}

}  // namespace
