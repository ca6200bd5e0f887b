// Two editors with one samples folder: a [SAMPLES] file that one of them wrote and the other
// took up is not deleted under the other, and a file being deleted is never taken up.
#include <gtest/gtest.h>

#include "platform/shared_locks.h"
#include "song/module_files.h"
#include "song/sample_files.h"
#include "tests/song/song_test_support.h"
#include "tests/support/other_editor.h"
#include "ui/paths.h"

namespace {

// The fixture builds a module with two samples and maps the first, Kick, to KICK.SAM in the shared
// folder. Each test gives an OtherEditor a list of actions and runs the next one with Step,
// between its own calls, so the order of the two editors is fixed. The samples of g_song count
// from 1, those of song_ from 0.
class SharedSamples : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    g_settings.sample_map = {{"KICK", "KICK.SAM", -1}};
    song_.samples = {{"Kick", SampleData(600, 3)}, {"Snare", SampleData(400, 5)}};
    module_ = PutModule("song.mod", song_);
  }
  TestModule song_;
  std::string module_;
};

TEST_F(SharedSamples, AFileTheOtherEditorUsesOutlivesTheEditorThatWroteIt) {
  OtherEditor writer({[&] { return LoadModule(module_).loaded && g_song.samples[1].file_name.empty(); },
                      [] { DeleteExtractFiles(true); return true; }});
  ASSERT_TRUE(writer.Step()) << "the other editor wrote KICK.SAM as its extract file";
  ASSERT_TRUE(drive_.HostFileExists("samples/kick.sam"));

  ASSERT_TRUE(LoadModule(module_).loaded);
  EXPECT_EQ(FilePart(g_song.samples[1].file_name.str()), "KICK.SAM") << "taken up as found";
  ASSERT_TRUE(writer.Step()) << "the other editor dropped its song";

  EXPECT_TRUE(drive_.HostFileExists("samples/kick.sam"));
  g_song.loaded = true;
  ASSERT_EQ(SaveModule("T:\\OUT.MOD"), "T:\\OUT.MOD");
  EXPECT_EQ(drive_.ReadHostFile("out.mod"), ModuleBytes(song_));
}

TEST_F(SharedSamples, AFileBeingDeletedIsNotTakenUp) {
  drive_.WriteHostFile("samples/kick.sam", song_.samples[0].data);
  const std::string host = drive_.HostPath("samples/kick.sam");
  // FileAlone is made with new and not deleted, so the hold outlasts the step; a local object
  // would end with the lambda, before this editor loads.
  OtherEditor deleting({[&] { return (new sharedlock::FileAlone(host))->held(); }});
  ASSERT_TRUE(deleting.Step()) << "the other editor holds KICK.SAM to delete it";

  ASSERT_TRUE(LoadModule(module_).loaded);
  // KICK.SAM holds the very bytes of the sample, so it is the other editor's hold that keeps it
  // from being taken up.
  EXPECT_TRUE(g_song.samples[1].file_name.empty());
  EXPECT_NE(FilePart(g_song.extract_files[1].str()), "KICK.SAM");
  EXPECT_EQ(drive_.ReadHostFile("samples/kick.sam"), song_.samples[0].data);
}

}  // namespace
