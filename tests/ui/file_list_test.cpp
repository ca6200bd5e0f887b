// The shared file list on temporary folders mapped as drives: filling it by mask and kind,
// positions, the column form of names, the silent directory test and change, the list box,
// the prompts and the delete routine.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "tests/support/screen_text.h"
#include "ui/events.h"
#include "ui/file_list.h"

namespace fs = std::filesystem;
using testing_screen::AreaIs;
using testing_screen::TextShown;

namespace {

void WriteHostFile(const fs::path& path, std::size_t size) {
  // The stream closes when the function returns, so the full size is on disk before the caller
  // goes on; the tests read these sizes back from list entries and the size column.
  std::ofstream out(path, std::ios::binary);
  out << std::string(size, 'x');
}

// Flattens the list to its names in list order, so one comparison checks content, order and count
// together.
std::vector<std::string> Names(const FileList& list) {
  std::vector<std::string> names;
  for (const FileEntry& entry : list.entries) names.push_back(entry.name);
  return names;
}

// Drive D holds SONG.MOD (100 bytes), BEAT.MOD (7), a read-only LOCKED.MOD, a hidden file,
// NOTES.TXT and the folders SUB (with INNER) and OTHER; drive E holds one folder X.
class FileListTest : public testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own: ctest runs the cases of this file side by side.
    std::string pattern = (fs::temp_directory_path() / "traxel_file_list_XXXXXX").string();
    // mkdtemp replaces the six X in the string's own buffer, which is why the pattern is a mutable
    // string and root_ is read from it only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "d" / "sub" / "inner");
    fs::create_directories(root_ / "d" / "other");
    fs::create_directories(root_ / "e" / "x");
    fs::create_directories(root_ / "home");
    // The host names are lower case while the tests expect DOS names in upper case, so each
    // listing also checks the conversion.
    WriteHostFile(root_ / "d" / "song.mod", 100);
    WriteHostFile(root_ / "d" / "beat.mod", 7);
    WriteHostFile(root_ / "d" / "locked.mod", 3);
    WriteHostFile(root_ / "d" / ".hidden.mod", 3);
    WriteHostFile(root_ / "d" / "notes.txt", 1);
    // With no write bit left for anyone, the DOS side must report this file as read-only; the mask
    // test checks that attribute and the delete test the refusal.
    fs::permissions(root_ / "d" / "locked.mod",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    dos::InitDrives((root_ / "home").string());
    ASSERT_TRUE(dos::MountDrive('D', (root_ / "d").string()));
    ASSERT_TRUE(dos::MountDrive('E', (root_ / "e").string()));
    // Drives count from 0 for A, so 3 is D, 4 is E and 5 is F throughout these tests.
    ASSERT_EQ(dos::SetCurrentDrive(3), dos::kOk);
    InitFileList(list_);
  }
  void TearDown() override {
    ClearFileList(list_);
    // This call throws when the file is missing, so every test has to leave locked.mod in place.
    fs::permissions(root_ / "d" / "locked.mod", fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(root_);
  }
  // An ASSERT that fails here leaves only this helper; the calling test still runs on. Calling it
  // again loads a new script, as the delete test does for each case.
  void OpenScreen(const std::string& script) {
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
    ASSERT_TRUE(input::LoadScriptText(script));
    input::FlushKeyboard();  // no key that another test left unread
    MouseAvailable = MouseDetect();
  }
  // With the default of -1 the current drive is asked; a drive number asks for that drive's own
  // directory without switching to it.
  std::string CurrentDirectory(int drive = -1) {
    std::string directory;
    dos::GetCurrentDirectory(drive, directory);
    return directory;
  }

  fs::path root_;
  FileList list_;
};

TEST_F(FileListTest, FileMaskTakesPlainAndReadOnlyFilesInDirectoryOrder) {
  AddByMask(list_, "*.MOD", 49, kTakeFiles);
  // SONG was created first and BEAT second, so the expected order is not that of creation. The
  // hidden file must not appear although it ends in .mod.
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"BEAT.MOD", "LOCKED.MOD", "SONG.MOD"}));
  // This stops the test on a short list, since the next checks index entries 1 and 2.
  ASSERT_EQ(list_.count(), 3);
  EXPECT_EQ(list_.entries[2].size, 100);
  EXPECT_NE(list_.entries[1].attributes & dos::kReadOnly, 0);
  EXPECT_NE(list_.current, -1);
}

TEST_F(FileListTest, DirectorySearchTakesOnlyDirectoriesAndAppends) {
  AddByMask(list_, "*.MOD", 49, kTakeFiles);
  // The second call adds to the end without sorting again: OTHER and SUB follow SONG. A root has
  // no "." or ".." entries, but the same search inside SUB gives both.
  AddByMask(list_, "*.*", 16, kTakeDirectories);
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"BEAT.MOD", "LOCKED.MOD", "SONG.MOD",
                                                    "OTHER", "SUB"}));
  ClearFileList(list_);
  ASSERT_EQ(dos::ChangeDirectory("D:\\SUB"), dos::kOk);
  AddByMask(list_, "*.*", 16, kTakeDirectories);
  EXPECT_EQ(Names(list_), (std::vector<std::string>{".", "..", "INNER"}));
}

// The folder must be a drive's root to give an empty list, because any subfolder would still yield
// "." and "..".
TEST_F(FileListTest, NothingMatchingInARootWithoutFoldersGivesAnEmptyListThatDrawsNothing) {
  fs::create_directories(root_ / "f");
  ASSERT_TRUE(dos::MountDrive('F', (root_ / "f").string()));
  ASSERT_EQ(dos::SetCurrentDrive(5), dos::kOk);
  AddByMask(list_, "*.MOD", 49, kTakeFiles);
  AddByMask(list_, "*.*", 16, kTakeDirectories);
  EXPECT_EQ(list_.count(), 0);
  // Position 1 would be the first entry; with no entries there is nothing to point at, and current
  // stays -1.
  SetPosition(list_, 1);
  EXPECT_EQ(list_.current, -1);

  OpenScreen("");
  gfx::ClearScreen();
  const ListBoxFlags flags = DrawListBox(list_, true, 200, 150, 55, 1, 1, 15, 15, 7, 2);
  EXPECT_FALSE(flags.pgup_shown);
  EXPECT_FALSE(flags.pgdn_shown);
  EXPECT_TRUE(AreaIs(0, 0, gfx::kWidth - 1, gfx::kHeight - 1, gfx::kBlack));
}

TEST_F(FileListTest, SetPositionClampsToTheList) {
  AddByMask(list_, "*.MOD", 49, kTakeFiles);
  const struct {
    // Positions count from 1 and indexes from 0, so 2 gives index 1. Both ends clamp: 0 gives the
    // first of the three entries, and 4 or the type's largest value, 65535, gives the last.
    uint16_t position;
    int index;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {65535, 2}};
  for (const auto& c : cases) {
    SetPosition(list_, c.position);
    EXPECT_EQ(list_.current, c.index) << "position " << c.position;
  }
}

// A name is padded to eight cells and its dot and extension to four, twelve in all: "A.B" becomes
// A, seven blanks, then ".B" and two blanks. In a path only the last part is padded, and "." and
// ".." are not split at their dots.
TEST(DisplayForm, LinesUpTheDots) {
  const struct {
    const char* name;
    const char* form;
  } cases[] = {
      {".", ".           "},
      {"..", "..          "},
      {"SONG.MOD", "SONG    .MOD"},
      {"SAMPLE", "SAMPLE      "},
      {"A.B", "A       .B  "},
      {"ABCDEFGH.XYZ", "ABCDEFGH.XYZ"},
      {"C:\\MODS\\SONG.MOD", "C:\\MODS\\SONG    .MOD"},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayForm(c.name), c.form) << c.name;
}

TEST_F(FileListTest, IsDirectoryOnAnotherDriveLeavesBothDrivesAsTheyWere) {
  // Both drives are moved off their roots first, so a directory test that failed to put either of
  // them back would show in the last three checks.
  ASSERT_EQ(dos::ChangeDirectory("D:\\SUB"), dos::kOk);
  ASSERT_EQ(dos::ChangeDirectory("E:\\X"), dos::kOk);
  ASSERT_EQ(dos::SetCurrentDrive(4), dos::kOk);
  EXPECT_TRUE(IsDirectory("D:\\OTHER"));
  EXPECT_TRUE(IsDirectory("d:\\sub\\inner"));
  EXPECT_FALSE(IsDirectory("D:\\SONG.MOD"));
  EXPECT_FALSE(IsDirectory("D:\\MISSING"));
  EXPECT_FALSE(IsDirectory("Q:\\"));
  EXPECT_FALSE(IsDirectory(""));
  // Relative to E:\X this is the root of E, which counts as a directory.
  EXPECT_TRUE(IsDirectory(".."));
  EXPECT_EQ(dos::CurrentDrive(), 4);
  EXPECT_EQ(CurrentDirectory(), "E:\\X");
  EXPECT_EQ(CurrentDirectory(3), "D:\\SUB");
}

TEST_F(FileListTest, ChangeDirectoryDropsAFinalBackslashAndIgnoresErrors) {
  // The cases run in order, each from where the one before ended: "INNER" is found only because D
  // is in SUB by then. A backslash that stands for the root is kept, so "D:\" leaves SUB\INNER for
  // the root. A bare "E:" only switches drives and finds E still in X.
  const struct {
    const char* path;
    const char* directory;  // of the current drive afterwards
  } cases[] = {
      {"D:\\SUB\\", "D:\\SUB"},
      {"INNER", "D:\\SUB\\INNER"},
      {"\\", "D:\\"},
      {"SUB\\INNER\\", "D:\\SUB\\INNER"},
      {"D:\\", "D:\\"},
      {"D:\\MISSING", "D:\\"},
      {"Q:\\SOMEWHERE", "D:\\"},
      {"E:\\X\\", "E:\\X"},
      {"D:", "D:\\"},
      {"E:", "E:\\X"},
      {"", "E:\\X"},
  };
  for (const auto& c : cases) {
    ChangeDirectoryQuiet(c.path);
    EXPECT_EQ(CurrentDirectory(), c.directory) << "after " << c.path;
  }
}

TEST_F(FileListTest, ListBoxDrawsAWindowWithColoursSizesAndPagingLabels) {
  for (int i = 1; i <= 14; ++i) {
    // Numbers from 11 to 24 all have two digits, so the order by name is also the numeric order.
    WriteHostFile(root_ / "d" / ("f" + std::to_string(10 + i) + ".mod"), i);
  }
  AddByMask(list_, "*.MOD", 49, kTakeFiles);
  AddByMask(list_, "*.*", 16, kTakeDirectories);
  ASSERT_EQ(list_.count(), 19);  // BEAT, F11..F24, LOCKED, SONG, OTHER, SUB
  OpenScreen("");
  gfx::ClearScreen();
  // Position 2 is marked and the window starts at entry 1 with 15 rows, so it shows entries 1 to
  // 15 of 19: more below, none above.
  ListBoxFlags flags = DrawListBox(list_, true, 200, 150, 55, 2, 1, 15, 15, 7, 2);
  EXPECT_FALSE(flags.pgup_shown);
  EXPECT_TRUE(flags.pgdn_shown);
  EXPECT_TRUE(TextShown(200, 150, "BEAT    .MOD", gfx::kWhite));
  // The size column starts after the twelve name cells, 200 + 12 * 8 = 296, and is ten cells wide
  // with the number at its right.
  EXPECT_TRUE(TextShown(296, 150, "         7", gfx::kWhite));
  EXPECT_TRUE(TextShown(200, 162, "F11     .MOD", gfx::kGreen));
  EXPECT_TRUE(TextShown(263, 150 + 25 + 12 * 15 + 14, " PgDn ", gfx::kBlack));
  // Fifteen rows of 12 pixels end at 330, where a sixteenth row would begin.
  EXPECT_TRUE(AreaIs(200, 150 + 12 * 15, 400, 150 + 12 * 15 + 20, gfx::kBlack));

  gfx::ClearScreen();
  // Starting at entry 5, the last of the 15 rows is entry 19, so only paging up remains. OTHER is
  // entry 18 in row 13, counted from 0, and SUB is the marked one in row 14.
  flags = DrawListBox(list_, true, 200, 150, 55, 19, 5, 15, 15, 7, 2);
  EXPECT_TRUE(flags.pgup_shown);
  EXPECT_FALSE(flags.pgdn_shown);
  EXPECT_TRUE(TextShown(263, 100 + 14, " PgUp ", gfx::kBlack));
  EXPECT_TRUE(TextShown(200, 150 + 12 * 13, "OTHER       ", gfx::kLightGrey));
  EXPECT_TRUE(AreaIs(296, 150 + 12 * 13, 376, 157 + 12 * 13, gfx::kBlack));  // no size
  EXPECT_TRUE(TextShown(200, 150 + 12 * 14, "SUB         ", gfx::kGreen));

  gfx::ClearScreen();
  // Position 0 matches no entry, so BEAT keeps its file colour although it is in the first row.
  DrawListBox(list_, false, 20, 140, 15, 0, 1, 3, 15, 7, 2);
  EXPECT_TRUE(TextShown(20, 140, "BEAT    .MOD", gfx::kWhite));
  EXPECT_TRUE(AreaIs(116, 140, 200, 147, gfx::kBlack));  // no size column asked for
  EXPECT_TRUE(AreaIs(0, 140 + 12 * 3, 200, 140 + 12 * 4, gfx::kBlack));
}

TEST_F(FileListTest, MaskPromptUpperCasesAnAnswerAndKeepsTheMaskOnEsc) {
  // One script serves both prompts: the first stops reading at Enter, the second at Esc.
  OpenScreen("text *.xm\nkey Enter\ntext *.s3m\nkey Esc\n");
  std::string mask = "*.MOD";
  MaskPrompt(mask, 12);
  EXPECT_EQ(mask, "*.XM");
  MaskPrompt(mask, 12);
  EXPECT_EQ(mask, "*.XM");
  EXPECT_TRUE(AreaIs(110, 40, 500, 70, gfx::kBlack));
}

TEST_F(FileListTest, PathPromptChangesDirectoryOnlyOnAnAnswer) {
  // The path dropped with Esc does exist, so only the Esc can explain that the directory stays.
  // The last answer is entered but names no directory, and the current one is kept.
  OpenScreen("text e:\\x\nkey Enter\ntext D:\\SUB\nkey Esc\ntext d:\\nowhere\nkey Enter\n");
  PathPrompt();
  EXPECT_EQ(CurrentDirectory(), "E:\\X");
  PathPrompt();
  EXPECT_EQ(CurrentDirectory(), "E:\\X");
  PathPrompt();
  EXPECT_EQ(CurrentDirectory(), "E:\\X");
}

// Each case's script holds one key: it is used up only when a message box waited for it.
TEST_F(FileListTest, DeleteReportsWhatItCannotDo) {
  const struct {
    const char* path;
    const char* message;    // what the box says, or "" for no box
    const char* host_left;  // a file that must still exist afterwards, or ""
  } cases[] = {
      {"D:\\SONG.MOD", "", ""},
      {"D:\\LOCKED.MOD", " * Can't Delete D:\\LOCKED.MOD * ", "locked.mod"},
      {"D:\\MISSING.MOD", " * Can't Find D:\\MISSING.MOD * ", ""},
      {"D:\\SUB", " * Can't Find D:\\SUB * ", "sub"},
  };
  const std::string shot = (root_ / "box.png").string();
  for (const auto& c : cases) {
    // Removes the picture of the previous case, which could otherwise pass for this one's. A file
    // that does not exist is no error here.
    fs::remove(shot);
    OpenScreen("shot " + shot + "\nkey x\n");
    DeleteFileReported(c.path);
    EXPECT_EQ(input::RemainingScript().empty(), *c.message != 0) << c.path;
    if (*c.message) {
      // OpenMessage draws its text 3 pixels right of and 6 below the box's corner, so 103, 106
      // belongs to a box at 100, 100.
      EXPECT_TRUE(testing_screen::ShotShowsText(shot, 103, 106, c.message, gfx::kWhite)) << c.path;
    }
    if (*c.host_left) {
      EXPECT_TRUE(fs::exists(root_ / "d" / c.host_left)) << c.path;
    }
  }
  // The table can only demand that a file survives, so the one successful delete is checked on the
  // host here.
  EXPECT_FALSE(fs::exists(root_ / "d" / "song.mod"));
}

}  // namespace
