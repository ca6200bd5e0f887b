// Choosing the file a loaded sample goes into, naming new sample files, and deleting extract
// files, in the SAMPLES folder of a temporary drive.
#include <gtest/gtest.h>


#include "song/sample_files.h"
#include "tests/song/song_test_support.h"
#include "ui/file_list.h"

namespace {

// Two characters, six random letters "A".."X" and ".$$$".
bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  // The size is tested first because substr(8) would throw on a name shorter than eight
  // characters. The twelve are 2 + 6 + 4, as in "$$ABCDEF.$$$".
  if (name.size() != 12 || name.compare(0, 2, prefix) != 0 || name.substr(8) != ".$$$") return false;
  for (std::size_t i = 2; i < 8; ++i) {
    if (name[i] < 'A' || name[i] > 'X') return false;
  }
  return true;
}

class SampleFilesTest : public SongTest {
 protected:
  void SetUp() override {
    // The base set-up must run first; the change of directory then lets bare names such as
    // "PIANO.SAM" refer to files in SAMPLES.
    SongTest::SetUp();
    ChangeDirectoryQuiet("T:\\SAMPLES");
  }
  void PutSample(const std::string& host_name, std::size_t bytes) {
    // The content is the same letter throughout, since these tests depend on a file's presence and
    // size, not its data.
    drive_.WriteHostFile("samples/" + host_name, std::string(bytes, 'x'));
  }
};

struct PrefixCase {
  std::string name;
  std::string target;
};

class DiskPrefixes : public SampleFilesTest, public testing::WithParamInterface<PrefixCase> {};

TEST_P(DiskPrefixes, AreRemovedBeforeNaming) {
  EXPECT_EQ(ChooseSampleTarget(1, GetParam().name, 100).path, GetParam().target);
}

// The prefix is ST with a colon or with a two-digit number, in either case of letters. STRINGS and
// STAB just begin with the same letters and stay whole; ST-0 has one digit, so it merely loses the
// dash.
INSTANTIATE_TEST_SUITE_P(Table, DiskPrefixes,
                         testing::Values(PrefixCase{"ST-01:PIANO", "PIANO.SAM"},
                                         PrefixCase{"ST:PIANO", "PIANO.SAM"},
                                         PrefixCase{"st01piano", "PIANO.SAM"},
                                         PrefixCase{"STRINGS", "STRINGS.SAM"},
                                         PrefixCase{"STAB", "STAB.SAM"},
                                         PrefixCase{"ST-0", "ST0.SAM"}));

TEST_F(SampleFilesTest, DiskPrefixStaysWhenDeletestIsOff) {
  g_settings.delete_st = false;
  // The dash and colon are dropped, leaving ST01PIANO, which is cut to the eight characters of a
  // DOS name: ST01PIAN.
  EXPECT_EQ(ChooseSampleTarget(1, "ST-01:PIANO", 100).path, "ST01PIAN.SAM");
}

struct NameCase {
  std::string name;
  std::string existing;  // host file in SAMPLES, or empty
  std::string result;    // the name, or the prefix of a temporary name
};

class NewNames : public SampleFilesTest, public testing::WithParamInterface<NameCase> {};

TEST_P(NewNames, NeverNameAnExistingFile) {
  if (!GetParam().existing.empty()) PutSample(GetParam().existing, 4);
  const std::string name = NewSampleFileName(GetParam().name);
  const std::string& result = GetParam().result;
  // Two characters can only mean a prefix here, because a full result also carries ".SAM".
  if (result.size() == 2) {
    EXPECT_TRUE(IsTemporaryName(name, result)) << name;
  } else {
    EXPECT_EQ(name, result);
  }
  EXPECT_FALSE(dos::FileExists(name)) << name;
}

// Unusable characters are dropped before cutting to eight, so "Bass Drum #1" gives BASSDRUM. If
// that file exists, a temporary name starting with BA is made; a single X is filled up to "X$".
// Dots and slashes go as well, which keeps "../../etc" inside the folder.
INSTANTIATE_TEST_SUITE_P(
    Table, NewNames,
    testing::Values(NameCase{"Bass Drum #1", "", "BASSDRUM.SAM"},
                    NameCase{"Bass Drum #1", "bassdrum.sam", "BA"},
                    NameCase{"", "", "$$"},
                    NameCase{"!!", "", "$$"},
                    NameCase{"X", "", "X.SAM"},
                    NameCase{"X", "x.sam", "X$"},
                    NameCase{"X!", "", "$$"},
                    NameCase{"piano", "", "PIANO.SAM"},
                    NameCase{"../../etc", "", "ETC.SAM"}));

TEST_F(SampleFilesTest, EmptyNameNeverTriesDollarSam) {
  PutSample("$$.sam", 4);  // would be found if it were tried
  EXPECT_NE(NewSampleFileName(""), "$$.SAM");
}

// The existing file has exactly the sample's 600 bytes, so it is taken as it is and locked. The
// name matches in spite of its case, and the entry's picture goes to slot 4.
TEST_F(SampleFilesTest, MapEntryOfTheRightSizeLocksAndSetsThePicture) {
  g_settings.sample_map.push_back({"PIANO", "PIANO.SAM", 3});
  PutSample("piano.sam", 600);
  const SampleTarget target = ChooseSampleTarget(4, "piano", 600);
  EXPECT_EQ(target.path, "PIANO.SAM");
  EXPECT_TRUE(target.locked);
  EXPECT_EQ(g_song.samples[4].picture, 3);
}

TEST_F(SampleFilesTest, MapEntryCasesThatDoNotLock) {
  g_settings.sample_map.push_back({"PIANO", "PIANO.SAM", 3});
  g_settings.sample_map.push_back({"DRUM", "", 5});
  // No such file: the data is written into the mapped file.
  SampleTarget target = ChooseSampleTarget(1, "Piano", 600);
  EXPECT_EQ(target.path, "PIANO.SAM");
  EXPECT_FALSE(target.locked);
  // Another size: a new name, never the user's file.
  PutSample("piano.sam", 10);
  // The mapped file has 10 bytes, not 600, and PIANO.SAM is thereby also taken as a new name,
  // which leaves a temporary one.
  target = ChooseSampleTarget(1, "Piano", 600);
  EXPECT_FALSE(target.locked);
  EXPECT_TRUE(IsTemporaryName(target.path, "PI")) << target.path;
  // An entry without a file name only gives the picture.
  target = ChooseSampleTarget(2, "drum", 600);
  EXPECT_EQ(target.path, "DRUM.SAM");
  EXPECT_EQ(g_song.samples[2].picture, 5);
}

TEST_F(SampleFilesTest, MapIsCaseSensitiveWhenSampleUpcaseIsOff) {
  g_settings.sample_upcase = false;
  g_settings.sample_map.push_back({"PIANO", "PIANO.SAM", 3});
  PutSample("piano.sam", 600);
  // This call must come first: the matching call below could set the picture, and the -1 check
  // would then prove nothing.
  EXPECT_FALSE(ChooseSampleTarget(1, "Piano", 600).locked);
  EXPECT_EQ(g_song.samples[1].picture, -1);
  EXPECT_TRUE(ChooseSampleTarget(1, "PIANO", 600).locked);
}

TEST_F(SampleFilesTest, DroppingTheSongKeepsSamFilesUnlessDeleteAll) {
  PutSample("$$abcdef.$$$", 4);
  PutSample("piano.sam", 4);
  PutSample("mine.sam", 4);
  g_song.extract_files[1] = "T:\\SAMPLES\\$$ABCDEF.$$$";
  g_song.extract_files[2] = "T:\\SAMPLES\\PIANO.SAM";
  // The "*" is not a path; this slot's file stands in file_name alone and must survive both calls.
  g_song.extract_files[3] = "*";
  g_song.samples[3].file_name = "T:\\SAMPLES\\MINE.SAM";
  g_song.extract_files[4] = "T:\\SAMPLES\\GONE.$$$";  // missing: passed over
  DeleteExtractFiles(false);
  EXPECT_FALSE(drive_.HostFileExists("samples/$$abcdef.$$$"));
  EXPECT_TRUE(drive_.HostFileExists("samples/piano.sam"));
  EXPECT_TRUE(drive_.HostFileExists("samples/mine.sam"));
  // Each slot is emptied, including those whose file was kept, so a second call has nothing left
  // to delete.
  for (int r = 1; r <= kSlots; ++r) EXPECT_TRUE(g_song.extract_files[r].empty());

  // Entered again because the first call cleared the list; with true, .SAM files go as well.
  g_song.extract_files[2] = "T:\\SAMPLES\\PIANO.SAM";
  DeleteExtractFiles(true);
  EXPECT_FALSE(drive_.HostFileExists("samples/piano.sam"));
  EXPECT_TRUE(drive_.HostFileExists("samples/mine.sam"));
}

}  // namespace
