// Recovery copies: written as Save would write the song, refreshed two minutes into unsaved
// editing and not sooner, gone once the song is saved; only copies of runs that are no longer
// running are offered, with the song's title and the copy's time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/process.h"
#include "song/module_files.h"
#include "song/recovery.h"
#include "tests/song/song_test_support.h"

namespace {

class Recovery : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    setenv("TRAXEL_HOME", drive_.HostPath("home").c_str(), 1);
    TestModule m;
    m.name = "my song";
    m.samples = {{"piano", SampleData(600, 1), 50, 10, 20, 0}};
    ASSERT_TRUE(LoadModule(PutModule("song.mod", m)));
    expected_ = ModuleBytes(m);
    g_song.loaded = true;  // as the main screen leaves it
    g_song.saved = false;
  }
  void TearDown() override {
    recovery::RemoveCopy();
    unsetenv("TRAXEL_HOME");
    SongTest::TearDown();
  }
  std::string OwnCopy() const {
    return drive_.HostPath("home/recovery/" + std::to_string(process::CurrentProcessId()) + ".mod");
  }
  std::string CopyBytes() const {
    return drive_.ReadHostFile("home/recovery/" + std::filesystem::path(OwnCopy()).filename().string());
  }
  std::string expected_;
};

TEST_F(Recovery, CopyIsTheSavedModuleAndFollowsTheTwoMinutes) {
  constexpr uint64_t kStart = 1000000;
  recovery::RefreshIfDue(kStart);  // the song became unsaved: the clock starts
  recovery::RefreshIfDue(kStart + recovery::kRefreshMilliseconds - 1);
  EXPECT_FALSE(std::filesystem::exists(OwnCopy()));
  recovery::RefreshIfDue(kStart + recovery::kRefreshMilliseconds);
  ASSERT_TRUE(std::filesystem::exists(OwnCopy()));
  EXPECT_EQ(CopyBytes(), expected_);
  EXPECT_FALSE(g_song.saved) << "a copy is no save";

  // The next refresh is two minutes after the copy; a saved song's copy goes.
  g_song.name = "edited";
  recovery::RefreshIfDue(kStart + 2 * recovery::kRefreshMilliseconds - 1);
  EXPECT_EQ(CopyBytes(), expected_);
  recovery::RefreshIfDue(kStart + 2 * recovery::kRefreshMilliseconds);
  EXPECT_NE(CopyBytes(), expected_);
  g_song.saved = true;
  recovery::RefreshIfDue(kStart + 2 * recovery::kRefreshMilliseconds + 1);
  EXPECT_FALSE(std::filesystem::exists(OwnCopy()));
}

TEST_F(Recovery, OnlyCopiesOfEndedRunsAreOffered) {
  ASSERT_TRUE(recovery::WriteCopy());
  const std::string folder = recovery::Folder();
  const std::string ended = folder + "/99999999.mod";  // no such process
  std::filesystem::copy_file(OwnCopy(), ended);
  std::filesystem::copy_file(OwnCopy(), folder + "/1.mod");  // init: a process that runs
  std::filesystem::copy_file(OwnCopy(), folder + "/notes.mod");
  std::filesystem::copy_file(OwnCopy(), folder + "/12.mod.part");
  std::filesystem::remove(OwnCopy());

  const std::vector<recovery::Copy> copies = recovery::LeftCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].host_path, ended);
  EXPECT_EQ(copies[0].song_name, "my song");
  ASSERT_EQ(copies[0].written.size(), 16u);  // "2027-01-02 18:40"
  EXPECT_EQ(recovery::OfferText(copies[0]),
            "Recover unsaved song my song from " + copies[0].written + " (Y/N) ?");
  recovery::Discard(copies[0]);
  EXPECT_TRUE(recovery::LeftCopies().empty());
}

}  // namespace
