// The DOS file layer: short names and wildcards as tables, then lookup, search order,
// attributes, read/write round trips, drives and directories on temporary drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/dos_fs.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// The two lists run in parallel: expected[i] is the short name of host[i]. The names of one case
// count as one folder, because an alias depends on its neighbours.
struct ShortNameCase {
  std::vector<std::string> host;
  std::vector<std::string> expected;
};

// A name that fits 8.3 keeps its plain form in upper case. Other names lose their spaces, have
// forbidden characters replaced by "_", and get up to six letters, "~" and a number: "My Song.mod"
// becomes MYSONG~1.MOD. Numbers are handed out in sorted order of the host names, not in list
// order, so README.TXT stays plain, ReadMe.txt gets ~1 and readme.txt gets ~2.
TEST(ShortNames, FollowTheAliasRules) {
  const ShortNameCase cases[] = {
      {{"song.mod", "README.TXT", "A"}, {"SONG.MOD", "README.TXT", "A"}},
      {{"My Song.mod"}, {"MYSONG~1.MOD"}},
      // several dots: the last one starts the extension
      {{"my.song.v2.mod", "archive.tar.gz"}, {"MYSONG~1.MOD", "ARCHIV~1.GZ"}},
      // case collisions: the first in sorted order keeps the plain form
      {{"readme.txt", "README.TXT", "ReadMe.txt"}, {"README~2.TXT", "README.TXT", "README~1.TXT"}},
      // characters DOS does not allow, a UTF-8 letter counting as one
      {{"a+b=c.mod", "caf\xc3\xa9.mod", "x[1].s;m"}, {"A_B_C~1.MOD", "CAF_~1.MOD", "X_1_~1.S_M"}},
      // long extensions are cut, hidden files lose their leading dot, device names are aliased
      {{"track.module", ".hidden", "con.txt", "..."}, {"TRACK~1.MOD", "HIDDEN~1", "CON~1.TXT", "_~1"}},
      // an alias never takes a name a plain entry already shows
      {{"Long Name.mod", "LONGNA~1.MOD"}, {"LONGNA~2.MOD", "LONGNA~1.MOD"}},
      {{".", ".."}, {".", ".."}},
  };
  for (const ShortNameCase& c : cases) {
    EXPECT_EQ(dos::ShortNames(c.host), c.expected) << c.host[0];
  }
}

TEST(ShortNames, TenOrMoreCollisionsShortenTheBase) {
  std::vector<std::string> host;
  // The numbers 100 to 111 have equal length, so the sorted order is the order of the loop and
  // shorts[i] carries the number i + 1.
  for (int i = 0; i < 12; ++i) host.push_back("long file " + std::to_string(100 + i) + ".mod");
  const std::vector<std::string> shorts = dos::ShortNames(host);
  EXPECT_EQ(shorts[0], "LONGFI~1.MOD");
  EXPECT_EQ(shorts[8], "LONGFI~9.MOD");
  // "~10" takes three of the eight places, so the base shrinks from six letters to five.
  EXPECT_EQ(shorts[9], "LONGF~10.MOD");
  EXPECT_EQ(shorts[11], "LONGF~12.MOD");
}

TEST(ShortNames, AreStableWhateverTheListingOrder) {
  const std::vector<std::string> a = {"b song.mod", "a song.mod", "c song.mod"};
  const std::vector<std::string> b = {"c song.mod", "a song.mod", "b song.mod"};
  const std::vector<std::string> sa = dos::ShortNames(a);
  const std::vector<std::string> sb = dos::ShortNames(b);
  EXPECT_EQ(sa[1], "ASONG~1.MOD");
  // Compares by host name, not by place: a[0] and b[2] are both "b song.mod", and the last line
  // pairs the two places of "c song.mod".
  EXPECT_EQ(sa[0], sb[2]);
  EXPECT_EQ(sa[1], sb[1]);
  EXPECT_EQ(sa[2], sb[0]);
}

TEST(ShortNames, ValidityOfHostNames) {
  // Case does not matter, but each part must fit its length, a dot needs text on both sides, and a
  // device name is refused even with an extension. COM10 passes because the device names end at a
  // single digit.
  const std::pair<const char*, bool> cases[] = {
      {"SONG.MOD", true},     {"song.mod", true},      {"12345678.123", true},
      {"A", true},            {"~$#!.{}", true},       {"123456789", false},
      {"A.1234", false},      {"A.", false},           {".A", false},
      {"A.B.C", false},       {"MY SONG", false},      {"A+B", false},
      {"NUL", false},         {"lpt1.txt", false},     {"COM10", true},
      {"", false},            {".", false},            {"caf\xc3\xa9", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(dos::IsValidShortName(name), valid) << name;
}

TEST(Wildcards, MatchOnTheEightThreeForm) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Both sides are compared as eight plus three places padded with blanks. "*" fills the rest of
  // its part with "?", and "?" also matches a blank, so "*.M?" takes A.M. In "*.M?D" the "?" uses
  // up the D of A.MD and the pattern's own D then meets a blank. A bare "*" has a blank extension
  // and so misses SONG.MOD.
  const Case cases[] = {
      {"*.MOD", "SONG.MOD", true},    {"*.MOD", "SONG.SAM", false},  {"*.mod", "SONG.MOD", true},
      {"*.*", "SONG", true},          {"*.*", "SONG.MOD", true},     {"*", "SONG", true},
      {"*", "SONG.MOD", false},       {"S*.MOD", "SONG.MOD", true},  {"S*.MOD", "ASONG.MOD", false},
      {"SO?G.MOD", "SONG.MOD", true}, {"SONG?.MOD", "SONG.MOD", true}, {"SO?.MOD", "SONG.MOD", false},
      {"*.M?D", "A.MD", false},       {"*.M?", "A.M", true},         {"SONG.MOD", "SONG.MOD", true},
      {"SONG.MOD", "SONG.MO", false}, {"*.*", ".", true},            {"*.*", "..", true},
      {"*.MOD", "..", false},         {"???????.*", "LONGNAME.X", false},
      {"LONGNAMEXYZ.MOD", "LONGNAME.MOD", true},  // DOS cuts each part to its length
      {"*S.MOD", "XYZ.MOD", true},    // text after "*" is ignored, as DOS does
  };
  for (const Case& c : cases)
    EXPECT_EQ(dos::MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(DriveMap, ParsesLetterEqualsDirectory) {
  std::string error;
  // The empty item between the two semicolons is passed over without an error, letters come out in
  // upper case, and "E=" is kept with an empty directory.
  auto mappings = dos::ParseDriveMap("D=/mnt/music;c=/home/me;;E=", error);
  ASSERT_EQ(mappings.size(), 3u);
  EXPECT_EQ(mappings[0].letter, 'D');
  EXPECT_EQ(mappings[0].host_directory, "/mnt/music");
  EXPECT_EQ(mappings[1].letter, 'C');
  EXPECT_EQ(mappings[2].host_directory, "");
  EXPECT_TRUE(error.empty());

  // An item without "=" and one whose drive is not a letter are dropped, yet the good item after
  // them still counts. The error text has to name the text it refused.
  mappings = dos::ParseDriveMap("/mnt/music;1=/x;F=/tmp", error);
  ASSERT_EQ(mappings.size(), 1u);
  EXPECT_EQ(mappings[0].letter, 'F');
  EXPECT_NE(error.find("/mnt/music"), std::string::npos);
}

TEST(PackedDate, HoldsDateAndTime) {
  // The date fills the high word, with years counted from 1980: 0 << 9 | 1 << 5 | 1 is 0x21.
  // Seconds are stored in steps of two, so 30 becomes 15 in the next check.
  EXPECT_EQ(dos::PackDosDateTime(1980, 1, 1, 0, 0, 0), 0x00210000u);
  // 2024-03-15 13:45:30: date (44 << 9 | 3 << 5 | 15), time (13 << 11 | 45 << 5 | 15)
  EXPECT_EQ(dos::PackDosDateTime(2024, 3, 15, 13, 45, 30), (0x586Fu << 16) | 0x6DAFu);
  // A year before 1980 cannot be stored, so the stamp becomes the earliest one, midnight of 1
  // January 1980.
  EXPECT_EQ(dos::PackDosDateTime(1970, 6, 1, 12, 0, 0), 0x00210000u);
}

// Gathers the names in the order the search gives them and stops at the first result other than
// kOk. An empty list may thus mean no match or a bad path; tests that care which call FindFirst
// themselves.
std::vector<std::string> Search(const std::string& pattern, uint8_t mask) {
  std::vector<std::string> names;
  dos::SearchRecord record;
  for (int r = dos::FindFirst(pattern, mask, record); r == dos::kOk; r = dos::FindNext(record))
    names.push_back(record.name);
  return names;
}

// Tests run as root in CI, so read-only means no write bit at all.
void MakeReadOnly(const std::string& host_path) {
  fs::permissions(host_path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Gives each test an empty T: drive backed by a temporary host folder. It becomes the current
// drive, so names without a letter resolve there.
class DosDrive : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(drive_.Ready()); }
  TempDrive drive_;
};

TEST_F(DosDrive, LongHostNameListsAndOpensByAliasAndByHostName) {
  ASSERT_TRUE(drive_.WriteHostFile("My Song.mod", "abc"));
  EXPECT_EQ(Search("*.MOD", 49), std::vector<std::string>{"MYSONG~1.MOD"});
  // The same file opens by its alias and by its host name, with or without the drive and in any
  // case.
  for (const char* name : {"T:\\MYSONG~1.MOD", "mysong~1.mod", "T:\\My Song.mod", "MY SONG.MOD"}) {
    dos::FileHandle handle = dos::kNoFile;
    ASSERT_EQ(dos::OpenFile(name, handle), dos::kOk) << name;
    // One byte more than the file holds, and zeroed: the read stops at the end of the file with
    // kOk and a count of 3, and the last byte is left to end the string.
    char bytes[4] = {};
    uint32_t done = 0;
    EXPECT_EQ(dos::ReadFile(handle, bytes, 4, done), dos::kOk);
    EXPECT_EQ(done, 3u);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(dos::CloseFile(handle), dos::kOk);
  }
}

// Sets a folder's modification time an hour back, as a folder nobody touched lately has.
void AgeFolder(const std::string& host_dir) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  // The first entry is the access time and the second the modification time; both get the moment
  // an hour ago.
  ASSERT_EQ(utimensat(AT_FDCWD, host_dir.c_str(), times, 0), 0);
}

// Listings are kept between lookups, so they must follow the folder: the editor's own changes at
// once, changes from outside as soon as they move the folder's time, and aliases stay as they
// were computed from the whole folder.
TEST_F(DosDrive, KeptListingsFollowTheFolder) {
  ASSERT_TRUE(drive_.WriteHostFile("Long Name.mod", "a"));
  ASSERT_TRUE(drive_.WriteHostFile("LONGNA~1.MOD", "b"));
  // With the folder's time an hour back, a later change from outside gives it a visibly different
  // time.
  AgeFolder(drive_.Host());
  // The plain file already owns LONGNA~1.MOD, so the long name has to take ~2.
  EXPECT_EQ(Search("*.*", 49), (std::vector<std::string>{"LONGNA~1.MOD", "LONGNA~2.MOD"}));
  dos::FileHandle handle = dos::kNoFile;
  ASSERT_EQ(dos::CreateNewFile("NEW.MOD", handle), dos::kOk);  // the editor's own change
  dos::CloseFile(handle);
  EXPECT_EQ(Search("*.*", 49),
            (std::vector<std::string>{"LONGNA~1.MOD", "LONGNA~2.MOD", "NEW.MOD"}));
  ASSERT_EQ(dos::DeleteFile("LONGNA~1.MOD"), dos::kOk);  // the alias of the long name moves
  EXPECT_EQ(Search("*.*", 49), (std::vector<std::string>{"LONGNA~1.MOD", "NEW.MOD"}));
  // This now finds "Long Name.mod": with the plain file gone its alias moved from ~2 to ~1, which
  // a listing that merely dropped the deleted entry would miss.
  EXPECT_TRUE(dos::FileExists("LONGNA~1.MOD"));
  AgeFolder(drive_.Host());
  // The search after ageing fills the kept listing, so the next two lookups have to notice that it
  // is out of date.
  EXPECT_EQ(Search("*.*", 49).size(), 2u);  // now kept
  ASSERT_TRUE(drive_.WriteHostFile("outside.mod", "c"));  // from outside: the time moves
  EXPECT_TRUE(dos::FileExists("OUTSIDE.MOD"));
  fs::remove(drive_.HostPath("outside.mod"));
  EXPECT_FALSE(dos::FileExists("OUTSIDE.MOD"));
}

// The 8.3 forms a fresh look at the host folder gives, in name order.
std::vector<std::string> FreshForms(const std::string& host_dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(host_dir)) names.push_back(entry.path().filename());
  // Works the aliases out from the host folder's names with no kept listing involved, which makes
  // it the yardstick for KeptForms.
  std::vector<std::string> forms = dos::ShortNames(names);
  std::sort(forms.begin(), forms.end());
  return forms;
}

// Reads the forms through the search, and so through the kept listing. Both lists are sorted, so
// they differ when a name differs and not through mere order.
std::vector<std::string> KeptForms() {
  std::vector<std::string> forms = Search("*.*", 0x37);
  std::sort(forms.begin(), forms.end());
  return forms;
}

// A starting folder and one change made through the DOS layer. The change uses names without a
// drive, so it acts on whichever drive is current when it runs.
struct OwnChangeCase {
  const char* what;
  std::vector<const char*> host_files;
  std::function<void()> change;
};

// The editor's own changes are put into the kept listing by hand; whatever they do to the other
// entries' aliases, the listing must then read as a fresh look at the folder would.
TEST_F(DosDrive, OwnChangesLeaveTheAliasesAFreshListingGives) {
  // An ASSERT in this lambda ends the lambda and not the test, which is why the failed name is
  // printed with it. The lambda is a local captured by reference, so it has to live as long as the
  // table of cases.
  const auto create = [](const char* name) {
    dos::FileHandle handle = dos::kNoFile;
    ASSERT_EQ(dos::CreateNewFile(name, handle), dos::kOk) << name;
    dos::CloseFile(handle);
  };
  // Saves the way a song is saved over another: a replacement is opened and then put in place,
  // here with no bytes written.
  const auto save_over = [](const char* name) {
    dos::FileHandle handle = dos::kNoFile;
    ASSERT_EQ(dos::CreateReplacement(name, handle), dos::kOk) << name;
    ASSERT_EQ(dos::FinishReplacement(handle, true), dos::kOk) << name;
  };
  // Most changes shift a neighbour's alias or could do so. Deleting FOOBAR~1.SAM, for one, frees
  // that name for "foo bar.sam", which showed as FOOBAR~2.SAM until then. The others check that a
  // change beside long names leaves them alone.
  const std::vector<OwnChangeCase> cases = {
      {"delete a plain name a twin in other case shares", {"a.sam", "A.SAM"},
       [] { ASSERT_EQ(dos::DeleteFile("A.SAM"), dos::kOk); }},
      {"delete a plain name with ~ that held an alias back", {"foobar~1.sam", "foo bar.sam"},
       [] { ASSERT_EQ(dos::DeleteFile("FOOBAR~1.SAM"), dos::kOk); }},
      {"delete a long name by its alias", {"long name one.mod", "long name two.mod", "x.mod"},
       [] { ASSERT_EQ(dos::DeleteFile("LONGNA~1.MOD"), dos::kOk); }},
      {"delete a plain name among long ones", {"long name one.mod", "long name two.mod", "x.mod"},
       [] { ASSERT_EQ(dos::DeleteFile("X.MOD"), dos::kOk); }},
      {"create a plain name after the aliases", {"long name one.mod", "long name two.mod"},
       [&] { create("LONGNA~3.MOD"); }},
      {"create a plain name", {"long name one.mod"}, [&] { create("NEW.MOD"); }},
      {"rename a long name to a plain one", {"long name one.mod", "long name two.mod"},
       [] { ASSERT_EQ(dos::RenameFile("LONGNA~1.MOD", "ONE.MOD"), dos::kOk); }},
      {"rename over an existing file", {"one.mod", "two.mod", "long name.mod"},
       [] { ASSERT_EQ(dos::RenameFile("ONE.MOD", "TWO.MOD"), dos::kOk); }},
      {"save over a file beside long names", {"song.mod", "traxel save.mod"},
       [&] { save_over("SONG.MOD"); }},
      {"save a new file beside long names", {"traxel save.mod"}, [&] { save_over("NEWSONG.MOD"); }},
  };
  for (const OwnChangeCase& test : cases) {
    SCOPED_TRACE(test.what);
    // A new drive for each case, so no listing carries over. It becomes the current drive, where
    // the names in the change are looked up.
    TempDrive drive('U');
    ASSERT_TRUE(drive.Ready());
    for (const char* name : test.host_files) ASSERT_TRUE(drive.WriteHostFile(name, "x"));
    AgeFolder(drive.Host());
    // This search also puts the folder into the kept listing. Without it the change would find
    // nothing to amend and the case would prove little.
    ASSERT_EQ(KeptForms(), FreshForms(drive.Host()));
    {
      // While the operation is open the folder is not checked again, so the comparison in this
      // block sees the listing as amended by the change itself. The one after the block repeats it
      // when a new look at the folder is allowed.
      dos::Operation operation;
      test.change();
      EXPECT_EQ(KeptForms(), FreshForms(drive.Host()));
    }
    EXPECT_EQ(KeptForms(), FreshForms(drive.Host()));
  }
}

std::string Capitals(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A folder of hundreds of names, some alike but for case or for their ends, kept in step through
// many own changes: each name is found by its capitals as the first of its twins in name order,
// a name gone is gone, and every host name gives a DOS path that leads back to it.
TEST_F(DosDrive, ABigFolderFindsEveryNameInAnyCaseThroughManyOwnChanges) {
  const auto sample = [](const char* form, int i) {
    char name[32];
    std::snprintf(name, sizeof name, form, i);
    return std::string(name);
  };
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(drive_.WriteHostFile(sample("s%03d.sam", i), ""));
    if (i % 7 == 0) {
      ASSERT_TRUE(drive_.WriteHostFile(sample("S%03d.SAM", i), ""));
    }
    if (i % 11 == 0) {
      ASSERT_TRUE(drive_.WriteHostFile(sample("s%03d.SAM", i), ""));
    }
  }
  for (const char* name : {"old sample 1", "old sample 1.sam", "Old Sample 1.SAM",
                           "old sample 10.sam", "old sample 1.samx", "o"})
    ASSERT_TRUE(drive_.WriteHostFile(name, ""));
  AgeFolder(drive_.Host());
  std::vector<std::string> gone;
  const auto check = [&] {
    std::map<std::string, std::string> first;  // by capitals
    for (const auto& entry : fs::directory_iterator(drive_.Host())) {
      const std::string name = entry.path().filename();
      auto [at, added] = first.emplace(Capitals(name), name);
      if (!added && name < at->second) at->second = name;
    }
    for (const auto& [capitals, name] : first) {
      std::string host;
      ASSERT_TRUE(dos::HostPath(capitals, host)) << capitals;
      EXPECT_EQ(host, drive_.HostPath(name)) << capitals;
    }
    for (const std::string& name : gone) EXPECT_FALSE(dos::FileExists(name)) << name;
  };
  const auto create = [](const std::string& name) {
    dos::FileHandle handle = dos::kNoFile;
    ASSERT_EQ(dos::CreateNewFile(name, handle), dos::kOk) << name;
    dos::CloseFile(handle);
  };
  {
    dos::Operation operation;
    check();
    for (int i = 0; i < 250; ++i) create(sample("T%03d.SAM", i));
    for (int i = 0; i < 300; i += 3) {
      ASSERT_EQ(dos::DeleteFile(sample("S%03d.SAM", i)), dos::kOk);  // the first of its twins
      if (i % 7 != 0 && i % 11 != 0) gone.push_back(sample("S%03d.SAM", i));
    }
    for (int i = 0; i < 250; i += 2) {
      ASSERT_EQ(dos::DeleteFile(sample("T%03d.SAM", i)), dos::kOk);
      gone.push_back(sample("T%03d.SAM", i));
    }
    ASSERT_EQ(dos::DeleteFile("OLD SAMPLE 1.SAM"), dos::kOk);
    check();
  }
  check();
  for (const auto& entry : fs::directory_iterator(drive_.Host())) {
    std::string dos_path, host;
    ASSERT_TRUE(dos::DosPathOfHost(entry.path(), dos_path)) << entry.path();
    ASSERT_TRUE(dos::HostPath(dos_path, host)) << dos_path;
    EXPECT_EQ(host, entry.path().string()) << dos_path;
  }
}

// Within one operation each folder is checked once: a change from outside meanwhile is seen by
// the next operation, not half-way through this one.
TEST_F(DosDrive, AnOperationSeesTheFolderAsItFirstLookedAtIt) {
  ASSERT_TRUE(drive_.WriteHostFile("kept.mod", "a"));
  AgeFolder(drive_.Host());
  {
    dos::Operation operation;
    // This first lookup fixes what the rest of the operation sees of the folder.
    EXPECT_TRUE(dos::FileExists("KEPT.MOD"));
    ASSERT_TRUE(drive_.WriteHostFile("outside.mod", "b"));
    EXPECT_FALSE(dos::FileExists("OUTSIDE.MOD"));
    dos::FileHandle handle = dos::kNoFile;
    // The kept listing does not know the name, so the refusal has to come from the attempt to
    // create the file on the host. The handle stays unopened and the other file's contents
    // survive.
    EXPECT_EQ(dos::CreateNewFile("OUTSIDE.MOD", handle), dos::kAccessDenied);  // never clobbered
    EXPECT_EQ(drive_.ReadHostFile("outside.mod"), "b");
  }
  // The operation ended with the block, so this lookup checks the folder again.
  EXPECT_TRUE(dos::FileExists("OUTSIDE.MOD"));
}

// A file another program adds while the editor makes one of its own is listed afterwards: the
// folder's new time is the editor's own only when its old one still held just before.
TEST_F(DosDrive, AFileAddedFromOutsideBeforeAnOwnChangeIsListedAfterIt) {
  ASSERT_TRUE(drive_.WriteHostFile("kept.mod", "a"));
  AgeFolder(drive_.Host());
  {
    dos::Operation operation;
    EXPECT_TRUE(dos::FileExists("KEPT.MOD"));
    ASSERT_TRUE(drive_.WriteHostFile("outside.mod", "b"));
    dos::FileHandle handle = dos::kNoFile;
    ASSERT_EQ(dos::CreateNewFile("OWN.MOD", handle), dos::kOk);
    dos::CloseFile(handle);
  }
  EXPECT_TRUE(dos::FileExists("OUTSIDE.MOD"));
  EXPECT_TRUE(dos::FileExists("OWN.MOD"));
  EXPECT_EQ(dos::DeleteFile("OWN.MOD"), dos::kOk);
}

// The same at any moment of an operation that makes several changes of its own, whether the
// folder had settled before (its listing trusted) or was changed just before, and in a folder
// of hundreds of names, which is kept in step another way.
TEST_F(DosDrive, AnotherProgramsChangeAmongOwnChangesIsSeenAfterThem) {
  const auto create = [](const char* name) {
    dos::FileHandle handle = dos::kNoFile;
    ASSERT_EQ(dos::CreateNewFile(name, handle), dos::kOk) << name;
    dos::CloseFile(handle);
  };
  struct Case {
    const char* what;
    int after_own_changes;  // how many of the three own changes come before the other program's
    bool adds;              // the other program adds outside.mod, or removes there.mod
  };
  const Case cases[] = {{"added between own changes", 1, true},
                        {"added after the last own change", 3, true},
                        {"removed between own changes", 2, false}};
  for (const int others : {0, 300})
    for (const bool settled : {true, false})
      for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.what) + (settled ? ", settled folder" : ", fresh folder") +
                     " of " + std::to_string(others + 1) + " names");
        TempDrive drive('U');
        ASSERT_TRUE(drive.Ready());
        ASSERT_TRUE(drive.WriteHostFile("there.mod", "a"));
        for (int other = 0; other < others; ++other)
          ASSERT_TRUE(drive.WriteHostFile("other " + std::to_string(other) + ".sam", ""));
        if (settled) AgeFolder(drive.Host());
        {
          dos::Operation operation;
          EXPECT_TRUE(dos::FileExists("THERE.MOD"));
          for (int own = 0; own < 3; ++own) {
            if (own == test.after_own_changes) {
              if (test.adds) {
                ASSERT_TRUE(drive.WriteHostFile("outside.mod", "b"));
              } else {
                ASSERT_TRUE(fs::remove(drive.HostPath("there.mod")));
              }
            }
            create(("OWN" + std::to_string(own) + ".MOD").c_str());
            if (own == 1) {
              ASSERT_EQ(dos::DeleteFile("OWN0.MOD"), dos::kOk);
            }
          }
          if (test.after_own_changes == 3) {
            ASSERT_TRUE(drive.WriteHostFile("outside.mod", "b"));
          }
        }
        EXPECT_EQ(dos::FileExists("OUTSIDE.MOD"), test.adds);
        EXPECT_EQ(dos::NameInUse("THERE.MOD"), test.adds);  // a kept name would still be in use
        EXPECT_EQ(KeptForms(), FreshForms(drive.Host()));
      }
}

// What a DOS path leads to, read whole; empty when it cannot be opened.
std::string ReadDos(const std::string& dos_path) {
  dos::FileHandle handle = dos::kNoFile;
  if (dos::OpenFile(dos_path, handle) != dos::kOk) return "";
  char bytes[16] = {};
  uint32_t done = 0;
  dos::ReadFile(handle, bytes, sizeof bytes, done);
  dos::CloseFile(handle);
  return std::string(bytes, done);
}

// Another program's change to any folder on the way shows at the next operation just as a look
// at the whole path shows it, from the drive's root and from the current folder alike.
TEST_F(DosDrive, AChangeToAnyFolderOnTheWayIsSeenAtTheNextOperation) {
  struct Case {
    const char* what;
    std::function<void(const TempDrive&)> change;
    const char* now;   // what A\B\C\SONG.MOD holds then; empty when it is gone
    const char* here;  // and SONG.MOD in the current folder, kept as the host folder it was
  };
  const auto link = [](const TempDrive& drive, const char* to, const char* at) {
    ASSERT_EQ(symlink(to, drive.HostPath(at).c_str()), 0) << at;
  };
  const Case cases[] = {
      {"renames a folder and makes another of its name",
       [](const TempDrive& drive) {
         fs::rename(drive.HostPath("a"), drive.HostPath("a-old"));
         ASSERT_TRUE(drive.WriteHostFile("a/b/c/song.mod", "newer"));
       },
       "newer", "newer"},
      {"moves a folder away",
       [](const TempDrive& drive) { fs::rename(drive.HostPath("a"), drive.HostPath("gone")); }, "",
       ""},
      {"leads the link on the way elsewhere",
       [&](const TempDrive& drive) {
         ASSERT_TRUE(drive.WriteHostFile("t2/c/song.mod", "newer"));
         fs::remove(drive.HostPath("a/b"));
         link(drive, "../t2", "a/b");
       },
       "newer", "newer"},
      {"puts a link to another tree in a folder's place",
       [&](const TempDrive& drive) {
         ASSERT_TRUE(drive.WriteHostFile("t3/b/c/song.mod", "newer"));
         fs::rename(drive.HostPath("a"), drive.HostPath("a-old"));
         link(drive, "t3", "a");
       },
       "newer", "newer"},
      {"adds a folder whose name reads the same and comes first",
       [](const TempDrive& drive) { ASSERT_TRUE(drive.WriteHostFile("A/b/c/song.mod", "newer")); },
       "newer", "old"},
      {"takes every right from the folder a link leads to",
       [](const TempDrive& drive) { fs::permissions(drive.HostPath("t1"), fs::perms::none); }, "",
       geteuid() == 0 ? "old" : ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive drive('P');
    ASSERT_TRUE(drive.WriteHostFile("t1/c/song.mod", "old"));
    ASSERT_TRUE(drive.MakeHostDirectory("a"));
    link(drive, "../t1", "a/b");
    for (const char* folder : {"", "a", "t1", "t1/c"}) AgeFolder(drive.HostPath(folder));
    {
      dos::Operation operation;
      ASSERT_EQ(dos::ChangeDirectory("P:\\A\\B\\C"), dos::kOk);
      EXPECT_EQ(ReadDos("P:\\A\\B\\C\\SONG.MOD"), "old");
    }
    c.change(drive);
    {
      dos::Operation operation;
      // the size alone tells the files apart, and a look at it walks no folder above
      uint8_t attribute = 0;
      int32_t size = -1;
      const int found = dos::GetAttributes("SONG.MOD", attribute, size);
      EXPECT_EQ(found == dos::kOk ? size : -1, *c.here ? int32_t(strlen(c.here)) : -1);
    }
    {
      dos::Operation operation;
      EXPECT_EQ(ReadDos("P:\\A\\B\\C\\SONG.MOD"), c.now);
    }
    fs::permissions(drive.HostPath("t1"), fs::perms::owner_all);
  }
}

TEST_F(DosDrive, SearchOrderAndAttributes) {
  drive_.WriteHostFile("Zebra.mod", "z");  // in byte order before the lower-case names
  drive_.WriteHostFile("apple.mod", "p");
  drive_.WriteHostFile("Alpha.MOD", "a");
  drive_.WriteHostFile("readme.txt", "1");
  drive_.WriteHostFile("README.TXT", "22");
  drive_.WriteHostFile(".secret.mod", "s");
  drive_.WriteHostFile("locked.mod", "l");
  MakeReadOnly(drive_.HostPath("locked.mod"));
  drive_.MakeHostDirectory("sub");
  drive_.MakeHostDirectory("b dir");

  // Root: no "." and ".."; hidden files only when asked; directories only when asked.
  EXPECT_EQ(Search("*.MOD", 49),
            (std::vector<std::string>{"ALPHA.MOD", "APPLE.MOD", "LOCKED.MOD", "ZEBRA.MOD"}));
  // The fifth name is that of .secret.mod, which a leading dot makes hidden.
  EXPECT_EQ(Search("*.MOD", 49 | dos::kHidden).size(), 5u);
  // Entries are ordered by their short form, so "b dir" stands under BDIR~1. The mask adds
  // directories to the plain files rather than asking for them alone, and the read-only file shows
  // without being asked for.
  EXPECT_EQ(Search("*.*", dos::kDirectory), (std::vector<std::string>{"ALPHA.MOD", "APPLE.MOD",
                                                                       "BDIR~1",
                                                                       "LOCKED.MOD", "README.TXT",
                                                                       "README~1.TXT", "SUB",
                                                                       "ZEBRA.MOD"}));
  EXPECT_TRUE(Search("*.*", dos::kVolumeId).empty());

  dos::SearchRecord record;
  ASSERT_EQ(dos::FindFirst("LOCKED.MOD", 49, record), dos::kOk);
  // Files carry the archive bit and the missing write permission adds read-only; a directory,
  // checked below, has the directory bit alone.
  EXPECT_EQ(record.attribute, dos::kArchive | dos::kReadOnly);
  EXPECT_EQ(record.size, 1);
  ASSERT_EQ(dos::FindFirst("T:\\SUB", dos::kDirectory, record), dos::kOk);
  EXPECT_EQ(record.attribute, dos::kDirectory);
  // A missing folder and a folder without a match give different codes, and callers can rely on
  // the difference.
  EXPECT_EQ(dos::FindFirst("T:\\NOPE\\*.*", 49, record), dos::kPathNotFound);
  EXPECT_EQ(dos::FindFirst("*.XYZ", 49, record), dos::kNoMoreFiles);

  // Outside a root "." and ".." come first.
  drive_.WriteHostFile("sub/b.mod", "b");
  drive_.MakeHostDirectory("sub/a");
  EXPECT_EQ(Search("T:\\SUB\\*.*", dos::kDirectory),
            (std::vector<std::string>{".", "..", "A", "B.MOD"}));
  // Without the directory bit, "." and ".." drop out together with the folder A.
  EXPECT_EQ(Search("T:\\SUB\\*.*", dos::kArchive), std::vector<std::string>{"B.MOD"});
}

// A search for folders gives exactly the folders a full search gives, with the same records,
// whatever the entries are: links to folders are folders, links to files and nowhere are not.
TEST_F(DosDrive, AFolderSearchGivesTheFoldersOfAFullSearch) {
  drive_.WriteHostFile("sub/file.mod", "f");
  drive_.MakeHostDirectory("sub/folder");
  drive_.MakeHostDirectory("sub/.hidden");
  drive_.MakeHostDirectory("sub/a long folder");
  fs::create_symlink("folder", drive_.HostPath("sub/to folder"));
  fs::create_symlink("file.mod", drive_.HostPath("sub/tofile"));
  fs::create_symlink("nowhere", drive_.HostPath("sub/dangling"));
  const auto records = [](bool folders, const std::string& pattern, int mask) {
    std::vector<std::string> found;
    dos::SearchRecord record;
    int r = folders ? dos::FindFirstFolder(pattern, mask, record)
                    : dos::FindFirst(pattern, mask, record);
    for (; r == dos::kOk; r = dos::FindNext(record))
      found.push_back(record.name + " " + std::to_string(record.attribute) + " " +
                      std::to_string(record.time) + " " + std::to_string(record.size));
    return found;
  };
  for (const char* pattern : {"T:\\SUB\\*.*", "T:\\SUB\\T*", "T:\\*.*"})
    for (const int mask : {0x10, 0x12, 49}) {  // folders, hidden ones too, files and folders
      SCOPED_TRACE(std::string(pattern) + " mask " + std::to_string(mask));
      std::vector<std::string> folders;
      for (const std::string& entry : records(false, pattern, mask))
        if ((std::stoi(entry.substr(entry.find(' ') + 1)) & dos::kDirectory) != 0)
          folders.push_back(entry);
      EXPECT_EQ(records(true, pattern, mask), folders);
    }
  EXPECT_EQ(Search("T:\\SUB\\*.*", dos::kDirectory | dos::kHidden),
            (std::vector<std::string>{".", "..", "ALONGF~1", "FILE.MOD", "FOLDER", "HIDDEN~1",
                                      "TOFILE", "TOFOLD~1"}));  // a link to nowhere is not listed
}

TEST_F(DosDrive, TimeStampIsTheHostModificationTimeInLocalTime) {
  drive_.WriteHostFile("a.mod", "x");
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  // A time far in the past cannot be mistaken for the moment the file was made.
  fs::last_write_time(drive_.HostPath("a.mod"), when);
  // The time is read back from the file instead of taken from the value set above, since the file
  // system may store it more coarsely.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::file_clock::to_sys(fs::last_write_time(drive_.HostPath("a.mod"))));
  // localtime returns a pointer to shared storage, so the result is copied. Its years count from
  // 1900 and its months from 0, hence the two additions below.
  const std::tm local = *std::localtime(&seconds);
  dos::SearchRecord record;
  ASSERT_EQ(dos::FindFirst("A.MOD", 49, record), dos::kOk);
  EXPECT_EQ(record.time, dos::PackDosDateTime(local.tm_year + 1900, local.tm_mon + 1,
                                              local.tm_mday, local.tm_hour, local.tm_min,
                                              local.tm_sec));
}

TEST_F(DosDrive, HugeFilesReportTwoGigabytesLessOne) {
  drive_.WriteHostFile("huge.mod", "");
  // 3 << 30 is 3,221,225,472 bytes, more than the 2,147,483,647 a signed 32-bit size can hold. The
  // search and FileSize must both give that limit rather than a negative number.
  fs::resize_file(drive_.HostPath("huge.mod"), 3ull << 30);  // sparse: takes no room
  dos::SearchRecord record;
  ASSERT_EQ(dos::FindFirst("HUGE.MOD", 49, record), dos::kOk);
  EXPECT_EQ(record.size, INT32_MAX);
  dos::FileHandle handle = dos::kNoFile;
  ASSERT_EQ(dos::OpenFile("HUGE.MOD", handle), dos::kOk);
  int32_t size = 0;
  EXPECT_EQ(dos::FileSize(handle, size), dos::kOk);
  EXPECT_EQ(size, INT32_MAX);
  dos::CloseFile(handle);
}

TEST_F(DosDrive, ReadOnlyFilesReadButAreNeverWritten) {
  drive_.WriteHostFile("locked.mod", "keep");
  drive_.WriteHostFile("new.tmp", "new");
  MakeReadOnly(drive_.HostPath("locked.mod"));
  dos::FileHandle handle = dos::kNoFile;
  // A refused open leaves the handle at kNoFile, so the caller has nothing to close.
  EXPECT_EQ(dos::OpenFile("LOCKED.MOD", handle, dos::Access::kReadWrite), dos::kAccessDenied);
  EXPECT_EQ(handle, dos::kNoFile);
  EXPECT_EQ(dos::CreateFile("LOCKED.MOD", handle), dos::kAccessDenied);
  // On a POSIX host, replacing, deleting or renaming over a file depends on the rights of its
  // folder and not on the file's own. The DOS layer therefore has to look at the missing write bit
  // itself to refuse these three.
  EXPECT_EQ(dos::CreateReplacement("LOCKED.MOD", handle), dos::kAccessDenied);
  EXPECT_EQ(dos::DeleteFile("LOCKED.MOD"), dos::kAccessDenied);
  EXPECT_EQ(dos::RenameFile("NEW.TMP", "LOCKED.MOD"), dos::kAccessDenied);
  EXPECT_EQ(drive_.ReadHostFile("locked.mod"), "keep");
  // Opening without naming an access works on a read-only file, and the write further down fails
  // on that same handle.
  ASSERT_EQ(dos::OpenFile("LOCKED.MOD", handle), dos::kOk);
  char byte = 0;
  uint32_t done = 0;
  EXPECT_EQ(dos::ReadFile(handle, &byte, 1, done), dos::kOk);
  EXPECT_EQ(byte, 'k');
  EXPECT_NE(dos::WriteFile(handle, "x", 1, done), dos::kOk);
  dos::CloseFile(handle);
  std::string contents;
  EXPECT_EQ(dos::ReadWholeFile("LOCKED.MOD", contents), dos::kOk);
  EXPECT_EQ(contents, "keep");
}

// For each name, whether a search shows the file read-only and whether the kernel says so (no
// write access for this user, or no write bit at all), as "10" pairs.
std::string ReadOnlyAnswers(const TempDrive& drive, const std::vector<std::string>& names) {
  std::string answers;
  for (const std::string& name : names) {
    dos::SearchRecord record;
    const bool found = dos::FindFirst(drive.Dos(name), 49, record) == dos::kOk;
    struct stat info;
    const bool there = stat(drive.HostPath(name).c_str(), &info) == 0;
    answers += found && (record.attribute & dos::kReadOnly) ? '1' : '0';
    const bool denied = access(drive.HostPath(name).c_str(), W_OK) != 0;
    answers += there && (denied || (info.st_mode & 0222) == 0) ? '1' : '0';
  }
  return answers;
}

// The same as another user (uid and gid 1000), from a child process.
std::string ReadOnlyAnswersAsUser(const TempDrive& drive, const std::vector<std::string>& names) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    const gid_t group = 1000;
    std::string answers = "no user";
    if (setgroups(1, &group) == 0 && setresgid(1000, 1000, 1000) == 0 &&
        setresuid(1000, 1000, 1000) == 0)
      answers = ReadOnlyAnswers(drive, names);
    const ssize_t written = write(pipe_ends[1], answers.data(), answers.size());
    _exit(written == static_cast<ssize_t>(answers.size()) ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string answers;
  char buffer[256];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    answers.append(buffer, got);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return answers;
}

// Mounts made for a test, taken away at its end.
struct TestMounts {
  std::vector<std::string> points;
  bool Bind(const std::string& from, const std::string& to, bool read_only) {
    if (mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    points.push_back(to);
    return !read_only ||
           mount(nullptr, to.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  ~TestMounts() {
    for (auto point = points.rbegin(); point != points.rend(); ++point)
      umount2(point->c_str(), MNT_DETACH);
  }
};

bool SetImmutable(const std::string& host_path, bool immutable) {
  const int fd = open(host_path.c_str(), O_RDONLY);
  int flags = 0;
  const bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                     ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (fd >= 0) close(fd);
  return done;
}

// Gives a file an access list that lets user 1000 only read it, whatever its others bits give.
bool DenyUserByAccessList(const std::string& host_path) {
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  struct {
    uint32_t version = 2;
    // owner rw, user 1000 r, owning group rw, mask rw, others rw
    Entry entries[5] = {
        {0x01, 6, ~0u}, {0x02, 4, 1000}, {0x04, 6, ~0u}, {0x10, 6, ~0u}, {0x20, 6, ~0u}};
  } list;
  return setxattr(host_path.c_str(), "system.posix_acl_access", &list, sizeof list, 0) == 0;
}

// A search tells a read-only file by its mode where that is exact; whatever the owner, mode,
// access list, flag or mount, it must show what the kernel says, for root and for a user.
TEST_F(DosDrive, ReadOnlyIsWhatTheKernelSaysForEveryUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files other owners";
  struct Case {
    const char* name;
    fs::perms mode;
    uid_t owner;
    gid_t group;
  };
  using fs::perms;
  const perms rw = perms::owner_read | perms::owner_write;
  const perms r = perms::owner_read | perms::group_read | perms::others_read;
  const Case cases[] = {
      {"root.mod", rw | perms::group_read, 0, 0},
      {"nobits.mod", r, 0, 0},
      {"user.mod", rw, 1000, 1000},
      {"userro.mod", r | perms::group_write | perms::others_write, 1000, 1000},
      {"other.mod", rw | perms::group_read, 2000, 2000},
      {"group.mod", rw | perms::group_write, 2000, 1000},
      {"othergrp.mod", rw | perms::group_write, 2000, 2000},
      {"world.mod", rw | perms::others_write, 2000, 2000},
      {"nobody.mod", rw | perms::group_write | perms::others_write, 65534, 65534},
      {"acl.mod", rw | perms::group_write | perms::others_write, 2000, 2000},  // stays last
  };
  fs::permissions(drive_.Host(), perms::owner_all | perms::group_read | perms::group_exec |
                                     perms::others_read | perms::others_exec);
  std::vector<std::string> names;
  for (const Case& test : cases) {
    ASSERT_TRUE(drive_.WriteHostFile(test.name, "x"));
    fs::permissions(drive_.HostPath(test.name), test.mode);
    ASSERT_EQ(chown(drive_.HostPath(test.name).c_str(), test.owner, test.group), 0);
    names.push_back(test.name);
  }
  if (!DenyUserByAccessList(drive_.HostPath("acl.mod"))) names.pop_back();
  fs::create_symlink("nobits.mod", drive_.HostPath("link.mod"));
  names.push_back("link.mod");
  ASSERT_TRUE(drive_.WriteHostFile("flagged.mod", "x"));
  fs::permissions(drive_.HostPath("flagged.mod"), perms::all);
  if (SetImmutable(drive_.HostPath("flagged.mod"), true)) names.push_back("flagged.mod");
  // A folder mounted read-only, with one file in it mounted writable on its own.
  TestMounts mounts;
  ASSERT_TRUE(drive_.WriteHostFile("source/in.mod", "x"));
  ASSERT_TRUE(drive_.WriteHostFile("source/own.mod", "x"));
  ASSERT_TRUE(drive_.WriteHostFile("writable.mod", "x"));
  drive_.MakeHostDirectory("ro");
  fs::permissions(drive_.HostPath("source/own.mod"), perms::all);
  if (mounts.Bind(drive_.HostPath("source"), drive_.HostPath("ro"), true) &&
      mounts.Bind(drive_.HostPath("writable.mod"), drive_.HostPath("ro/own.mod"), false)) {
    names.push_back("ro/in.mod");
    names.push_back("ro/own.mod");
  }
  const std::string as_root = ReadOnlyAnswers(drive_, names);
  const std::string as_user = ReadOnlyAnswersAsUser(drive_, names);
  SetImmutable(drive_.HostPath("flagged.mod"), false);
  ASSERT_EQ(as_root.size(), 2 * names.size());
  ASSERT_EQ(as_user.size(), 2 * names.size()) << as_user;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(as_root[2 * i], as_root[2 * i + 1]) << "root";
    EXPECT_EQ(as_user[2 * i], as_user[2 * i + 1]) << "user";
  }
  EXPECT_EQ(as_root.substr(0, 4), "0011");  // the files of the cases show both answers
  EXPECT_EQ(as_user.substr(4, 4), "0011");
}

// Every name a create may meet, seen the same way by the existence check and by the create.
TEST_F(DosDrive, NewFilesNeverTakeTheNameOfAnythingThere) {
  drive_.WriteHostFile("my kick.sam", "user");
  drive_.WriteHostFile("hat[2].sam", "user");
  drive_.WriteHostFile("plain.sam", "user");
  drive_.MakeHostDirectory("folder.sam");
  // A link to a file that does not exist, outside the drive's folder. The process number keeps the
  // target's name apart from that of another run.
  fs::create_symlink(drive_.HostPath("../outside-" + std::to_string(getpid())),
                     drive_.HostPath("dangle.sam"));
  // Covers the host name and the alias of one file, a name with characters DOS does not allow,
  // both cases, a folder and the dangling link.
  const char* const names[] = {"MY KICK.SAM", "MYKICK~1.SAM", "HAT[2].SAM", "PLAIN.SAM",
                               "plain.sam", "FOLDER.SAM", "DANGLE.SAM"};
  for (const char* name : names) {
    EXPECT_TRUE(dos::NameInUse(name)) << name;
    dos::FileHandle handle = dos::kNoFile;
    EXPECT_EQ(dos::CreateNewFile(name, handle), dos::kAccessDenied) << name;
    EXPECT_EQ(handle, dos::kNoFile);
  }
  dos::FileHandle handle = dos::kNoFile;
  // CreateFile may truncate an existing file, but it must not follow the link and make the file it
  // points to, as the next line checks.
  EXPECT_EQ(dos::CreateFile("DANGLE.SAM", handle), dos::kAccessDenied);  // not through a link
  EXPECT_FALSE(fs::exists(drive_.HostPath("../outside-" + std::to_string(getpid()))));
  EXPECT_EQ(drive_.ReadHostFile("my kick.sam"), "user");
  EXPECT_EQ(drive_.ReadHostFile("hat[2].sam"), "user");
  EXPECT_EQ(drive_.ReadHostFile("plain.sam"), "user");
  uint8_t attribute = 0;
  int32_t size = 0;
  ASSERT_EQ(dos::GetAttributes("HAT[2].SAM", attribute, size), dos::kOk);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(dos::GetAttributes("GONE.SAM", attribute, size), dos::kFileNotFound);
  EXPECT_FALSE(dos::NameInUse("GONE.SAM"));
  // The same name goes from not in use to created, which shows that the refusals above came from
  // the entries there. The host file gets a lower-case name.
  ASSERT_EQ(dos::CreateNewFile("GONE.SAM", handle), dos::kOk);
  dos::CloseFile(handle);
  EXPECT_TRUE(drive_.HostFileExists("gone.sam"));
}

TEST_F(DosDrive, AReplacementTakesThePlaceOfTheFileALinkLeadsTo) {
  drive_.WriteHostFile("real/song.mod", "old");
  fs::create_symlink(drive_.HostPath("real/song.mod"), drive_.HostPath("link.mod"));
  dos::FileHandle handle = dos::kNoFile;
  ASSERT_EQ(dos::CreateReplacement("LINK.MOD", handle), dos::kOk);
  auto entries_in_real = [&] {
    return std::distance(fs::directory_iterator(drive_.HostPath("real")), fs::directory_iterator());
  };
  EXPECT_EQ(entries_in_real(), 2) << "the temporary file is made beside the real file";
  uint32_t done = 0;
  dos::WriteFile(handle, "new", 3, done);
  dos::FileIdentity written, named;
  EXPECT_EQ(dos::FinishReplacement(handle, true, &written), dos::kOk);
  EXPECT_TRUE(fs::is_symlink(drive_.HostPath("link.mod")));
  EXPECT_EQ(drive_.ReadHostFile("real/song.mod"), "new");
  // The file written is known as the name given, as a look-up of that name finds it.
  ASSERT_TRUE(dos::IdentifyFile("LINK.MOD", named));
  EXPECT_EQ(written.host_path, named.host_path);
  EXPECT_TRUE(written.SameFile(named) && written.Unchanged(named));
  ASSERT_EQ(dos::CreateReplacement("LINK.MOD", handle), dos::kOk);
  dos::WriteFile(handle, "bad", 3, done);
  EXPECT_EQ(dos::FinishReplacement(handle, false, &written), dos::kOk);
  EXPECT_TRUE(written.empty()) << "nothing was put in place";
  EXPECT_EQ(drive_.ReadHostFile("real/song.mod"), "new");
  EXPECT_EQ(entries_in_real(), 1) << "a dropped replacement leaves nothing behind";
}

TEST_F(DosDrive, PartsAreWrittenOneAfterAnotherEmptyOnesTooAsNothing) {
  dos::FileHandle handle = dos::kNoFile;
  ASSERT_EQ(dos::CreateNewFile("PARTS.SAM", handle), dos::kOk);
  const std::vector<uint8_t> head = {'a', 'b'}, tail(70000, 'z');
  const std::vector<dos::ByteRange> parts = {
      {head.data(), head.size()}, {nullptr, 0}, {tail.data(), tail.size()}, {head.data(), 1}};
  EXPECT_EQ(dos::WriteFileParts(handle, parts), dos::kOk);
  dos::CloseFile(handle);
  EXPECT_EQ(drive_.ReadHostFile("parts.sam"), "ab" + std::string(70000, 'z') + "a");
  EXPECT_EQ(dos::WriteFileParts(handle, parts), dos::kInvalidHandle);
}

TEST_F(DosDrive, ManyFilesAreIdentifiedAsOneByOne) {
  drive_.WriteHostFile("a/one.sam", "1");
  drive_.WriteHostFile("b/two.sam", "22");
  drive_.WriteHostFile("a/three.sam", "333");
  const std::vector<std::string> paths = {
      drive_.HostPath("a/one.sam"),   drive_.HostPath("b/two.sam"),
      drive_.HostPath("a/three.sam"), drive_.HostPath("a/gone.sam"),
      drive_.HostPath("b/../a/./one.sam"), drive_.HostPath("a"), "relative.sam"};
  const std::vector<dos::FileIdentity> identities = dos::IdentifyHostFiles(paths);
  ASSERT_EQ(identities.size(), paths.size());
  for (std::size_t k = 0; k < paths.size(); ++k) {
    dos::FileIdentity alone;
    dos::IdentifyHostFile(paths[k], alone);
    EXPECT_EQ(identities[k].host_path, alone.host_path) << paths[k];
    EXPECT_TRUE(identities[k].empty() ? alone.empty() : identities[k].Unchanged(alone)) << paths[k];
  }
  EXPECT_EQ(identities[2].size, 3);
  EXPECT_TRUE(identities[3].empty() && identities[5].empty());
}

TEST(DeviceNames, AreKnownInAnyCase) {
  // The whole base name has to match, with any extension or none. COM and LPT need one digit from
  // 1 up, so COM0 and COM10 are ordinary names, as are CONSOLE and AU.
  const std::pair<const char*, bool> cases[] = {
      {"AUX", true}, {"con", true}, {"Nul.sam", true}, {"PRN.X", true}, {"com1", true},
      {"LPT9.SAM", true}, {"COM0", false}, {"COM10", false}, {"CONSOLE", false}, {"AU", false},
  };
  for (const auto& [name, device] : cases) EXPECT_EQ(dos::IsDeviceName(name), device) << name;
}

TEST_F(DosDrive, WriteSeekReadRoundTrip) {
  dos::FileHandle handle = dos::kNoFile;
  ASSERT_EQ(dos::CreateFile("SONG.MOD", handle), dos::kOk);
  EXPECT_TRUE(drive_.HostFileExists("song.mod"));  // new files get lower-case host names
  uint32_t done = 0;
  ASSERT_EQ(dos::WriteFile(handle, "0123456789", 10, done), dos::kOk);
  EXPECT_EQ(done, 10u);
  int32_t value = 0;
  EXPECT_EQ(dos::FilePosition(handle, value), dos::kOk);
  EXPECT_EQ(value, 10);
  // Writing two bytes at position 4 replaces "45" in place, so the file keeps its 10 bytes and
  // ends up as 0123ab6789.
  EXPECT_EQ(dos::SeekFile(handle, 4), dos::kOk);
  ASSERT_EQ(dos::WriteFile(handle, "ab", 2, done), dos::kOk);
  // A negative position is refused before the size is asked for.
  EXPECT_EQ(dos::SeekFile(handle, -1), dos::kInvalidFunction);
  EXPECT_EQ(dos::FileSize(handle, value), dos::kOk);
  EXPECT_EQ(value, 10);
  // From position 8 two bytes are left. A read that reaches the end still returns kOk, so a caller
  // has to look at the count.
  ASSERT_EQ(dos::SeekFile(handle, 8), dos::kOk);
  char bytes[8] = {};
  EXPECT_EQ(dos::ReadFile(handle, bytes, 8, done), dos::kOk);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(dos::CloseFile(handle), dos::kOk);
  // The variable still holds the old number, and closing or reading with it is reported as an
  // invalid handle.
  EXPECT_EQ(dos::CloseFile(handle), dos::kInvalidHandle);
  EXPECT_EQ(dos::ReadFile(handle, bytes, 1, done), dos::kInvalidHandle);
  EXPECT_EQ(drive_.ReadHostFile("song.mod"), "0123ab6789");

  // Creating again truncates and keeps the existing host name.
  drive_.WriteHostFile("Mixed.Mod", "old");
  // The lookup ignores case, so the existing Mixed.Mod is emptied and no second file mixed.mod
  // appears beside it.
  ASSERT_EQ(dos::CreateFile("MIXED.MOD", handle), dos::kOk);
  dos::CloseFile(handle);
  EXPECT_EQ(drive_.ReadHostFile("Mixed.Mod"), "");
  EXPECT_FALSE(drive_.HostFileExists("mixed.mod"));
}

TEST_F(DosDrive, RenameReplacesTheTargetAndDeleteRemoves) {
  drive_.WriteHostFile("Target.MOD", "old");
  drive_.WriteHostFile("save.$$$", "new");
  // The target keeps the spelling of its host name and takes over the contents, while the source
  // name disappears.
  EXPECT_EQ(dos::RenameFile("SAVE.$$$", "TARGET.MOD"), dos::kOk);
  EXPECT_EQ(drive_.ReadHostFile("Target.MOD"), "new");
  EXPECT_FALSE(drive_.HostFileExists("save.$$$"));
  EXPECT_EQ(dos::RenameFile("SAVE.$$$", "X.MOD"), dos::kFileNotFound);

  // Put in place of an existing file, the new one keeps its permissions and links.
  drive_.WriteHostFile("real/kept.mod", "old");
  // Gives the old file permissions of its own, so the check after the rename can tell that the new
  // file took them over.
  fs::permissions(drive_.HostPath("real/kept.mod"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(drive_.HostPath("real/kept.mod"), drive_.HostPath("link.mod"));
  drive_.WriteHostFile("save2.$$$", "new");
  // The target is a link: the file it leads to is replaced and the link stays a link.
  EXPECT_EQ(dos::RenameFile("SAVE2.$$$", "LINK.MOD"), dos::kOk);
  EXPECT_TRUE(fs::is_symlink(drive_.HostPath("link.mod")));
  EXPECT_EQ(drive_.ReadHostFile("real/kept.mod"), "new");
  EXPECT_EQ(fs::status(drive_.HostPath("real/kept.mod")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(dos::DeleteFile("TARGET.MOD"), dos::kOk);
  EXPECT_FALSE(drive_.HostFileExists("Target.MOD"));
  EXPECT_EQ(dos::DeleteFile("TARGET.MOD"), dos::kFileNotFound);
  drive_.MakeHostDirectory("sub");
  // DeleteFile refuses a folder with a different code from the one for a missing name.
  EXPECT_EQ(dos::DeleteFile("SUB"), dos::kAccessDenied);
  EXPECT_EQ(dos::MakeDirectory("NEWDIR"), dos::kOk);
  EXPECT_TRUE(fs::is_directory(drive_.HostPath("newdir")));
  EXPECT_EQ(dos::MakeDirectory("NEWDIR"), dos::kAccessDenied);
}

TEST_F(DosDrive, BadPathsFailLikeMissingOnes) {
  drive_.WriteHostFile("nul.txt", "x");
  dos::FileHandle handle = dos::kNoFile;
  // ".." cannot climb above the root of a drive, so no path reaches host folders above the mounted
  // one.
  EXPECT_EQ(dos::OpenFile("T:\\..\\ETC\\PASSWD", handle), dos::kPathNotFound);
  EXPECT_EQ(dos::ChangeDirectory("T:\\.."), dos::kPathNotFound);
  // A device name is refused for creating and for opening, even though nul.txt exists on the host.
  // Its alias NUL~1.TXT, made because the plain form is a device, does open.
  EXPECT_EQ(dos::CreateFile("NUL", handle), dos::kFileNotFound);
  EXPECT_EQ(dos::OpenFile("NUL.TXT", handle), dos::kFileNotFound);
  EXPECT_EQ(dos::OpenFile("NUL~1.TXT", handle), dos::kOk);  // the host file is still reachable
  dos::CloseFile(handle);
  EXPECT_EQ(dos::OpenFile("NOPE\\A.MOD", handle), dos::kPathNotFound);
  EXPECT_EQ(dos::OpenFile("*.MOD", handle), dos::kFileNotFound);
  // A name with a space finds an existing host file, but no new file is made under one.
  EXPECT_EQ(dos::CreateFile("A B.MOD", handle), dos::kAccessDenied);
  EXPECT_EQ(dos::OpenFile("Q:\\A.MOD", handle), dos::kInvalidDrive);
  // Drives are numbered from 0 for A, and -1 marks a drive that is not mounted.
  EXPECT_EQ(dos::FreeSpace('Q' - 'A'), -1);
  EXPECT_GT(dos::FreeSpace('T' - 'A'), 0);
  // A name too long for 8.3 is cut the way DOS cuts it.
  ASSERT_EQ(dos::CreateFile("LONGFILENAME.MODULE", handle), dos::kOk);
  dos::CloseFile(handle);
  // Each part is cut to its length, eight and three, with no "~1" added, and the host name is in
  // lower case.
  EXPECT_TRUE(drive_.HostFileExists("longfile.mod"));
}

TEST_F(DosDrive, CurrentDirectoryIsKeptPerDrive) {
  drive_.MakeHostDirectory("Mods/Old Songs");
  // Making U: current lets the next lines show that changing the directory of T: leaves the
  // current drive alone.
  TempDrive other('U');  // now current
  ASSERT_EQ(dos::ChangeDirectory("T:\\MODS\\OLDSON~1"), dos::kOk);
  EXPECT_EQ(dos::CurrentDrive(), 'U' - 'A');  // changing a directory does not change the drive
  std::string path;
  EXPECT_EQ(dos::GetCurrentDirectory('T' - 'A', path), dos::kOk);
  EXPECT_EQ(path, "T:\\MODS\\OLDSON~1");
  // Drive number -1 stands for the current drive.
  EXPECT_EQ(dos::GetCurrentDirectory(-1, path), dos::kOk);
  EXPECT_EQ(path, "U:\\");
  // Switching away and back shows that T: remembers its directory while U: is current.
  ASSERT_EQ(dos::SetCurrentDrive('T' - 'A'), dos::kOk);
  ASSERT_EQ(dos::SetCurrentDrive('U' - 'A'), dos::kOk);
  ASSERT_EQ(dos::SetCurrentDrive('T' - 'A'), dos::kOk);
  EXPECT_EQ(dos::GetCurrentDirectory(-1, path), dos::kOk);
  EXPECT_EQ(path, "T:\\MODS\\OLDSON~1");
  EXPECT_EQ(dos::SetCurrentDrive('Q' - 'A'), dos::kInvalidDrive);
  EXPECT_EQ(dos::ChangeDirectory("Q:\\"), dos::kInvalidDrive);

  // Relative names resolve in the drive's current directory; ".." climbs.
  drive_.WriteHostFile("Mods/Old Songs/x.mod", "x");
  EXPECT_TRUE(dos::FileExists("X.MOD"));
  EXPECT_TRUE(dos::FileExists("T:X.MOD"));
  // Climbs from OLDSON~1 to MODS and back down by the alias. The next line checks that a directory
  // does not count as a file.
  EXPECT_TRUE(dos::DirectoryExists("..\\OLDSON~1"));
  EXPECT_FALSE(dos::FileExists("..\\OLDSON~1"));
  // The full path is worked out from the text and the current directory of the drive; a.mod does
  // not have to exist. Climbing past the root gives an empty string.
  EXPECT_EQ(dos::FullDosPath("..\\a.mod"), "T:\\MODS\\A.MOD");
  EXPECT_EQ(dos::FullDosPath("U:b.mod"), "U:\\B.MOD");
  EXPECT_EQ(dos::FullDosPath("\\..\\b.mod"), "");
  ASSERT_EQ(dos::ChangeDirectory(".."), dos::kOk);
  EXPECT_EQ(dos::GetCurrentDirectory(-1, path), dos::kOk);
  EXPECT_EQ(path, "T:\\MODS");
  // A failed change leaves the current directory where it was.
  EXPECT_EQ(dos::ChangeDirectory("NOWHERE"), dos::kPathNotFound);
  EXPECT_EQ(dos::GetCurrentDirectory(-1, path), dos::kOk);
  EXPECT_EQ(path, "T:\\MODS");
}

TEST_F(DosDrive, HostAndDosPathsTranslate) {
  drive_.WriteHostFile("Music/My Song.mod", "x");
  std::string host;
  ASSERT_TRUE(dos::HostPath("T:\\MUSIC\\MYSONG~1.MOD", host));
  EXPECT_EQ(host, drive_.HostPath("Music/My Song.mod"));
  // The last part may be missing: it is translated to the lower-case host name a new file would
  // get. A missing folder before it makes the call fail instead.
  ASSERT_TRUE(dos::HostPath("T:\\MUSIC\\NEW.MOD", host));
  EXPECT_EQ(host, drive_.HostPath("Music/new.mod"));
  EXPECT_FALSE(dos::HostPath("T:\\NOPE\\NEW.MOD", host));
  std::string dos_path;
  // The "." part is removed on the way, and each name becomes the short form the drive would list.
  ASSERT_TRUE(dos::DosPathOfHost(drive_.HostPath("Music/./My Song.mod"), dos_path));
  EXPECT_EQ(dos_path, "T:\\MUSIC\\MYSONG~1.MOD");
  ASSERT_TRUE(dos::DosPathOfHost(drive_.Host(), dos_path));
  EXPECT_EQ(dos_path, "T:\\");
}

TEST(StartDirectory, LongFormsAreMountedAsTheirOwnDrive) {
  TempDrive drive('T');
  // Six names of 8 letters and five slashes make 53 characters. Adding a slash and 7 letters gives
  // 61, and one letter more gives 62, which with "T:\" is one past the limit of 64.
  const std::string six = "abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh";
  const std::string fits = six + "/abcdefg";      // "T:\" and 61 characters: 64
  const std::string too_long = six + "/abcdefgh";  // 65
  ASSERT_TRUE(drive.MakeHostDirectory(fits));
  ASSERT_TRUE(drive.MakeHostDirectory(too_long));
  std::string path;

  ASSERT_TRUE(dos::StartIn(drive.HostPath(fits)));
  EXPECT_EQ(dos::CurrentDrive(), 'T' - 'A');
  EXPECT_EQ(dos::GetCurrentDirectory(-1, path), dos::kOk);
  EXPECT_EQ(path.size(), 64u);

  // Empties D: to F: so that the letter StartIn picks is known in advance.
  for (char letter = 'D'; letter <= 'F'; ++letter) dos::UnmountDrive(letter);
  dos::MountDrive('D', drive.Host());  // D: is taken, so E: is the next free letter
  // The path under T: would be too long, so the folder itself becomes the root of E: and the
  // current directory is just that root.
  ASSERT_TRUE(dos::StartIn(drive.HostPath(too_long)));
  EXPECT_EQ(dos::CurrentDrive(), 'E' - 'A');
  EXPECT_EQ(dos::GetCurrentDirectory(-1, path), dos::kOk);
  EXPECT_EQ(path, "E:\\");
  // Mounted drives are global, so the letters are released for the tests that follow.
  dos::UnmountDrive('D');
  dos::UnmountDrive('E');
}

TEST(StartDirectory, InitDrivesReadsTraxelDrives) {
  TempDrive music('T');
  TempDrive home('U');
  // One usable entry, one without "=" and one whose folder does not exist; the last two must not
  // keep D: from being mounted.
  const std::string map = "D=" + music.Host() + ";bad;K=/no/such/folder";
  setenv("TRAXEL_DRIVES", map.c_str(), 1);
  dos::InitDrives(home.Host());
  // InitDrives has read the variable by now; it is removed so that later tests do not inherit it.
  unsetenv("TRAXEL_DRIVES");
  std::string host;
  EXPECT_TRUE(dos::HostPath("D:\\X.MOD", host));
  EXPECT_EQ(host, music.HostPath("x.mod"));
  // Z: stands for the home folder passed to InitDrives, and C:, checked next, for the root of the
  // host.
  EXPECT_TRUE(dos::HostPath("Z:\\TRAXEL.INI", host));
  EXPECT_EQ(host, home.HostPath("traxel.ini"));
  EXPECT_TRUE(dos::HostPath("C:\\TMP", host));
  EXPECT_EQ(host, "/tmp");
  EXPECT_FALSE(dos::HostPath("K:\\X.MOD", host));
  // The start directory is the working directory on its drive.
  std::string dos_path, cwd;
  ASSERT_TRUE(dos::DosPathOfHost(fs::current_path().string(), dos_path));
  EXPECT_EQ(dos::GetCurrentDirectory(-1, cwd), dos::kOk);
  // A longer start directory gets a drive of its own, as the test before this one shows, so its
  // path would differ from dos_path.
  if (dos_path.size() <= 64) {
    EXPECT_EQ(cwd, dos_path);
  }
}

}  // namespace

namespace {

// A drive may span several file systems (C: is the whole host): the free space of a folder is
// that of the file system it sits on, here a small one mounted inside the drive.
TEST_F(DosDrive, FreeSpaceIsMeasuredOnTheFileSystemOfTheFolder) {
  drive_.MakeHostDirectory("small");
  // Mounting needs rights an ordinary user lacks, so the test is skipped there instead of failing.
  if (mount("none", drive_.HostPath("small").c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  const int32_t small = dos::FreeSpaceAt("T:\\SMALL");
  const int32_t whole = dos::FreeSpaceAt("T:\\");
  // Both figures are taken before this point. The mount has to go before the temporary drive
  // removes its folder, and MNT_DETACH takes it away even if something still uses it.
  umount2(drive_.HostPath("small").c_str(), MNT_DETACH);
  EXPECT_GT(small, 0);
  EXPECT_LE(small, 256 * 1024);
  EXPECT_EQ(whole, dos::FreeSpace('T' - 'A'));
  EXPECT_GT(whole, 256 * 1024);
  // For a folder that does not exist the figure of the whole drive is given, and -1 is kept for a
  // drive that is not mounted.
  EXPECT_EQ(dos::FreeSpaceAt("T:\\NO\\SUCH"), dos::FreeSpace('T' - 'A'));
  EXPECT_EQ(dos::FreeSpaceAt("Q:\\"), -1);
}

}  // namespace
