// The text-mode screens: the status box as laid out, the memory fields and the split-memory
// refusal from the emulated memory figures, the speed classes, and the configuration report
// as it reaches a pipe (pauses neither write nor wait there).
#include <gtest/gtest.h>

#include <cstdlib>

#include "pictures/pictures.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "shell/startup_screen.h"
#include "song/song.h"
#include "ui/events.h"
#include "ui/settings.h"

namespace {

// Reads width characters of one screen row. Columns count from 1 and the string from 0, hence the
// minus one: Field(15, 5, 30) starts at index 14. A column of 0 would wrap to a huge index and
// make substr throw; a width past the row's end just gives a shorter string.
std::string Field(int column, int row, std::size_t width) {
  return textscreen::RowText(row).substr(static_cast<std::size_t>(column - 1), width);
}

// Figures are in bytes: a single number, or the total and the largest block separated by a comma.
// The variable has to be set before InitMemory, which takes the figures from it, and the
// overwriting setenv lets one test call this twice.
void UseMemory(const char* figures) {
  setenv("TRAXEL_MEMORY", figures, 1);
  machine::InitMemory();
}

// Settings, signatures, pictures and the screen are globals shared by the whole test program, so
// SetUp puts them back before a test runs. That is why the report tests can change g_settings and
// leave it changed.
class StartupScreen : public testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSettings();
    InitialiseSignatureTable();
    InitPictureStore();
    MouseAvailable = false;
    textscreen::ClearForTextMode();  // no half line of another test is left to be written out
  }
  // The variable goes first, so that InitMemory drops the emulated figures instead of reading them
  // again.
  void TearDown() override {
    unsetenv("TRAXEL_MEMORY");
    machine::InitMemory();
  }
};

TEST_F(StartupScreen, BoxFieldsAndShadow) {
  // 460800 / 1024 = 450 kb. With no second figure the largest block equals the total, so rows 7
  // and 8 both show 450.
  UseMemory("460800");
  ShowStartupScreen();
  EXPECT_EQ(textscreen::RowText(1).substr(0, 45), "   Brimwork Mod Editor / Creator     Ver 1.25");
  EXPECT_EQ(textscreen::CellAt(1, 1).foreground, 0);
  EXPECT_EQ(textscreen::CellAt(80, 1).background, 7);  // white as a background shows light grey
  EXPECT_EQ(Field(15, 5, 30), "\xC9" + std::string(20, '\xCD') + " Loading ");
  EXPECT_EQ(Field(65, 5, 1), "\xBB");
  EXPECT_EQ(Field(15, 17, 1), "\xC8");
  // 51 characters from column 15 end at column 65, so this takes in both side borders of the box.
  EXPECT_EQ(Field(15, 7, 51), "\xBA  Memory Total      450  kb                      \xBA");
  EXPECT_EQ(Field(36, 8, 3), "450");
  EXPECT_EQ(Field(50, 12, 5), "(540)");
  EXPECT_EQ(Field(36, 14, 7), "Unknown");
  EXPECT_EQ(textscreen::CellAt(40, 10).background, 7);
  EXPECT_EQ(textscreen::CellAt(40, 10).foreground, 15);
  // The box covers columns 15 to 65 and rows 5 to 17. Its shadow is the same area moved two
  // columns right and one row down, so it reaches column 67 and row 18 and starts at column 17;
  // column 16 of row 18 keeps the screen's blue.
  EXPECT_EQ(textscreen::CellAt(66, 6).background, 0);   // shadow right
  EXPECT_EQ(textscreen::CellAt(67, 18).background, 0);
  EXPECT_EQ(textscreen::CellAt(17, 18).background, 0);  // shadow below
  EXPECT_EQ(textscreen::CellAt(16, 18).background, 1);
  EXPECT_EQ(textscreen::CellAt(40, 20).background, 1);
  EXPECT_EQ(PictureCapacity, 540);
}

// Both sides of the limit for a total of 600000: a largest block of 200000 passes, one byte less
// is refused.
TEST_F(StartupScreen, LargestBlockDecidesSplitMemory) {
  UseMemory("600000,200000");
  EXPECT_TRUE(ReportMemory());
  UseMemory("600000,199999");
  EXPECT_FALSE(ReportMemory());
  // The blanks after the word show that nothing of the first call's figure is left in the field.
  EXPECT_EQ(Field(36, 7, 9), "Split    ");
}

using StartupScreenDeathTest = StartupScreen;

// GoogleTest runs suites whose names end in DeathTest before the others, which is the reason for
// the alias of the fixture.
TEST_F(StartupScreenDeathTest, SplitMemoryEndsTheProgram) {
  UseMemory("600000,1000");
  // The statement runs in a child process, and only its stderr is matched against the pattern, so
  // stdout is sent there first. If that fails, abort ends the child by a signal, which cannot pass
  // for exit code 1.
  EXPECT_EXIT(
      {
        if (std::freopen("/dev/stderr", "w", stdout) == nullptr) std::abort();
        ShowStartupScreen();
      },
      testing::ExitedWithCode(1), "  Error:  Memory not in Contiguous Blocks");
}

// The cases sit on both sides of the limits at 2, 2000 and 3500.
TEST(SpeedClass, Thresholds) {
  const struct {
    int32_t count;
    const char* name;
  } cases[] = {{1, "Unknown"}, {2, "Slow"}, {1999, "Slow"}, {2000, "Medium"}, {3499, "Medium"}, {3500, "Fast"}};
  for (const auto& c : cases) EXPECT_EQ(SpeedClass(c.count), c.name) << c.count;
}

// GoogleTest allows one stdout capture at a time, so the capture is started and ended within this
// call.
std::string Report() {
  testing::internal::CaptureStdout();
  ShowConfigReport();
  return testing::internal::GetCapturedStdout();
}

TEST_F(StartupScreen, ReportWithoutCompressionOrSamples) {
  const std::string report = Report();
  // With no compressors the convey line follows the heading directly.
  EXPECT_NE(report.find("Mod Convey File is SWAPFILE.MOD.\n\n"
                        "The following compression systems are recognised:\n\n"
                        "Convey  1: Mod Play Path is C:\\MP *.\n\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("No Sample Name to File Name Definitions Found.\n\n"
                        "31 Sample Mod File Signature is \"M.K.\".\n\n"
                        "31 Sample Mod File Signature is \"FLT4\".\n\n"
                        "31 Sample Mod File Signature is \"BRWK\".\n\n"),
            std::string::npos);
}

TEST_F(StartupScreen, ReportOfEverySetting) {
  g_settings.sample_upcase = false;
  g_settings.compress_mods = true;
  g_settings.default_sample_volume = 40;
  // Counted from 1 in the signature list: 2 is FLT4, the one named in the expected text.
  g_settings.best_signature = 2;
  g_settings.paths[kProgramDir] = "Z:";
  g_settings.paths[kModsDir] = "C:\\MUSIC";
  g_settings.convey.label = "OpenMPT";
  g_settings.convey.command = "openmpt123 *";
  Compressor zip;
  zip.extension = "ZIP";
  // The report prints the commands as they are written, with (C) and (U) left unreplaced.
  zip.extract_command = "unzip -o (C)";
  zip.add_command = "zip -j (C) (U)";
  g_settings.compressors.push_back(zip);
  g_settings.refused_compressors.push_back("MOD");
  g_settings.sample_map.push_back({"PIANO", "PIANO.SAM", -1});
  // Only the count is set, no picture is loaded: 3 pictures of 512 bytes are 1536 bytes, the 1.5
  // kb expected below.
  PictureCount = 3;
  // The whole text is compared, so alignment and blank lines count too. The two paths not set
  // above are expected as a lone ".".
  const std::string expected =
      "\n"
      "Brimwork Mod Editor / Creator.                          Current INI Setup\n"
      "\n"
      "Sample Name to File Name UpperCase is Off.\n"
      "             Display Extra Buttons is On.\n"
      "              Display Sample Sizes is On.\n"
      "        Delete Unused Sample Names is Off.\n"
      "          Compress Mods After Save is On.\n"
      "   Swap Mod File Overwrite Warning is On.\n"
      "Samples of Size 0 Treated as Inactive On.\n"
      "         Delete ST from File Names is On.\n"
      "        Delete All Temporary Files is On.\n"
      "  Delete Mod After (De)compression is Off.\n"
      " Calculate Notes / Octaves at Load is Off.\n"
      " Automatically go to Mod Directory is On.\n"
      "                  The Mouse Option is On.\n"
      "             Wait on Status Screen is On.\n"
      "             Default Sample Volume is 40.\n"
      "\n"
      "                   Mod Convey File is SWAPFILE.MOD.\n"
      "\n"
      "The following compression systems are recognised:\n"
      "\n"
      "                                       ZIP\n"
      "  Extract: unzip -o (C)\n"
      "      Add: zip -j (C) (U)\n"
      "\n"
      "                                       MOD\n"
      "  Refused: the editor's own modules have this extension.\n"
      "\n"
      "Convey  1: OpenMPT Path is openmpt123 *.\n"
      "\n"
      "The 31 Sample Mods will have a Mod signature of FLT4\n"
      "\n"
      "Program Path is Z:\n"
      "Picture Path is .\n"
      "Sample  Path is .\n"
      "Mod     Path is C:\\MUSIC\n"
      "\n"
      "3 pictures were loaded, using   1.5 kb.\n"
      "\n"
      "PIANO  ->  PIANO.SAM\n"
      "\n"
      "31 Sample Mod File Signature is \"M.K.\".\n"
      "\n"
      "31 Sample Mod File Signature is \"FLT4\".\n"
      "\n"
      "31 Sample Mod File Signature is \"BRWK\".\n"
      "\n"
      "31 Sample Mod File Signature is \"M!K!\".\n"
      "\n"
      "31 Sample Mod File Signature is \"M&K!\".\n"
      "\n"
      "31 Sample Mod File Signature is \"4CHN\".\n"
      "\n";
  EXPECT_EQ(Report(), expected);
  // Reached even after a mismatch, since EXPECT_EQ does not leave the test, so the made-up count
  // does not stay behind.
  PictureCount = 0;
}

// The line says what a save does, whatever COMPRESSMODS says: it packs when a system can.
TEST_F(StartupScreen, ReportSaysWhetherASavePacks) {
  const std::string line = "          Compress Mods After Save is ";
  Compressor zip;
  zip.extension = "ZIP";
  zip.extract_command = "unzip -o (C)";
  g_settings.compress_mods = true;
  g_settings.compressors.push_back(zip);
  // The setting is on, but the one system can only extract, so a save cannot pack.
  EXPECT_NE(Report().find(line + "Off.\n"), std::string::npos);
  g_settings.compress_mods = false;
  // The list holds its own copy of zip, so the add command is set on the stored entry. With it the
  // line reads On although the setting is now off.
  g_settings.compressors.back().add_command = "zip -j (C) (U)";
  EXPECT_NE(Report().find(line + "On.\n"), std::string::npos);
}

}  // namespace
