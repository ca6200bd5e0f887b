// The main file screen driven headless by scripts on temporary drives: D: holds three modules
// built here and a folder SUB, E: takes the sample files. What the list shows, loading, saving
// under the selected and under a new name, new songs, mask, path, paging and quitting.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "screens/screens.h"
#include "song/handoff.h"
#include "song/module_files.h"
#include "song/song.h"
#include "tests/screens/editor_drives.h"
#include "tests/support/module_bytes.h"
#include "tests/support/program_end.h"
#include "tests/support/screen_text.h"
#include "ui/events.h"
#include "ui/settings.h"

namespace fs = std::filesystem;
using testing_screen::AreaIs;
using testing_screen::TextShown;

namespace {

std::vector<uint8_t> ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHostFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string RightAligned(long value) {
  std::string text = std::to_string(value);
  return std::string(10 - text.size(), ' ') + text;
}

std::string Trimmed(const std::string& text) {
  const std::size_t end = text.find_last_not_of(std::string(" \0\xFF", 3));
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// What a module holds, in a form two loads can be compared by.
struct SongImage {
  std::string name;
  int sample_count = 0;
  std::vector<std::string> slots;
  std::vector<int> order;
  std::vector<int> cells;
  bool operator==(const SongImage&) const = default;
};

SongImage ImageOfSong() {
  SongImage image;
  image.name = Trimmed(g_song.name.str());
  image.sample_count = g_song.sample_count;
  for (int i = 1; i <= g_song.sample_count; ++i) {
    const SampleSlot& slot = g_song.samples[i];
    image.slots.push_back(slot.name.str() + "|" + std::to_string(slot.length) + "|" +
                          std::to_string(slot.volume) + "|" + std::to_string(slot.loop_start) +
                          "|" + std::to_string(slot.loop_end));
  }
  image.order.assign(g_song.order.entries.begin(), g_song.order.entries.end());
  image.order.push_back(g_song.order.length);
  for (const Pattern& pattern : g_song.patterns) {
    for (const auto& row : pattern.cells) {
      for (const NoteCell& cell : row) {
        image.cells.push_back(cell.sample);
        image.cells.push_back(cell.period);
        image.cells.push_back(cell.effect);
        image.cells.push_back(cell.parameter);
      }
    }
  }
  return image;
}

// The three songs of D:, told apart by their names, sizes, patterns and samples.
std::string SongFile(const std::string& name, uint8_t patterns, int samples) {
  TestModule m;
  m.name = name;
  m.length = patterns;
  for (uint8_t p = 0; p < patterns; ++p) m.order[p] = p;
  for (int r = 1; r <= samples; ++r) m.samples.push_back({"part " + std::to_string(r), SampleData(600 + 100 * r, r)});
  return ModuleBytes(m);
}
std::string Blue() { return SongFile("blue damage", 3, 3); }
std::string Octagon() { return SongFile("octagon", 4, 2); }
std::string Xmies() { return SongFile("x-mies", 2, 5); }

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

constexpr int kRowX = 250;
int RowY(int k) { return 152 + 12 * k; }
int ListY(int k) { return 150 + 12 * k; }

class MainScreen : public EditorOnDrives {
 protected:
  void SetUp() override {
    EditorOnDrives::SetUp();
    fs::create_directories(root_ / "d" / "sub");
    WriteFile("d/blue.mod", Blue());
    WriteFile("d/octagon.mod", Octagon());
    WriteFile("d/xmies.mod", Xmies());
    WriteFile("d/sub/inner.mod", Xmies());
  }

  // Runs the screen on a script; the script must end with the screen's quit.
  void Run(const std::string& script) {
    ASSERT_TRUE(input::LoadScriptText(script));
    MouseAvailable = MouseDetect();
    DoubleClickCount = 200;  // polls for the second press of a scripted double click
    MainFileScreen();
    EXPECT_EQ(input::RemainingScript(), "");
  }
  void MakeFiles(int count) {
    for (int i = 1; i <= count; ++i) {
      const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i) + ".mod";
      WriteHostFile(root_ / "f" / name, "not a module");
    }
  }
  void UseFilesDrive(int count) {
    fs::create_directories(root_ / "f");
    MakeFiles(count);
    ASSERT_TRUE(dos::MountDrive('F', (root_ / "f").string()));
    g_settings.paths[kModsDir] = "F:\\";
  }
  static std::string FileRow(int number) {
    return std::string(number < 10 ? "F0" : "F") + std::to_string(number) + "     .MOD";
  }
  static Compressor Zip() {
    Compressor zip;
    zip.extension = "ZIP";
    zip.extract_command = "UNZIP (C)";
    zip.add_command = "ZIP (C) (U)";
    return zip;
  }
  static bool StatusShows(int line, const std::string& text) {
    return TextShown(10, 30 + 12 * line, text, gfx::kWhite);
  }
};

TEST_F(MainScreen, ListsModulesWithSizesThenFoldersInGrey) {
  Run("key Q\n");
  const struct {
    const char* form;
    const char* host;
    uint8_t colour;
  } rows[] = {{"BLUE    .MOD", "blue.mod", gfx::kGreen},
              {"OCTAGON .MOD", "octagon.mod", gfx::kWhite},
              {"XMIES   .MOD", "xmies.mod", gfx::kWhite}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(TextShown(200, ListY(k), rows[k].form, rows[k].colour)) << rows[k].form;
    const long size = static_cast<long>(fs::file_size(root_ / "d" / rows[k].host));
    EXPECT_TRUE(TextShown(296, ListY(k), RightAligned(size), rows[k].colour)) << rows[k].form;
  }
  EXPECT_TRUE(TextShown(200, ListY(3), "SUB         ", gfx::kLightGrey));
  EXPECT_TRUE(AreaIs(296, ListY(3), 375, ListY(3) + 7, gfx::kBlack));
  EXPECT_TRUE(AreaIs(200, ListY(4), 375, ListY(4) + 7, gfx::kBlack));
  EXPECT_TRUE(AreaIs(255, 355, 317, 386, gfx::kBlack));  // no paging labels
  EXPECT_TRUE(StatusShows(0, "No Mod File Loaded"));
  EXPECT_TRUE(StatusShows(1, "Current Mask is *.MOD"));
  EXPECT_TRUE(StatusShows(2, "Current Directory is D:\\"));
  EXPECT_TRUE(TextShown(88, 172, " Load", gfx::kBlack));
  EXPECT_TRUE(TextShown(448, 452, "Convey", gfx::kBlack));
}

TEST_F(MainScreen, TheBundledDemoSongLoads) {
  const fs::path demo = fs::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod";
  fs::copy_file(demo, root_ / "d" / "demo.mod");
  fs::permissions(root_ / "d" / "demo.mod", fs::perms::owner_write, fs::perm_options::add);
  Run("dclick 250 " + std::to_string(RowY(1)) + "\nkey Q\n");
  ASSERT_TRUE(g_song.loaded);
  EXPECT_EQ(Trimmed(g_song.name.str()), "Traxel Demo");
  EXPECT_EQ(g_song.sample_count, 31);
  EXPECT_EQ(g_song.pattern_count(), 4);
  EXPECT_EQ(g_song.order.length, 6);
  for (int i = 1; i <= 5; ++i) EXPECT_GT(g_song.samples[i].length, 0) << "slot " << i;
  EXPECT_EQ(g_song.samples[6].length, 0);
}

// A module dropped on the window loads as Load would and the list shows its folder; a file that
// is no module, or a folder, is refused and the song in memory stays.
TEST_F(MainScreen, DroppedModuleLoadsAndOtherFilesAreRefused) {
  WriteHostFile(root_ / "d" / "notes.txt", std::string(4000, 'x'));
  Run("drop " + (root_ / "d" / "sub" / "inner.mod").string() + "\nkey Q\n");
  ASSERT_TRUE(g_song.loaded);
  EXPECT_EQ(Trimmed(g_song.name.str()), "x-mies");
  EXPECT_TRUE(StatusShows(2, "Current Directory is D:\\SUB"));
  for (const char* refused : {"d/notes.txt", "d/sub"}) {
    SCOPED_TRACE(refused);
    Run("drop " + (root_ / refused).string() + "\nkey x\nkey Q\n");  // x closes the box
    EXPECT_TRUE(g_song.loaded);
    EXPECT_EQ(Trimmed(g_song.name.str()), "x-mies");
  }
}

TEST_F(MainScreen, SingleClickOnlySelects) {
  Run("click 250 " + std::to_string(RowY(1)) + "\nkey Q\n");
  EXPECT_FALSE(g_song.loaded);
  EXPECT_TRUE(TextShown(200, ListY(0), "BLUE    .MOD", gfx::kWhite));
  EXPECT_TRUE(TextShown(200, ListY(1), "OCTAGON .MOD", gfx::kGreen));
}

TEST_F(MainScreen, DoubleClickLoadsAndTheStatusNamesTheSong) {
  Run("dclick 250 " + std::to_string(RowY(1)) + "\nkey Q\n");
  ASSERT_TRUE(g_song.loaded);
  EXPECT_EQ(Trimmed(g_song.name.str()), "octagon");
  EXPECT_TRUE(StatusShows(0, "Current Mod File is octagon"));
}

// A file that is no module, or one the editor cannot take, is refused with its reason.
TEST_F(MainScreen, ALoadThatFailsSaysWhyInTheWindow) {
  WriteHostFile(root_ / "d" / "aaa.mod", std::string(3000, 'a'));
  const std::string shot = (root_ / "refused.png").string();
  Run("key L\nshot " + shot + "\nkey x\nkey Q\n");
  EXPECT_FALSE(g_song.loaded);
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 103, 106, "Not a MOD module", gfx::kWhite));
  EXPECT_TRUE(StatusShows(0, "No Mod File Loaded"));
}

TEST_F(MainScreen, EnterAndLoadKeyLoadTheSelectedEntry) {
  Run("key Down\nkey Down\nkey Enter\nkey Q\n");
  EXPECT_EQ(Trimmed(g_song.name.str()), "x-mies");
  // The screen opens again on the song's own file, the third entry.
  Run("key Up\nkey Up\nkey l\nkey Q\n");
  EXPECT_EQ(Trimmed(g_song.name.str()), "blue damage");
  Run("click 100 170\nkey Q\n");  // the Load button
  EXPECT_EQ(Trimmed(g_song.name.str()), "blue damage");
}

// The screen opens on the song's own file even where another name reads the same in capitals
// (the song's file then shows by its alias), and keeps it selected after a save over it.
TEST_F(MainScreen, TheSongsOwnFileIsSelectedAmongNamesThatReadTheSame) {
  WriteFile("d/SONG.MOD", Blue());
  WriteFile("d/song.mod", Octagon());
  Run("dclick 250 " + std::to_string(RowY(3)) + "\nkey Q\n");
  ASSERT_EQ(Trimmed(g_song.name.str()), "octagon");
  Run("key Q\n");
  EXPECT_TRUE(TextShown(200, ListY(3), "SONG~1  .MOD", gfx::kGreen));
  Run("key S\nkey x\nkey y\nkey Q\n");  // the path warning, then "Y" to overwrite
  ASSERT_TRUE(g_song.saved);
  EXPECT_TRUE(TextShown(200, ListY(3), "SONG~1  .MOD", gfx::kGreen));
  EXPECT_EQ(ReadHostFile(root_ / "d" / "SONG.MOD"), Bytes(Blue()));
}

TEST_F(MainScreen, SaveOverTheSelectedEntryAsksAndWritesWhatLoadsBackEqual) {
  // Load BLUE, select OCTAGON, save: the path warning, then "Y" to overwrite.
  Run("dclick 250 " + std::to_string(RowY(0)) + "\nclick 250 " + std::to_string(RowY(1)) +
      "\nkey S\nkey x\nkey y\nkey Q\n");
  ASSERT_TRUE(g_song.saved);
  const SongImage saved = ImageOfSong();
  // The song keeps its own name, not the file's.
  EXPECT_TRUE(StatusShows(0, "Current Mod File is blue damage"));
  ASSERT_TRUE(LoadModule("D:\\OCTAGON.MOD"));
  EXPECT_EQ(ImageOfSong(), saved);
  EXPECT_EQ(saved.name, "blue damage");

  // The sample bytes are the original's, at the end of both files.
  long sample_bytes = 0;
  for (int i = 1; i <= g_song.sample_count; ++i) sample_bytes += g_song.samples[i].length;
  const std::vector<uint8_t> original = ReadHostFile(root_ / "d" / "blue.mod");
  const std::vector<uint8_t> written = ReadHostFile(root_ / "d" / "octagon.mod");
  const long data_at = 1084 + 1024L * g_song.pattern_count();
  ASSERT_GE(static_cast<long>(original.size()), data_at + sample_bytes);
  ASSERT_EQ(static_cast<long>(written.size()), data_at + sample_bytes);
  EXPECT_TRUE(std::equal(written.begin() + data_at, written.end(), original.begin() + data_at));
}

TEST_F(MainScreen, SaveUnderANewNameThroughRenameListsTheNewFile) {
  Run("dclick 250 " + std::to_string(RowY(2)) + "\nclick 250 " + std::to_string(RowY(1)) +
      "\nkey S\nkey x\nkey n\nkey r\ntext newsong\nkey Enter\nkey Q\n");
  EXPECT_TRUE(g_song.saved);
  EXPECT_TRUE(fs::exists(root_ / "d" / "newsong.mod"));
  EXPECT_EQ(ReadHostFile(root_ / "d" / "octagon.mod"),
            Bytes(Octagon()));
  // The file saved is the song's now, and stays selected.
  EXPECT_TRUE(TextShown(200, ListY(1), "NEWSONG .MOD", gfx::kGreen));
  const SongImage saved = ImageOfSong();
  ASSERT_TRUE(LoadModule("D:\\NEWSONG.MOD"));
  EXPECT_EQ(ImageOfSong(), saved);
}

TEST_F(MainScreen, AbortedSaveLeavesTheFileAndAsksAtQuit) {
  Run("dclick 250 " + std::to_string(RowY(0)) + "\nclick 250 " + std::to_string(RowY(1)) +
      "\nkey S\nkey x\nkey n\nkey a\nkey x\nkey Q\nkey y\n");
  EXPECT_FALSE(g_song.saved);
  EXPECT_EQ(ReadHostFile(root_ / "d" / "octagon.mod"),
            Bytes(Octagon()));
}

TEST_F(MainScreen, OpenMakesANewSong) {
  Run("key O\nkey Q\n");
  EXPECT_TRUE(g_song.loaded);
  EXPECT_TRUE(g_song.saved);
  EXPECT_EQ(g_song.name, "Brimwork");
  EXPECT_EQ(g_song.sample_count, 15);
  EXPECT_TRUE(StatusShows(0, "Current Mod File is Brimwork"));
}

TEST_F(MainScreen, NameRenamesTheSongInMemoryOnly) {
  Run("key N\nkey Q\n");  // no song: no prompt
  EXPECT_FALSE(g_song.loaded);
  Run("dclick 250 " + std::to_string(RowY(1)) +
      "\nkey N\ntext A Brand New Title!\nkey Enter\nkey Q\n");
  EXPECT_EQ(g_song.name, "A Brand New Title!");
  EXPECT_TRUE(g_song.saved);  // renaming is not a change that asks at quit
  EXPECT_TRUE(StatusShows(0, "Current Mod File is A Brand New Title!"));
  EXPECT_EQ(ReadHostFile(root_ / "d" / "octagon.mod"),
            Bytes(Octagon()));
}

// The line editing of the prompt: no key puts a character into the title that it does not
// stand for (an arrow used to give a zero byte and a letter).
TEST_F(MainScreen, TheTitlePromptEditsTheLine) {
  NewSong();
  Run("key N\ntext Tite\nkey Left\ntext l\nkey Up\nkey End\ntext !\nkey Enter\nkey Q\n");
  EXPECT_EQ(g_song.name, "Title!");
}

TEST_F(MainScreen, AKeyWithoutACharacterAnswersAMessageWhole) {
  UseFilesDrive(2);  // files that are no modules: loading one says so and waits for a key
  // PgDn's scan code left waiting would have read as "Q" and quit at once.
  Run("key Enter\nkey PgDn\nkey Down\nkey Q\n");
  EXPECT_FALSE(g_song.loaded);
  EXPECT_TRUE(TextShown(200, ListY(1), FileRow(2), gfx::kGreen));
}

// A held Load acts once: it enters SUB, and the button still down does not go on to load the
// module that is then selected there. " PgDn " held repeats.
TEST_F(MainScreen, HeldButtonsActOnceExceptThePagingLabels) {
  Run("key Down\nkey Down\nkey Down\nhold 100 170 4\nkey Q\n");
  EXPECT_TRUE(StatusShows(2, "Current Directory is D:\\SUB"));
  EXPECT_FALSE(g_song.loaded);
  UseFilesDrive(60);
  Run("hold 280 370 2\nkey Q\n");  // three pages of 14
  EXPECT_TRUE(TextShown(200, ListY(0), FileRow(43), gfx::kGreen));
}

TEST_F(MainScreen, ATitleOfBlanksIsNoName) {
  NewSong();
  g_song.name = std::string(20, ' ');
  Run("key Q\n");
  EXPECT_TRUE(StatusShows(0, "This Mod File has No Name"));
}

// A directory longer than the status line is shortened in its middle, and nothing is drawn
// past the cleared status area.
TEST_F(MainScreen, ALongDirectoryIsShortenedInTheMiddle) {
  fs::path deep = root_ / "d";
  for (int i = 0; i < 7; ++i) deep /= "longfold";
  fs::create_directories(deep / "end");
  g_start.start_directory = "D:\\LONGFOLD\\LONGFOLD\\LONGFOLD\\LONGFOLD\\LONGFOLD\\LONGFOLD\\LONGFOLD\\END";
  g_settings.goto_mod_dir = false;
  Run("key Q\n");
  EXPECT_TRUE(StatusShows(
      2, "Current Directory is D:\\LONGFOLD\\LONGFOLD\\LONGF...GFOLD\\LONGFOLD\\LONGFOLD\\END"));
  EXPECT_TRUE(AreaIs(631, 30, 639, 64, gfx::kBlack));
}

TEST_F(MainScreen, QuitWithUnsavedChangesAsksUntilYesOrNo) {
  NewSong();
  g_song.saved = false;
  // "x" asks again; "n" returns to the screen; the second "Q" asks anew; lower-case "y" quits.
  const std::string shot = (root_ / "quit.png").string();
  Run("key Q\nshot " + shot + "\nkey x\nkey n\nkey Q\nkey 7\nkey y\n");
  EXPECT_TRUE(g_song.loaded);
  EXPECT_TRUE(testing_screen::ShotShowsText(
      shot, 103, 106, " * Unsaved Mod File in Memory *  Quit Anyway (Y/N) ? ", gfx::kWhite));
}

TEST_F(MainScreen, WithoutASongTheEditingKeysDoNothing) {
  Run("key 1\nkey 2\nkey 3\nkey 4\nkey Q\n");
  EXPECT_FALSE(g_song.loaded);
  EXPECT_TRUE(StatusShows(2, "Current Directory is D:\\"));
}

TEST_F(MainScreen, MaskChangesKeepFoldersAndRefuseDrivesAndDirectories) {
  Run("key M\ntext *.xm\nkey Enter\nkey M\ntext D:*.MOD\nkey Enter\nkey M\ntext SUB\\*.MOD\n"
      "key Enter\nkey M\nkey Esc\nkey Q\n");
  EXPECT_TRUE(StatusShows(1, "Current Mask is *.XM"));
  EXPECT_TRUE(TextShown(200, ListY(0), "SUB         ", gfx::kGreen));
  EXPECT_TRUE(AreaIs(200, ListY(1), 375, ListY(1) + 7, gfx::kBlack));
}

TEST_F(MainScreen, EmptyListShowsNoFilesAndLoadAndSaveDoNothing) {
  UseFilesDrive(2);
  NewSong();
  Run("key M\ntext *.xm\nkey Enter\nkey L\nkey S\nkey Enter\nkey Q\n");
  EXPECT_TRUE(TextShown(255, 180, "No Files", gfx::kWhite));
  EXPECT_TRUE(g_song.saved);  // nothing was saved, so nothing cleared the flag
}

TEST_F(MainScreen, PathIntoTheFolderAndBackThroughDotDot) {
  Run("key P\ntext sub\nkey Enter\nkey Q\n");
  EXPECT_TRUE(StatusShows(2, "Current Directory is D:\\SUB"));
  EXPECT_TRUE(TextShown(200, ListY(0), "INNER   .MOD", gfx::kGreen));
  EXPECT_TRUE(TextShown(200, ListY(1), ".           ", gfx::kLightGrey));
  EXPECT_TRUE(TextShown(200, ListY(2), "..          ", gfx::kLightGrey));

  // Enter on "." rebuilds in place (the selection goes back to the top).
  Run("key P\ntext sub\nkey Enter\nkey Down\nkey Enter\nkey Q\n");
  EXPECT_TRUE(StatusShows(2, "Current Directory is D:\\SUB"));
  EXPECT_TRUE(TextShown(200, ListY(0), "INNER   .MOD", gfx::kGreen));

  Run("key P\ntext sub\nkey Enter\nkey Down\nkey Down\nkey Enter\nkey Q\n");
  EXPECT_TRUE(StatusShows(2, "Current Directory is D:\\"));
  EXPECT_TRUE(TextShown(200, ListY(0), "BLUE    .MOD", gfx::kGreen));
}

TEST_F(MainScreen, DoubleClickOnAFolderEntersIt) {
  Run("dclick 250 " + std::to_string(RowY(3)) + "\nkey Q\n");
  EXPECT_TRUE(StatusShows(2, "Current Directory is D:\\SUB"));
  EXPECT_FALSE(g_song.loaded);
}

TEST_F(MainScreen, SixteenEntriesPageDownByFourteen) {
  UseFilesDrive(16);
  Run("key Q\n");
  EXPECT_TRUE(TextShown(263, 369, " PgDn ", gfx::kBlack));
  EXPECT_TRUE(AreaIs(255, 100, 317, 131, gfx::kBlack));
  Run("click 280 370\nkey Q\n");  // the " PgDn " label
  EXPECT_TRUE(TextShown(200, ListY(0), FileRow(2), gfx::kGreen));
  EXPECT_TRUE(TextShown(200, ListY(14), FileRow(16), gfx::kWhite));
  EXPECT_TRUE(TextShown(263, 114, " PgUp ", gfx::kBlack));
  EXPECT_TRUE(AreaIs(255, 355, 317, 386, gfx::kBlack));
}

TEST_F(MainScreen, TwentyEntriesDownFromFifteenShowsTheLastFiveOnly) {
  UseFilesDrive(20);
  std::string script;
  for (int i = 0; i < 15; ++i) script += "key Down\n";
  // A double click on the sixth row, which shows nothing, must not reach any entry (a load of
  // these files would fail and wait for a key the script does not have).
  Run(script + "dclick 250 " + std::to_string(RowY(5)) + "\nkey Q\n");
  EXPECT_TRUE(TextShown(200, ListY(0), FileRow(16), gfx::kGreen));
  EXPECT_TRUE(TextShown(200, ListY(4), FileRow(20), gfx::kWhite));
  EXPECT_TRUE(AreaIs(200, ListY(5), 375, ListY(14) + 7, gfx::kBlack));
  EXPECT_FALSE(g_song.loaded);

  Run(script + "key Up\nkey Q\n");
  EXPECT_TRUE(TextShown(200, ListY(0), FileRow(1), gfx::kWhite));
  EXPECT_TRUE(TextShown(200, ListY(14), FileRow(15), gfx::kGreen));
}

// The page keys step by 14 and keep the last page full; the selection follows the top row.
TEST_F(MainScreen, PageKeysStepByFourteen) {
  const struct {
    int files;
    const char* script;
    int top;
  } cases[] = {
      {24, "key PgDn\n", 10},
      {24, "key PgDn\nkey PgUp\n", 1},
      {45, "key PgDn\nkey PgDn\n", 29},
      {45, "key PgDn\nkey PgDn\nkey PgUp\n", 15},
      {45, "key PgDn\nkey PgDn\nkey PgDn\n", 31},
  };
  UseFilesDrive(45);
  for (const auto& c : cases) {
    fs::remove_all(root_ / "f");
    fs::create_directories(root_ / "f");
    MakeFiles(c.files);
    Run(std::string(c.script) + "key Q\n");
    EXPECT_TRUE(TextShown(200, ListY(0), FileRow(c.top), gfx::kGreen)) << c.script;
  }
}

// With no file selected (a folder, or a folder without modules) Save asks for a file name: a new
// song can be saved anywhere. (Before, a selected folder was entered and nothing was saved.)
TEST_F(MainScreen, SaveWithNoFileSelectedAsksForAName) {
  fs::create_directories(root_ / "d" / "empty");
  const std::string shot = (root_ / "ask.png").string();
  Run("key O\nkey P\ntext empty\nkey Enter\nkey S\nshot " + shot + "\ntext new\nkey Enter\nkey Q\n");
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 103, 56, "Enter a File Name for the Mod File",
                                            gfx::kWhite));
  EXPECT_TRUE(fs::exists(root_ / "d" / "empty" / "new.mod"));
  EXPECT_TRUE(g_song.saved);
  EXPECT_TRUE(TextShown(200, ListY(0), "NEW     .MOD", gfx::kGreen));

  // SUB selected: Esc at the name saves nothing and stays where it was.
  Run("key O\nkey Down\nkey Down\nkey Down\nkey S\nkey Esc\nkey Q\n");
  EXPECT_TRUE(StatusShows(2, "Current Directory is D:\\"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "d" / "sub"), fs::directory_iterator()),
            1);
}

// A folder that cannot be listed is not entered, from the list or from Path, and a message
// says why (before, it was entered and showed an empty list with no way back but Path).
TEST_F(MainScreen, AFolderThatCannotBeListedIsNotEntered) {
  const fs::path locked = root_ / "d" / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::none);
  const std::string shot = (root_ / "locked.png").string();
  // D: lists BLUE, OCTAGON, XMIES, LOCKED, SUB.
  Run("key Down\nkey Down\nkey Down\nkey Enter\nshot " + shot + "\nkey x\nkey P\ntext locked\n"
      "key Enter\nkey x\nkey Q\n");
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 103, 106, " * Can't Read Folder LOCKED * ",
                                            gfx::kWhite));
  EXPECT_TRUE(StatusShows(2, "Current Directory is D:\\"));
}

TEST_F(MainScreen, TemporaryModuleGoesBeforeAnotherLoadEvenFromAnotherFolder) {
  fs::copy_file(root_ / "d" / "blue.mod", root_ / "d" / "temp.mod");
  fs::copy_file(root_ / "d" / "blue.mod", root_ / "d" / "sub" / "temp.mod");
  g_start.delete_module = true;
  g_start.load_path = "TEMP.MOD";  // as named on the command line, in the start directory
  Run("key P\ntext SUB\nkey Enter\ndclick 250 " + std::to_string(RowY(0)) + "\nkey Q\n");
  EXPECT_FALSE(fs::exists(root_ / "d" / "temp.mod"));
  EXPECT_TRUE(fs::exists(root_ / "d" / "sub" / "temp.mod"));
  EXPECT_FALSE(g_start.delete_module);
  EXPECT_EQ(Trimmed(g_song.name.str()), "x-mies");
}

TEST_F(MainScreen, LoadingTheTemporaryModuleItselfKeepsIt) {
  fs::copy_file(root_ / "d" / "blue.mod", root_ / "d" / "temp.mod");
  g_start.delete_module = true;
  g_start.load_path = "D:\\TEMP.MOD";
  Run("dclick 250 " + std::to_string(RowY(2)) + "\nkey Q\n");
  EXPECT_TRUE(g_song.loaded);
  EXPECT_EQ(Trimmed(g_song.name.str()), "blue damage");
  EXPECT_TRUE(fs::exists(root_ / "d" / "temp.mod"));
  EXPECT_TRUE(g_start.delete_module);  // still a temporary copy, deleted when done with
}

TEST_F(MainScreen, OpenDeletesTheTemporaryModuleAndRebuilds) {
  fs::copy_file(root_ / "d" / "blue.mod", root_ / "d" / "temp.mod");
  g_start.delete_module = true;
  g_start.load_path = "D:\\TEMP.MOD";
  Run("key O\nkey Q\n");
  EXPECT_FALSE(fs::exists(root_ / "d" / "temp.mod"));
  EXPECT_TRUE(TextShown(200, ListY(2), "XMIES   .MOD", gfx::kWhite));
  EXPECT_EQ(g_song.name, "Brimwork");
}

TEST_F(MainScreen, CompressedModulesFollowTheModulesUntilTheMaskChanges) {
  WriteHostFile(root_ / "d" / "song.zip", "archive");
  g_settings.compressors.push_back(Zip());
  Run("key Q\n");
  EXPECT_TRUE(TextShown(200, ListY(3), "SONG    .ZIP", gfx::kWhite));
  EXPECT_TRUE(TextShown(200, ListY(4), "SUB         ", gfx::kLightGrey));
  Run("key M\ntext *.MOD\nkey Enter\nkey Q\n");
  EXPECT_TRUE(TextShown(200, ListY(3), "SUB         ", gfx::kLightGrey));
}

TEST_F(MainScreen, SavingOntoAnArchiveWritesTheModuleBesideItAndHandsItToTheArchiver) {
  WriteHostFile(root_ / "d" / "song.zip", "archive");
  g_settings.compressors.push_back(Zip());
  NewSong();
  ASSERT_TRUE(input::LoadScriptText("key Down\nkey Down\nkey Down\nkey S\nkey x\nkey y\n"));
  EXPECT_EQ(testing_end::ExitCode([] { MainFileScreen(); }), 0);
  EXPECT_TRUE(g_song.saved);
  EXPECT_EQ(ReadHostFile(root_ / "d" / "song.mod").size(), 600u + 1024u);  // 15 samples, 1 pattern
  EXPECT_EQ(ReadHostFile(root_ / "d" / "song.zip").size(), 7u) << "module bytes went over the archive";
  EXPECT_NE(WrittenContinuation().contents.find("ZIP"), std::string::npos);
}

TEST_F(MainScreen, LeavingTheSampleManagerGoesBackToTheStartDirectory) {
  g_settings.goto_mod_dir = false;
  Run("key O\nkey P\ntext SUB\nkey Enter\nkey 1\nkey Q\nkey Q\nkey Y\n");
  EXPECT_TRUE(StatusShows(2, "Current Directory is D:\\"));
  EXPECT_TRUE(TextShown(200, ListY(0), "BLUE    .MOD", gfx::kGreen));
}

}  // namespace
