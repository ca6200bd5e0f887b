// The hand-offs: the batch lines of both examples and their edge cases, and the whole convey
// and compression runs, which end the program (so they run as death tests and the file they
// leave is checked afterwards).
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/shared_locks.h"
#include "shell/command_interpreter.h"
#include "song/handoff.h"
#include "song/module_files.h"
#include "song/song.h"
#include "tests/support/other_editor.h"
#include "tests/support/temp_drive.h"
#include "ui/events.h"
#include "ui/paths.h"
#include "ui/settings.h"

namespace {

using Lines = std::vector<std::string>;

// Fixture for tests that compare batch lines without running them. The line builders read the
// global settings and start flags, so a test sets up a case by changing g_settings or g_start
// before it calls them.
class HandOffLines : public testing::Test {
 protected:
  // Puts the process-wide globals back to a known state, so nothing set by an earlier test reaches
  // this one. ConveyEdgeCases also calls it between its cases.
  void SetUp() override {
    SetDefaultSettings();
    g_start = StartFlags{};
    g_settings.paths[kProgramDir] = "C:\\EDIT";
  }
  // Appends to the end of the list, so the first system added is compressors[0]. In the commands
  // (C) stands for the archive and (U) for the module inside it.
  static void AddZip(const std::string& extract, const std::string& add) {
    Compressor zip;
    zip.extension = "ZIP";
    zip.extract_command = extract;
    zip.add_command = add;
    g_settings.compressors.push_back(zip);
  }
  // Built anew at each call from the current settings, so a test must change the MODS path or swap
  // file name before calling it. With the MODS path "." it gives ".\SWAPFILE.MOD".
  static std::string Target() { return PathInConfiguredDirectory(kModsDir, g_settings.swap_file_name); }
};

TEST_F(HandOffLines, ConveyExample) {
  // The MODS path "." names no drive, so "CD ." comes straight after the echo line. The play
  // command gets the bare file name, because the batch file is in the MODS directory by then; the
  // restart line gets the path as seen from the program directory.
  EXPECT_EQ(ConveyBatchLines(Target()),
            (Lines{"@Echo Off", "CD .", "C:\\MP SWAPFILE.MOD", "C:", "CD C:\\EDIT",
                   "TRAXEL /L:.\\SWAPFILE.MOD"}));
}

TEST_F(HandOffLines, ExtractExample) {
  AddZip("UNPACK (C)", "");
  // The restart names the module expected from the archive, SONG.ZIP becoming SONG.MOD, and /D
  // tells the new run that this module is a temporary copy.
  EXPECT_EQ(CompressionBatchLines("C:\\MODS\\SONG.ZIP", CompressionStep::kExtract),
            (Lines{"@Echo Off", "C:", "CD C:\\MODS", "UNPACK C:\\MODS\\SONG.ZIP", "C:",
                   "CD C:\\EDIT", "TRAXEL /D /L:\"C:\\MODS\\SONG.MOD\""}));
}

TEST_F(HandOffLines, ConveyEdgeCases) {
  const struct {
    const char* what;
    // Runs after the defaults are restored, so it states just the difference from them.
    std::function<void()> set;
    // Zero-based index into the batch lines. A MODS path with a drive adds a drive line near the
    // top, which moves the restart line from 5 to 6.
    std::size_t line;
    std::string expected;
  } cases[] = {
      {"command without *", [] { g_settings.convey.command = "C:\\MP"; }, 2, "C:\\MP"},
      {"only the first * replaced", [] { g_settings.convey.command = "play * *"; }, 2,
       "play SWAPFILE.MOD *"},
      {"plain start", [] { g_start.plain_start = true; }, 0, "Echo Off"},
      {"plain start passed on", [] { g_start.plain_start = true; }, 5, "TRAXEL /O /L:.\\SWAPFILE.MOD"},
      {"temporary copy passed on", [] { g_start.delete_module = true; }, 5,
       "TRAXEL /D /L:.\\SWAPFILE.MOD"},
      {"MODS path ending in a backslash", [] { g_settings.paths[kModsDir] = "D:\\MUSIC\\"; }, 6,
       "TRAXEL /L:D:\\MUSIC\\SWAPFILE.MOD"},
      {"MODS drive made current before CD", [] { g_settings.paths[kModsDir] = "D:\\MUSIC"; }, 1, "D:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this reset each case would inherit the changes of the cases before it.
    SetUp();
    c.set();
    // Target() has to come after c.set(), since a case may move the MODS directory.
    const Lines lines = ConveyBatchLines(Target());
    // Stops the test before the index below could run past the end of a batch that came out too
    // short.
    ASSERT_GT(lines.size(), c.line);
    EXPECT_EQ(lines[c.line], c.expected);
  }
}

TEST_F(HandOffLines, ProgramDirectoryWithoutDriveHasNoDriveLine) {
  g_settings.paths[kProgramDir] = ".";
  EXPECT_EQ(ConveyBatchLines(Target()),
            (Lines{"@Echo Off", "CD .", "C:\\MP SWAPFILE.MOD", "CD .", "TRAXEL /L:.\\SWAPFILE.MOD"}));
}

TEST_F(HandOffLines, CompressionEdgeCases) {
  AddZip("unzip -o (C)", "zip -j (C)");
  // Index 3 is the archiver's command: the echo line, the drive line and the CD line come before
  // it.
  EXPECT_EQ(CompressionBatchLines("C:\\MODS\\SONG.ZIP", CompressionStep::kExtract)[3],
            "unzip -o C:\\MODS\\SONG.ZIP");
  // For packing, the path passed in is the module, and (C) becomes the same path with the system's
  // extension: SONG.MOD gives SONG.ZIP.
  EXPECT_EQ(CompressionBatchLines("C:\\MODS\\SONG.MOD", CompressionStep::kAdd)[3],
            "zip -j C:\\MODS\\SONG.ZIP");
  g_settings.compressors[0].extract_command = "x (U)";
  // Placeholders match in either case, and just the first of each kind is replaced: (u) and (c)
  // are filled in, while the second archive mark, (C), stays as text.
  g_settings.compressors[0].add_command = "a (u) (c) (C)";
  EXPECT_EQ(CompressionBatchLines("C:\\MODS\\SONG.ZIP", CompressionStep::kExtract)[3], "x \"SONG.MOD\"");
  EXPECT_EQ(CompressionBatchLines("C:\\MODS\\SONG.MOD", CompressionStep::kAdd)[3],
            "a SONG.MOD C:\\MODS\\SONG.ZIP (C)");

  // The root keeps its backslash and the restart line needs no separator.
  g_settings.compressors[0].add_command = "PACK (C) (U)";
  EXPECT_EQ(CompressionBatchLines("C:\\SONG.MOD", CompressionStep::kAdd),
            (Lines{"@Echo Off", "C:", "CD C:\\", "PACK C:\\SONG.ZIP SONG.MOD", "C:", "CD C:\\EDIT",
                   "TRAXEL /D /L:C:\\SONG.MOD"}));
  // A module saved under another extension is the one packed and reloaded.
  EXPECT_EQ(CompressionBatchLines("C:\\M\\SONG.NST", CompressionStep::kAdd)[3], "PACK C:\\M\\SONG.ZIP SONG.NST");

  g_start.plain_start = true;
  EXPECT_EQ(CompressionBatchLines("C:\\SONG.MOD", CompressionStep::kAdd)[0], "Echo Off");
  // The flags have a fixed order, with /O ahead of /D.
  EXPECT_EQ(CompressionBatchLines("C:\\SONG.MOD", CompressionStep::kAdd)[6], "TRAXEL /O /D /L:C:\\SONG.MOD");
  // Long paths are written whole: the 255-character cut is never reached by 79-character fields.
  g_settings.paths[kProgramDir] = "D:\\" + std::string(76, 'P');
  // "D:\" and 76 letters make 79 characters, the full length of a path field.
  EXPECT_EQ(CompressionBatchLines("C:\\SONG.MOD", CompressionStep::kAdd)[5], "CD D:\\" + std::string(76, 'P'));
}

TEST_F(HandOffLines, NoSystemForTheExtensionGivesNoLines) {
  // An empty list is how the builder says that no system fits. Here none is configured at all;
  // below, ZIP is configured but the archive is an LHA.
  EXPECT_TRUE(CompressionBatchLines("C:\\SONG.MOD", CompressionStep::kAdd).empty());
  AddZip("unzip (C)", "zip (C) (U)");
  EXPECT_TRUE(CompressionBatchLines("C:\\SONG.LHA", CompressionStep::kExtract).empty());
}

// Unpacking only: a save packs nothing (an empty add command would restart on the module as a
// temporary copy and delete it); packing takes the first system that can pack.
TEST_F(HandOffLines, OnlySystemsWithAnAddCommandPack) {
  AddZip("unzip (C)", "");
  EXPECT_FALSE(PacksAfterSave());
  EXPECT_TRUE(CompressionBatchLines("C:\\SONG.MOD", CompressionStep::kAdd).empty());
  EXPECT_TRUE(CompressionBatchLines("C:\\M\\SONG.MOD", CompressionStep::kAdd, "C:\\M\\OLD.ZIP").empty());
  Compressor lha;
  lha.extension = "LHA";
  lha.add_command = "lha a (C) (U)";
  g_settings.compressors.push_back(lha);
  EXPECT_TRUE(PacksAfterSave());
  EXPECT_EQ(CompressionBatchLines("C:\\SONG.MOD", CompressionStep::kAdd)[3], "lha a C:\\SONG.LHA SONG.MOD");
}

TEST_F(HandOffLines, CompressedNames) {
  // Empty commands are enough here, because the extension alone decides whether a name counts as
  // compressed.
  AddZip("", "");
  g_settings.compressors.push_back(g_settings.compressors[0]);
  g_settings.compressors[1].extension = "LHA";
  const struct {
    // Case does not matter, and a directory called A.ZIP does not make the file inside it
    // compressed.
    const char* path;
    bool compressed;
  } cases[] = {{"C:\\MODS\\SONG.ZIP", true}, {"song.zip", true}, {"SONG.LHA", true},
               {"SONG.MOD", false},         {"SONG", false},    {"C:\\A.ZIP\\SONG", false},
               {"SONG.ZIPX", true}};  // split keeps four characters of the extension: ".ZIP"
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsCompressedName(c.path), c.compressed);
  }
}

// The runs that end the program: a temporary drive T: holds the program directory and MODS.
class HandOffRun : public HandOffLines {
 protected:
  // The base SetUp must run first, as it resets the settings and would undo the T: paths set after
  // it.
  void SetUp() override {
    HandOffLines::SetUp();
    g_settings.paths[kProgramDir] = "T:\\";
    g_settings.paths[kModsDir] = "T:\\MODS";
    g_settings.paths[kSamplesDir] = "T:\\";
    ASSERT_TRUE(drive_.MakeHostDirectory("mods"));
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
    MouseDetect();
    InitialiseSignatureTable();
    InitialiseSongState();
    NewSong();
  }
  // The song is global and outlives the fixture, so its patterns are released and it is marked as
  // not loaded before the next test.
  void TearDown() override {
    FreeAllPatterns();
    g_song.loaded = false;
    gfx::CloseScreen();
  }
  TempDrive drive_;
};

TEST_F(HandOffRun, ConveySavesTheSwapFileAndWritesTheBatchFile) {
  // EXPECT_EXIT runs the statement in a child process. The child's memory is lost when it ends,
  // but its files stay on the temporary drive, where the parent reads them.
  EXPECT_EXIT(ConveySong(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(drive_.ReadHostFile("traxcont.bat"),
            "@Echo Off\r\nT:\r\nCD T:\\MODS\r\nC:\\MP SWAPFILE.MOD\r\nT:\r\nCD T:\\\r\n"
            "TRAXEL /L:T:\\MODS\\SWAPFILE.MOD\r\n");
  // A new song has 15 samples, giving a header of 20 + 15 * 30 + 130 = 600 bytes, then one pattern
  // of 64 rows * 4 tracks * 4 bytes = 1024, and no sample data.
  EXPECT_EQ(drive_.ReadHostFile("mods/swapfile.mod").size(), 600u + 1024u);
}

TEST_F(HandOffRun, RelativeModsPathIsTakenFromTheProgramDirectory) {
  g_settings.paths[kModsDir] = "MODS";
  drive_.MakeHostDirectory("elsewhere");
  // Makes the current directory differ from the program directory, so that the two ways of
  // resolving "MODS" lead to different files.
  dos::ChangeDirectory("T:\\ELSEWHERE");
  EXPECT_EXIT(ConveySong(), testing::ExitedWithCode(0), "");
  EXPECT_TRUE(drive_.HostFileExists("mods/swapfile.mod"));
  EXPECT_FALSE(drive_.HostFileExists("elsewhere/swapfile.mod"));
  // The restart may keep the relative path, because the batch file returns to the program
  // directory before it starts the editor.
  EXPECT_NE(drive_.ReadHostFile("traxcont.bat").find("TRAXEL /L:MODS\\SWAPFILE.MOD\r\n"), std::string::npos);
}

TEST_F(HandOffRun, ConveyKeepsTheTemporaryCopyForSaveAndTellsTheRestart) {
  drive_.WriteHostFile("mods/copy.mod", "x");
  // Together with load_path this marks COPY.MOD as a temporary copy belonging to the editor.
  g_start.delete_module = true;
  g_start.load_path = "T:\\MODS\\COPY.MOD";
  g_song.saved = false;
  dos::ChangeDirectory("T:\\MODS");
  // If ConveySong returned instead of ending the program, the exit code would be 1 and the test
  // would fail.
  EXPECT_EXIT(
      {
        ConveySong("COPY.MOD");
        std::exit(1);
      },
      testing::ExitedWithCode(0), "");
  // The copy is what Save writes and packs after the restart; it goes when the song does.
  EXPECT_TRUE(drive_.HostFileExists("mods/copy.mod"));
  EXPECT_NE(drive_.ReadHostFile("traxcont.bat").find("TRAXEL /D /L:"), std::string::npos);
  // The continuation lives in the child's memory, so the child has to print it itself. It goes to
  // stderr, the stream EXPECT_EXIT matches, and the pattern needs doubled backslashes because it
  // is a regular expression.
  EXPECT_EXIT(
      {
        machine::AddExitProcedure([] {
          std::fputs(WrittenContinuation().resume.c_str(), stderr);
        });
        ConveySong("COPY.MOD");
      },
      testing::ExitedWithCode(0),
      "unsaved\ndirectory=T:\\\\MODS\nselect=COPY.MOD\nkept=T:\\\\MODS\\\\COPY.MOD\n");

  // A second convey: the temporary copy is the swap file just saved again.
  g_start.load_path = "T:\\MODS\\SWAPFILE.MOD";
  // Here the old temporary copy and the new swap file are the same file, so deleting the copy
  // would lose the song just saved.
  EXPECT_EXIT(ConveySong(), testing::ExitedWithCode(0), "");
  EXPECT_TRUE(drive_.HostFileExists("mods/swapfile.mod"));
}

TEST_F(HandOffRun, BatchFileChangedAfterTheHandOffIsNotRun) {
  g_settings.convey.command = "NOSUCHPROGRAM *";
  // The exit procedure added last runs first: the batch file is overwritten, and then
  // RunWrittenContinuation finds that it no longer matches what was written.
  EXPECT_EXIT(
      {
        machine::AddExitProcedure(RunWrittenContinuation);
        machine::AddExitProcedure([this] { drive_.WriteHostFile("traxcont.bat", "@Echo Off\r\nTRAXEL\r\n"); });
        ConveySong();
      },
      testing::ExitedWithCode(0), "TRAXCONT.BAT was changed after the editor wrote it; not run");
}

TEST_F(HandOffRun, TemporaryCopiesGoAllButTheOneLoaded) {
  drive_.WriteHostFile("mods/swapfile.mod", "x");
  drive_.WriteHostFile("mods/song.mod", "x");
  g_start.delete_module = true;
  g_start.load_path = "T:\\MODS\\SWAPFILE.MOD";
  // Two temporary files exist at once: the one loaded, in load_path, and an earlier copy, in
  // kept_module.
  g_start.kept_module = "T:\\MODS\\SONG.MOD";
  // Loading the kept copy: the swap file goes, the copy is now the temporary module.
  EXPECT_TRUE(DeleteTemporaryModules("T:\\MODS\\SONG.MOD"));
  EXPECT_FALSE(drive_.HostFileExists("mods/swapfile.mod"));
  EXPECT_TRUE(drive_.HostFileExists("mods/song.mod"));
  // Still set, because the flag now speaks for the kept copy, whose path has moved from
  // kept_module to load_path.
  EXPECT_TRUE(g_start.delete_module);
  EXPECT_EQ(g_start.load_path, "T:\\MODS\\SONG.MOD");
  EXPECT_TRUE(g_start.kept_module.empty());
  EXPECT_TRUE(DeleteTemporaryModules());
  EXPECT_FALSE(drive_.HostFileExists("mods/song.mod"));
  EXPECT_FALSE(g_start.delete_module);
  // With nothing left to delete the result is false, so a repeated call does no harm.
  EXPECT_FALSE(DeleteTemporaryModules());
}

TEST_F(HandOffRun, ASwapFileAnotherEditorsConveyUsesStays) {
  drive_.WriteHostFile("mods/swapfile.mod", "x");
  const std::string mods = drive_.HostPath("mods");
  OtherEditor conveying({[&] { return sharedlock::TakeFolder(mods); },
                         [] { sharedlock::ReleaseFolders(); return true; }});
  ASSERT_TRUE(conveying.Step()) << "an editor of another program directory conveys through it";
  g_start.delete_module = true;
  g_start.load_path = "T:\\MODS\\SWAPFILE.MOD";
  EXPECT_FALSE(DeleteTemporaryModules());
  EXPECT_TRUE(drive_.HostFileExists("mods/swapfile.mod"));
  ASSERT_TRUE(conveying.Step()) << "it is back with its song";
  g_start.delete_module = true;
  EXPECT_TRUE(DeleteTemporaryModules());
  EXPECT_FALSE(drive_.HostFileExists("mods/swapfile.mod"));
}

TEST_F(HandOffLines, PackingIntoAGivenArchiveUsesItsSystem) {
  AddZip("unzip (C)", "zip -j (C) (U)");
  Compressor lha;
  lha.extension = "LHA";
  lha.add_command = "lha a (C) (U)";
  g_settings.compressors.push_back(lha);
  // The third argument names the archive, and its extension picks the system: the LHA command is
  // used although ZIP comes first in the list.
  const Lines lines = CompressionBatchLines("C:\\M\\SONG.MOD", CompressionStep::kAdd, "C:\\M\\OLD.LHA");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "lha a C:\\M\\OLD.LHA SONG.MOD");
  EXPECT_EQ(lines[6], "TRAXEL /D /L:C:\\M\\SONG.MOD");
}

TEST_F(HandOffRun, ConveyReturnsWhenNothingWasSaved) {
  FreeAllPatterns();
  g_song.loaded = false;
  // Called without EXPECT_EXIT, since convey must return here; ending the program would take the
  // whole test run with it.
  ConveySong();
  EXPECT_FALSE(drive_.HostFileExists("traxcont.bat"));
  EXPECT_TRUE(WrittenContinuation().dos_path.empty());
}

TEST_F(HandOffRun, SwapFilePathThatWouldBeCutIsRefused) {
  g_settings.paths[kModsDir] = "T:\\" + std::string(67, 'M');  // 80 with the swap file name
  // Supplies the key that dismisses the refusal message.
  ASSERT_TRUE(input::LoadScriptText("key x\n"));
  ConveySong();
  EXPECT_TRUE(WrittenContinuation().dos_path.empty());
  EXPECT_FALSE(drive_.HostFileExists("traxcont.bat"));
}

TEST_F(HandOffRun, ConveyReportsABatchFileThatCannotBeCreated) {
  g_settings.paths[kProgramDir] = "T:\\MISSING";
  ASSERT_TRUE(input::LoadScriptText("key x\n"));
  ConveySong();  // the message box takes the key and convey returns
  // The song is saved before the batch file is attempted, so the swap file exists even though the
  // hand-off failed.
  EXPECT_TRUE(drive_.HostFileExists("mods/swapfile.mod"));
  EXPECT_TRUE(WrittenContinuation().dos_path.empty());
}

// An archive on a disk that cannot be written (a CD): nothing is unpacked or loaded, and the
// load says why instead of reading the archive as a module.
TEST_F(HandOffRun, AnArchiveInAFolderThatCannotBeWrittenLoadsNothingAndSaysWhy) {
  AddZip("unzip -o (C)", "zip -j (C) (U)");
  drive_.MakeHostDirectory("mods/cd");
  const std::string cd = drive_.HostPath("mods/cd");
  if (mount("none", cd.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a read-only file system here (needs root)";
  const std::unique_ptr<const char, int (*)(const char*)> mounted(cd.c_str(), umount);
  drive_.WriteHostFile("mods/cd/song.zip", "PK");
  ASSERT_EQ(mount(nullptr, cd.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  const LoadResult result = LoadModule("T:\\MODS\\CD\\SONG.ZIP");
  EXPECT_FALSE(result.loaded);
  EXPECT_EQ(result.message, " * Can't Unpack SONG.ZIP: Unable to Write in T:\\MODS\\CD\\ * No Mod Loaded. ");
  EXPECT_TRUE(WrittenContinuation().dos_path.empty());
  EXPECT_FALSE(drive_.HostFileExists("traxcont.bat"));
}

// The archiver runs in a fresh folder beside the archive that only the user may enter.
TEST_F(HandOffRun, ExtractWritesTheBatchFileAndTellsTheUser) {
  AddZip("unzip -o (C)", "zip -j (C) (U)");
  drive_.WriteHostFile("mods/song.zip", "PK");
  EXPECT_EXIT(
      {
        if (std::freopen("/dev/stderr", "w", stdout) == nullptr) std::abort();
        HandOffCompression("T:\\MODS\\SONG.ZIP", CompressionStep::kExtract);
      },
      testing::ExitedWithCode(0), "Decompressing File\n\n *Please Wait");
  EXPECT_EQ(drive_.ReadHostFile("traxcont.bat"),
            "@Echo Off\r\nT:\r\nCD T:\\MODS\\TRAXEL~1\r\nunzip -o T:\\MODS\\SONG.ZIP\r\nT:\r\n"
            "CD T:\\\r\nTRAXEL /D /L:\"T:\\MODS\\song.mod\"\r\n");
  std::vector<std::filesystem::path> made;
  for (const auto& entry : std::filesystem::directory_iterator(drive_.HostPath("mods"))) {
    if (entry.path().filename().string().starts_with(".traxel-unpack-")) made.push_back(entry.path());
  }
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(std::filesystem::status(made[0]).permissions(), std::filesystem::perms::owner_all);
}

// The archiver is asked for the member under the archive's own host name, quoted as one word;
// a name that a batch word or a DOS path cannot hold falls back to the 8.3 base.
TEST_F(HandOffRun, ExtractAsksForTheMemberByTheArchiveName) {
  AddZip("unzip (C) (U)", "");
  const struct {
    std::string archive;
    std::string member;
    std::string asked = "";  // the pattern the archiver gets, when not the member itself
  } cases[] = {
      {"My Song (v2).zip", "My Song (v2).mod"},
      {"LOUD.ZIP", "LOUD.MOD"},
      {"say \"hi\".zip", "SAY_HI~1.mod"},
      {"a*b?.zip", "A_B_~1.mod"},  // a DOS path would read them as wildcards
      // An archive named after its module keeps the module's name, not NAME.MOD.mod.
      {"song.MOD.zip", "song.MOD"},
      // A leading '-' is bracketed so that it is never read as an option, and wildcards so
      // that they match only themselves.
      {"-d x.zip", "-d x.mod", "[-]d x.mod"},
      {"hat[2]-.zip", "hat[2]-.mod", "hat[[]2]-.mod"},
      // A name the batch line would cut inside.
      {std::string(40, '[') + ".zip", "______~1.mod"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    ASSERT_TRUE(drive_.WriteHostFile("mods/" + c.archive, "PK"));
    std::string archive;
    ASSERT_TRUE(dos::DosPathOfHost(drive_.HostPath("mods/" + c.archive), archive));
    const Lines lines = CompressionBatchLines(archive, CompressionStep::kExtract);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "unzip " + archive + " \"" + (c.asked.empty() ? c.member : c.asked) + "\"");
    EXPECT_EQ(lines[6], "TRAXEL /D /L:\"T:\\MODS\\" + c.member + "\"");
  }
}

TEST_F(HandOffRun, PackingABareNameUsesItsFullPath) {
  AddZip("", "zip -j (C) (U)");
  dos::ChangeDirectory("T:\\MODS");
  // Screen text is sent to /dev/null, as this test looks just at the batch file.
  EXPECT_EXIT(
      {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
        HandOffCompression("song.mod", CompressionStep::kAdd);
      },
      testing::ExitedWithCode(0), "");
  // The bare name is completed from the current directory, T:\MODS, which gives both the CD line
  // and the archive's path.
  EXPECT_NE(drive_.ReadHostFile("traxcont.bat").find("\r\nCD T:\\MODS\r\nzip -j T:\\MODS\\SONG.ZIP SONG.MOD\r\n"),
            std::string::npos);
}

TEST_F(HandOffRun, CompressionWithoutSystemsReturns) {
  HandOffCompression("T:\\MODS\\SONG.MOD", CompressionStep::kAdd);
  EXPECT_FALSE(drive_.HostFileExists("traxcont.bat"));
}

}  // namespace
