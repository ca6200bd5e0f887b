// Reading "TRAXEL.INI": the rules of each section as tables of small files, the check with its
// two failures (which end the program), and the file in the PROGRAM path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <sys/stat.h>

#include "pictures/pictures.h"
#include "platform/dos_fs.h"
#include "shell/config_file.h"
#include "song/handoff.h"
#include "song/song.h"
#include "tests/support/temp_drive.h"
#include "ui/settings.h"

namespace {

// Fixture for the tests below. The reader writes into globals, so each test begins from default
// settings, cleared start flags, a rebuilt signature table and a newly initialised picture store;
// otherwise entries read by one test would shift the counts and positions expected by the next.
// The PROGRAM path is the temporary drive, which is where ReadConfiguration looks for the file.
class ConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSettings();
    g_start = StartFlags{};
    InitialiseSignatureTable();
    InitPictureStore();
    // Set after SetDefaultSettings, so that the defaults cannot replace it.
    g_settings.paths[kProgramDir] = drive_.Dos();
  }
  TempDrive drive_;
};

// One small configuration text and the condition that must hold once it has been read. The
// condition is a function because it has to look at the global settings after the reading, not
// when the table is built.
struct Case {
  const char* what;
  const char* ini;
  std::function<bool()> holds;
};

// A refused value shows only by the default staying in place: mouse on, volume 64, signature 1,
// convey command "C:\MP *". Volume 65 and signatures 0 and 101 are out of range and change
// nothing, while a volume that is not a number is taken as 0.
TEST_F(ConfigTest, SectionKeyAndValueRules) {
  const Case cases[] = {
      {"lower-case key and value", "[system]\nMouse=n\n", [] { return !g_settings.mouse; }},
      {"blanks around = make another key", "[SYSTEM]\nMOUSE = N\n", [] { return g_settings.mouse; }},
      {"only Y and N switch", "[SYSTEM]\nMOUSE=NO\nGOTOMODDIR=x\n",
       [] { return g_settings.mouse && g_settings.goto_mod_dir; }},
      {"every switch is read",
       "[SYSTEM]\nSAMPLEUPCASE=N\nEXTRABUTTONS=N\nWAITONSTATUS=N\nSAMPLESIZE=N\nDELETESAMPLENAME=Y\n"
       "INACTIVEZERO=N\nSWAPMODWARN=N\nDELETEST=N\nDELETEALLTEMPS=N\nDELETECOMPRESSEDMODS=Y\n"
       "COMPRESSMODS=Y\nNOTESATLOAD=Y\nGOTOMODDIR=N\n",
       [] {
         const Settings& s = g_settings;
         return !s.sample_upcase && !s.extra_buttons && !s.wait_on_status && !s.sample_size &&
                s.delete_sample_name && !s.inactive_zero && !s.swap_mod_warn && !s.delete_st &&
                !s.delete_all_temps && s.delete_compressed_mods && s.compress_mods &&
                s.notes_at_load && !s.goto_mod_dir;
       }},
      {"lines before a section are ignored", "MOUSE=N\n[SYSTEM]\n", [] { return g_settings.mouse; }},
      {"an unknown section keeps the current one", "[SYSTEM]\n[OTHER]\nMOUSE=N\n",
       [] { return !g_settings.mouse; }},
      {"a section name must be the whole line", "[SYSTEM] \nMOUSE=N\n", [] { return g_settings.mouse; }},
      {"CR LF line ends", "[SYSTEM]\r\nMOUSE=N\r\n", [] { return !g_settings.mouse; }},
      {"text after Ctrl-Z is not read", "[SYSTEM]\n\x1aMOUSE=N\n", [] { return g_settings.mouse; }},
      {"volume not a number is 0", "[SYSTEM]\nDEFAULTSAMPLEVOLUME=loud\n",
       [] { return g_settings.default_sample_volume == 0; }},
      {"volume with leading blanks", "[SYSTEM]\nDEFAULTSAMPLEVOLUME=  33\n",
       [] { return g_settings.default_sample_volume == 33; }},
      {"volume 65 ignored", "[SYSTEM]\nDEFAULTSAMPLEVOLUME=65\n",
       [] { return g_settings.default_sample_volume == 64; }},
      {"signature 0 and 101 ignored", "[SYSTEM]\nBESTSIGNATURE=0\nBESTSIGNATURE=101\n",
       [] { return g_settings.best_signature == 1; }},
      {"signature 3 taken", "[SYSTEM]\nBESTSIGNATURE=3\n", [] { return g_settings.best_signature == 3; }},
      {"paths upper-cased", "[PATHS]\nmods=c:\\music\\\nsamples=d:\\s\n",
       [] { return g_settings.paths[kModsDir] == "C:\\MUSIC\\" && g_settings.paths[kSamplesDir] == "D:\\S"; }},
      {"12-character label cut to 8", "[CONVEY]\n1N=openmpt123 x\n",
       [] { return g_settings.convey.label == "OPENMPT1"; }},
      {"13-character swap name ignored", "[CONVEY]\n*=ABCDEFGH.MODX\n",
       [] { return g_settings.swap_file_name == "SWAPFILE.MOD"; }},
      {"12-character swap name taken", "[CONVEY]\n*=abcdefgh.mod\n",
       [] { return g_settings.swap_file_name == "ABCDEFGH.MOD"; }},
      {"convey command keeps its case", "[CONVEY]\n1P=/usr/bin/openmpt123 -q *\n",
       [] { return g_settings.convey.command == "/usr/bin/openmpt123 -q *"; }},
      {"convey command of 80 characters ignored",
       "[CONVEY]\n1P=12345678901234567890123456789012345678901234567890123456789012345678901234567890\n",
       [] { return g_settings.convey.command == "C:\\MP *"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed for every case: the first one turns the mouse off, and later cases recognise an
    // ignored line by the mouse still being on.
    SetDefaultSettings();
    ReadConfigurationText(c.ini);
    EXPECT_TRUE(c.holds());
  }
}

// Both halves sit exactly on the limit. "1P=" and 252 characters make 255, so the line break comes
// just after the cut and [SYSTEM] must still be seen as a line of its own.
TEST_F(ConfigTest, LinesAreCutAt255Characters) {
  // The value ends at character 255 of the line; what follows is skipped, not read as a line.
  const std::string line = "1P=" + std::string(252, 'x') + "\n[SYSTEM]\nMOUSE=N\n";
  ReadConfigurationText("[CONVEY]\n" + line);
  EXPECT_EQ(g_settings.convey.command, "C:\\MP *");  // 252 characters: too long, ignored
  EXPECT_FALSE(g_settings.mouse);

  SetDefaultSettings();
  // 244 letters and "=PIANO," are 251 characters, which leaves room for four digits: the picture
  // number reads as 1234 and "5678" is dropped. The sample name is then cut separately, to 22
  // characters.
  ReadConfigurationText("[SAMPLES]\n" + std::string(244, 'A') + "=PIANO,12345678\n");
  ASSERT_EQ(g_settings.sample_map.size(), 1u);
  EXPECT_EQ(g_settings.sample_map[0].sample_name, std::string(22, 'A'));
  EXPECT_EQ(g_settings.sample_map[0].file_name, "PIANO.SAM");
  EXPECT_EQ(g_settings.sample_map[0].picture, 1234);
}

// A section may be entered again, and its entries are added after the earlier ones. A file name
// without an extension gets ".SAM". A picture number that is zero, negative or not a number does
// not refuse the entry; it is kept with -1 as its picture.
TEST_F(ConfigTest, SampleMapEntries) {
  ReadConfigurationText(
      "[SAMPLES]\n"
      "Piano=piano\n"
      "bass=c:\\lib\\bass.raw,12\n"
      "drum=drum,0\n"
      "hat=hat,-3\n"
      "tom=tom,x\n"
      "big=big,65535\n"
      "[SYSTEM]\nSAMPLEUPCASE=N\n[SAMPLES]\n"
      "Flute=flute\n");
  const auto& map = g_settings.sample_map;
  ASSERT_EQ(map.size(), 7u);
  EXPECT_EQ(map[0].sample_name, "PIANO");
  EXPECT_EQ(map[0].file_name, "PIANO.SAM");
  EXPECT_EQ(map[0].picture, -1);
  EXPECT_EQ(map[1].file_name, "C:\\LIB\\BASS.RAW");
  EXPECT_EQ(map[1].picture, 12);
  EXPECT_EQ(map[2].picture, -1);
  EXPECT_EQ(map[3].picture, -1);
  EXPECT_EQ(map[4].picture, -1);
  EXPECT_EQ(map[5].picture, -1);  // the 16-bit field: 65535 reads as -1
  // The case is settled when the line is read, so a switch affects only the entries after it:
  // "Piano" above was upper-cased, "Flute" is not. File names are upper-cased either way.
  EXPECT_EQ(map[6].sample_name, "Flute");  // read while SAMPLEUPCASE is off
  EXPECT_EQ(map[6].file_name, "FLUTE.SAM");
}

// A signature is four characters, given as text or as comma-separated character codes; 71,79,79,68
// spells GOOD. The three-letter text and the line with a key before "=" are refused.
TEST_F(ConfigTest, SignaturesAddedAsTextOrCodes) {
  ReadConfigurationText(
      "[SIGNATURES]\n"
      "=GOOD\n"
      "=71,79,79,68\n"
      "=abc\n"
      "x=WXYZ\n"
      "=1,,x,300\n");
  // After the six of the editor's own.
  EXPECT_EQ(g_signatures[7], "GOOD");
  EXPECT_EQ(g_signatures[8], "GOOD");
  // The length is passed because the zero bytes would otherwise end the literal after its first
  // character.
  EXPECT_EQ(g_signatures[9], std::string("\x01\x00\x00\x00", 4));
  // Still empty, so the two refused lines used up no entry.
  EXPECT_TRUE(g_signatures[10].empty());
}

// The table ends at entry 100, and once it is full each further signature replaces that last
// entry. The first of the 98 goes to entry 7, so S192 lands in 99 and S193 in 100, and S194 to
// S197 then overwrite it in turn.
TEST_F(ConfigTest, FullSignatureTableOverwritesEntry100) {
  std::string ini = "[SIGNATURES]\n";
  // Counting from 100 keeps each text at the four characters a signature needs.
  for (int i = 0; i < 98; ++i) ini += "=S" + std::to_string(100 + i) + "\n";
  ReadConfigurationText(ini);
  EXPECT_EQ(g_signatures[99], "S192");
  EXPECT_EQ(g_signatures[100], "S197");
  // LAST replaces entry 100 first, so the code form that follows works on its four letters.
  ReadConfigurationText("[SIGNATURES]\n=LAST\n=66,,300\n");
  // The code form changes only what it names in range: B, then 0, and keeps "S" and "T".
  EXPECT_EQ(g_signatures[100], std::string("B\0ST", 4));
  EXPECT_EQ(g_signatures[99], "S192");
}

// The key is X for the unpacking or A for the packing command, followed by a three-character
// extension. Both commands for one extension share an entry, whichever letter created it, and a
// command that was not given stays empty. Keys of another length or first letter are ignored.
TEST_F(ConfigTest, CompressionSystems) {
  ReadConfigurationText(
      "[COMPRESSION]\n"
      "XZIP=unzip -o (C)\n"
      "Alha=lha a (C) (U)\n"
      "AZIP=zip -j (C) (U)\n"
      "X=nothing\n"
      "XLONG=ignored\n"
      "Q7Z=ignored\n");
  const auto& list = g_settings.compressors;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].extension, "ZIP");
  EXPECT_EQ(list[0].extract_command, "unzip -o (C)");
  EXPECT_EQ(list[0].add_command, "zip -j (C) (U)");
  EXPECT_EQ(list[1].extension, "LHA");
  EXPECT_TRUE(list[1].extract_command.empty());
  // Positions count from 1, and 0 means not found. The comparison is exact, so a lower-case
  // extension finds nothing.
  EXPECT_EQ(FindCompressor("LHA"), 2);
  EXPECT_EQ(g_settings.current_compressor, 2);
  EXPECT_EQ(FindCompressor("lha"), 0);
  // A number beyond the list leaves the selection as it was.
  SelectCompressor(7);
  EXPECT_EQ(g_settings.current_compressor, 2);
  SelectCompressor(1);
  EXPECT_EQ(g_settings.current_compressor, 1);
  FreeConfigurationLists();
  EXPECT_TRUE(g_settings.compressors.empty());
}

// Numbers follow the INSTALL lines, from 1, so BELL comes before DRUM. "bell" gets the extension
// ".TXP", which makes the third line a repeat; it adds no second copy and the count stays 2.
TEST_F(ConfigTest, PicturesAreLoadedInFileOrder) {
  PictureCapacity = 10;
  drive_.WriteHostFile("pics/drum.txp", std::string(486, '\x11'));
  drive_.WriteHostFile("pics/bell.txp", std::string(486, '\x22'));
  ReadConfigurationText("[PATHS]\nPICTURES=" + drive_.Dos("PICS") +
                        "\n[PICTURES]\nINSTALL=bell\nINSTALL=drum.txp\nINSTALL=bell.txp\nOTHER=x\n");
  EXPECT_EQ(PictureCount, 2);
  EXPECT_EQ(FindPicture("BELL.TXP"), 1);
  EXPECT_EQ(FindPicture("DRUM.TXP"), 2);
}

// CheckConfiguration returns an empty text on success, otherwise the reason. It has a lasting side
// effect: a relative path is tried from the directory the previous one made current, and the last
// one stays current.
TEST_F(ConfigTest, CheckMakesEachPathCurrentInTurn) {
  drive_.MakeHostDirectory("mods/new");
  drive_.MakeHostDirectory("home");
  g_settings.paths[kProgramDir] = drive_.Dos("HOME");
  g_settings.paths[kPicturesDir] = "MODS";  // from where the editor started, not from PROGRAM
  g_settings.paths[kSamplesDir] = "NEW\\";  // from the one made current before
  g_settings.paths[kModsDir] = ".";
  EXPECT_EQ(CheckConfiguration(), "");
  std::string current;
  dos::GetCurrentDirectory(-1, current);
  EXPECT_EQ(current, drive_.Dos("MODS\\NEW"));

  // The check above left MODS\NEW current, so the start has to be restored before relative paths
  // are tried again.
  dos::ChangeDirectory(drive_.Dos());
  g_settings.paths[kPicturesDir] = ".";
  g_settings.paths[kSamplesDir] = ".";
  g_settings.paths[kProgramDir] = drive_.Dos("NOWHERE");
  EXPECT_EQ(CheckConfiguration(), "Bad [Path] Setup.");
  g_settings.paths[kProgramDir] = drive_.Dos("HOME");
  g_settings.paths[kSamplesDir] = drive_.Dos("MISSING");
  EXPECT_EQ(CheckConfiguration(), "Bad [Path] Setup.");
  // SAMPLES is still missing here, yet the signature is the reason given, so the signature is
  // checked before that path. Entry 7 is in range but empty, as no signatures were read.
  g_settings.best_signature = 7;  // the first entry after the editor's own
  EXPECT_EQ(CheckConfiguration(), "Bad Best Signature.");
  g_settings.paths[kSamplesDir] = "Q:\\";  // a drive that does not exist
  g_settings.best_signature = 1;
  EXPECT_EQ(CheckConfiguration(), "Bad [Path] Setup.");
}

TEST_F(ConfigTest, CompressionForTheModulesOwnExtensionIsRefused) {
  // Unpacking gives NAME.MOD and convey the swap file: a system for those extensions would
  // unpack the restarted editor's own module again, for ever.
  drive_.WriteHostFile("traxel.ini",
                       "[COMPRESSION]\nXMOD=unzip (C)\nXZIP=unzip (C)\nXLHA=lha x (C)\n"
                       "[CONVEY]\n*=SWAP.LHA\n");
  // The swap file name comes after the XLHA line, so LHA cannot be refused when its own line is
  // read.
  ReadConfiguration();
  ASSERT_EQ(g_settings.compressors.size(), 1u);
  EXPECT_EQ(g_settings.compressors[0].extension, "ZIP");
  ASSERT_EQ(g_settings.refused_compressors.size(), 2u);
  EXPECT_EQ(g_settings.refused_compressors[0], "MOD");
  EXPECT_EQ(g_settings.refused_compressors[1], "LHA");
  EXPECT_FALSE(IsCompressedName("T:\\SONG.MOD"));
}

TEST_F(ConfigTest, PathsBecomeFullPathsChainedAsTheCheckTakesThem) {
  drive_.MakeHostDirectory("mods/new");
  drive_.MakeHostDirectory("home");
  // Relative paths are taken from here and not from the current directory, which would turn MODS
  // into HOME\MODS. SAMPLES then builds on PICTURES, and MODS, being ".", ends up equal to
  // SAMPLES.
  g_start.start_directory = drive_.Dos();
  dos::ChangeDirectory(drive_.Dos("HOME"));  // where the check left the editor
  g_settings.paths[kProgramDir] = "HOME";
  g_settings.paths[kPicturesDir] = "MODS";
  g_settings.paths[kSamplesDir] = "NEW\\";
  g_settings.paths[kModsDir] = ".";
  ResolveConfiguredPaths();
  EXPECT_EQ(g_settings.paths[kProgramDir], drive_.Dos("HOME"));
  EXPECT_EQ(g_settings.paths[kPicturesDir], drive_.Dos("MODS"));
  EXPECT_EQ(g_settings.paths[kSamplesDir], drive_.Dos("MODS\\NEW"));
  EXPECT_EQ(g_settings.paths[kModsDir], drive_.Dos("MODS\\NEW"));
  std::string current;
  dos::GetCurrentDirectory(-1, current);
  EXPECT_EQ(current, drive_.Dos("HOME")) << "the current directory is left as it was";
}

TEST_F(ConfigTest, FileInProgramPath) {
  drive_.WriteHostFile("traxel.ini", "[SYSTEM]\nNOTESATLOAD=Y\n");
  chmod(drive_.HostPath("traxel.ini").c_str(), 0444);  // only read, so read-only is no bar
  // A failed check would end the program, so returning at all shows that the default paths and
  // signature pass it.
  ReadConfiguration();
  EXPECT_TRUE(g_settings.notes_at_load);
}

TEST_F(ConfigTest, MissingFileKeepsDefaultsAndRunsNoCheck) {
  g_settings.paths[kSamplesDir] = "Q:\\NOWHERE";
  ReadConfiguration();  // would end the program if the check ran
  EXPECT_EQ(g_settings.paths[kSamplesDir], "Q:\\NOWHERE");
}

using ConfigDeathTest = ConfigTest;

// Signature 7 is within 1 to 100, so the reading accepts it and only the check finds the entry
// empty. The expected text is a regular expression: the brackets are escaped and " {21}" stands
// for 21 blanks.
TEST_F(ConfigDeathTest, FailedCheckEndsWithTheReason) {
  const struct {
    const char* ini;
    const char* reason;
  } cases[] = {
      {"[SYSTEM]\nBESTSIGNATURE=7\n", "Bad Best Signature."},
      {"[PATHS]\nSAMPLES=T:\\MISSING\n", "Bad \\[Path\\] Setup."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    drive_.WriteHostFile("traxel.ini", c.ini);
    // The screen's lines go to standard output; the child sends them to standard error so
    // that the expectation sees them.
    const std::string expected = std::string("INI Setup Failure:\n\n {21}") + c.reason;
    // The statement runs in a child process, so neither the exit nor the redirected output touches
    // the test itself. The file must therefore be written before this point.
    EXPECT_EXIT(
        {
          if (std::freopen("/dev/stderr", "w", stdout) == nullptr) std::abort();
          ReadConfiguration();
        },
        testing::ExitedWithCode(1), expected);
  }
}

// The start directory has seven levels and MODS adds two: nine names of 8, eight separators and
// the drive's three characters make 83, over the limit of 79.
TEST_F(ConfigTest, FullPathTooLongToKeepGetsADriveOfItsOwn) {
  // Started deep down, a short relative MODS path is more than 79 characters in full.
  std::string host = "abcdefgh";
  for (int i = 0; i < 8; ++i) host += "/abcdefgh";
  ASSERT_TRUE(drive_.MakeHostDirectory(host));
  g_start.start_directory = drive_.Dos("ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH");
  g_settings.paths[kModsDir] = "ABCDEFGH\\ABCDEFGH";
  ResolveConfiguredPaths();
  const std::string mods = g_settings.paths[kModsDir].str();
  // With 64 characters, a backslash and a 12-character file name still fit: 77 in all.
  EXPECT_LE(mods.size(), 64u) << mods;
  std::string reached;
  ASSERT_TRUE(dos::HostPath(mods, reached));
  // Reaching the same host folder shows that the path was replaced by a shorter equivalent and not
  // cut.
  EXPECT_EQ(reached, drive_.HostPath(host));
}

}  // namespace
