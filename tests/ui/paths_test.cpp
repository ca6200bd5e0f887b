// The path and text helpers: splitting, default extensions, stripping, full paths, padding,
// free space and typed numbers, on temporary folders mapped as drives.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos_fs.h"
#include "ui/paths.h"
#include "ui/settings.h"
#include "ui/text.h"

namespace {

namespace fs = std::filesystem;

// A fresh temporary folder mounted as D:, made the current drive.
class MountedDrive : public testing::Test {
 protected:
  // mkdtemp writes the chosen name back into pattern, so that must be a writable array, read only
  // afterwards. Drives count from A: as 0, which makes 3 the D: just mounted.
  void SetUp() override {
    char pattern[] = "/tmp/traxel-paths-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "sub");
    dos::InitDrives(root_.string());
    ASSERT_TRUE(dos::MountDrive('D', root_.string()));
    ASSERT_EQ(dos::SetCurrentDrive(3), dos::kOk);
    SetDefaultSettings();
  }
  // The settings are global, so a directory set by one test would otherwise reach the next.
  void TearDown() override {
    SetDefaultSettings();
    fs::remove_all(root_);
  }
  fs::path root_;
};

// The brace comes right after 'z', so a letter range one too long would change it.
TEST(UpperCase, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("song.mod"), "SONG.MOD");
  EXPECT_EQ(UpperCase("a1-z~{"), "A1-Z~{");
  EXPECT_EQ(UpperCase("\x82t\xE9"), "\x82T\xE9");  // accented letters of code page 437 stay
}

TEST(BoundedText, CutsWhatIsStoredAtItsLimit) {
  Text<8> label = "Mod Player";
  EXPECT_EQ(label, "Mod Play");
  label = std::string("ab");
  EXPECT_EQ(label.size(), 2u);
  label = std::string_view("123456789");
  EXPECT_EQ(label.str(), "12345678");
}

struct SplitCase {
  const char* path;
  const char* directory;
  const char* base;
  const char* extension;
};

// The base ends at the first dot after the directory, so "A.B.C" gives "A" and ".B.C", while the
// dot in DIR.X starts nothing. A base keeps 8 characters and an extension 4 with its dot:
// ".TOOLONG" becomes ".TOO".
TEST(SplitPath, Table) {
  const SplitCase cases[] = {
      {"C:\\MODS\\SONG.MOD", "C:\\MODS\\", "SONG", ".MOD"},
      {"SONG.MOD", "", "SONG", ".MOD"},
      {"D:SONG", "D:", "SONG", ""},
      {"C:\\MODS\\", "C:\\MODS\\", "", ""},
      {"A.B.C", "", "A", ".B.C"},
      {"X.TOOLONG", "", "X", ".TOO"},
      {"LONGERTHAN8.MOD", "", "LONGERTH", ".MOD"},
      {"C:\\DIR.X\\FILE", "C:\\DIR.X\\", "FILE", ""},
      {"", "", "", ""},
  };
  for (const SplitCase& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.base, c.base) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
    // FilePart is held to the same cuts: LONGERTHAN8.MOD gives LONGERTH.MOD.
    EXPECT_EQ(FilePart(c.path), std::string(c.base) + c.extension) << c.path;
  }
  // The directory is 3 + 70 + 1 = 74 characters with its closing backslash; the split keeps 67.
  const std::string long_directory = "C:\\" + std::string(70, 'D') + "\\SONG.MOD";
  EXPECT_EQ(SplitPath(long_directory).directory.size(), 67u);
}

struct ExtensionCase {
  const char* path;
  const char* extension;
  const char* result;
};

// The extension may come with or without its dot, and three characters of it are used. A path that
// already has one keeps it but is still upper-cased.
TEST(DefaultExtension, Table) {
  const ExtensionCase cases[] = {
      {"song", "MOD", "SONG.MOD"},
      {"song", ".MOD", "SONG.MOD"},
      {"c:\\mods\\tune.xm", "MOD", "C:\\MODS\\TUNE.XM"},
      {"c:\\mods\\", "MOD", "c:\\mods\\"},  // no base name: untouched, not even upper-cased
      {"kick", "SAM", "KICK.SAM"},
      {"kick", ".SAM", "KICK.SAM"},
      {"kick", "LONGER", "KICK.LON"},
      {"kick", ".LONG", "KICK.LON"},
      {"kick.", "MOD", "KICK."},  // a lone dot is an extension already
  };
  for (const ExtensionCase& c : cases) {
    std::string path = c.path;
    DefaultExtension(path, c.extension);
    EXPECT_EQ(path, c.result) << c.path << " + " << c.extension;
  }
}

// The cut falls at the last backslash and takes it along, so a file in the root leaves "C:"
// without one. With no backslash at all the result is ".", the current directory.
TEST(StripLastComponent, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\MODS\\NEW\\SONG.MOD", "C:\\MODS\\NEW"},
      {"C:\\SONG.MOD", "C:"},
      {"SONG", "."},
      {"SONG.MOD", "."},
      {"C:\\", "C:\\"},  // shorter than four: unchanged
      {"ABC", "ABC"},
      {"", ""},
      {"C:\\MODS\\", "C:\\MODS"},
  };
  for (const auto& [path, result] : cases) {
    std::string text = path;
    StripLastComponent(text);
    EXPECT_EQ(text, result) << path;
  }
}

// A backslash is put in unless the directory ends with one, so an empty directory yields a path
// from the root. A name with a drive or directory of its own is returned as it is.
TEST(PathInConfiguredDirectory, Table) {
  SetDefaultSettings();
  g_settings.paths[kSamplesDir] = "C:\\SAMPLES";
  g_settings.paths[kModsDir] = "C:\\MODS\\";
  g_settings.paths[kPicturesDir] = "";
  EXPECT_EQ(PathInConfiguredDirectory(kSamplesDir, "KICK.SAM"), "C:\\SAMPLES\\KICK.SAM");
  EXPECT_EQ(PathInConfiguredDirectory(kModsDir, "SONG.MOD"), "C:\\MODS\\SONG.MOD");
  EXPECT_EQ(PathInConfiguredDirectory(kPicturesDir, "A.TXP"), "\\A.TXP");
  EXPECT_EQ(PathInConfiguredDirectory(kProgramDir, "TRAXEL.INI"), ".\\TRAXEL.INI");
  EXPECT_EQ(PathInConfiguredDirectory(kModsDir, "D:SONG.MOD"), "D:SONG.MOD");
  EXPECT_EQ(PathInConfiguredDirectory(kModsDir, "SUB\\SONG.MOD"), "SUB\\SONG.MOD");
  // Joined whole this would be 73 + 1 + 8 = 82 characters; the result stops at kMaxPath.
  g_settings.paths[kModsDir] = "C:\\" + std::string(70, 'M');
  EXPECT_EQ(PathInConfiguredDirectory(kModsDir, "SONG.MOD").size(), kMaxPath);
  SetDefaultSettings();
}

// The folder was created as "sub" and is entered as SUB: the lookup ignores case, and the path
// comes back in capitals.
TEST_F(MountedDrive, PathInCurrentDirectory) {
  EXPECT_EQ(PathInCurrentDirectory("SONG.MOD"), "D:\\SONG.MOD");  // one backslash in a root
  ASSERT_EQ(dos::ChangeDirectory("D:\\SUB"), dos::kOk);
  EXPECT_EQ(PathInCurrentDirectory("SONG.MOD"), "D:\\SUB\\SONG.MOD");
  EXPECT_EQ(PathInCurrentDirectory("C:\\X.MOD"), "C:\\X.MOD");
}

TEST_F(MountedDrive, FreeSpaceAsksTheDriveOfTheDirectory) {
  const int32_t free_d = dos::FreeSpace(3);
  ASSERT_GT(free_d, 0);
  g_settings.paths[kSamplesDir] = ".";  // the current drive, D:
  EXPECT_EQ(FreeSpace(kSamplesDir), free_d);
  g_settings.paths[kSamplesDir] = "d:\\";
  EXPECT_EQ(FreeSpace(kSamplesDir), free_d);
  // Unmounting Q: first keeps the test independent of what was mapped before; a directory on a
  // missing drive gives -1.
  dos::UnmountDrive('Q');
  g_settings.paths[kSamplesDir] = "Q:\\SAMPLES";
  EXPECT_EQ(FreeSpace(kSamplesDir), -1);
  g_settings.paths[kSamplesDir] = "1:\\";
  EXPECT_EQ(FreeSpace(kSamplesDir), -1);
}

TEST_F(MountedDrive, DeletesTheContinuationBatchFileSilently) {
  g_settings.paths[kProgramDir] = "D:\\";
  EXPECT_EQ(ContinuationBatchFilePath(), "D:\\TRAXCONT.BAT");
  DeleteContinuationBatchFile();  // absent: nothing happens
  dos::FileHandle handle = dos::kNoFile;
  ASSERT_EQ(dos::CreateFile("D:\\TRAXCONT.BAT", handle), dos::kOk);
  dos::CloseFile(handle);
  ASSERT_TRUE(dos::FileExists("D:\\TRAXCONT.BAT"));
  DeleteContinuationBatchFile();
  EXPECT_FALSE(dos::FileExists("D:\\TRAXCONT.BAT"));
}

// Case counts, and so does only the part after the last backslash or drive colon: a directory
// called SWAPFILE.MOD does not match. The name comes from the settings, so changing it there
// retires the default.
TEST(IsSwapFileName, ComparesTheFilePartExactly) {
  SetDefaultSettings();
  EXPECT_TRUE(IsSwapFileName("C:\\MODS\\SWAPFILE.MOD"));
  EXPECT_TRUE(IsSwapFileName("SWAPFILE.MOD"));
  EXPECT_FALSE(IsSwapFileName("C:\\MODS\\swapfile.mod"));
  EXPECT_FALSE(IsSwapFileName("C:\\SWAPFILE.MOD\\SONG.MOD"));
  g_settings.swap_file_name = "SWAP.MOD";
  EXPECT_TRUE(IsSwapFileName("D:SWAP.MOD"));
  EXPECT_FALSE(IsSwapFileName("SWAPFILE.MOD"));
  SetDefaultSettings();
}

// The flag tells whether the old text is dropped first: false appends, true starts from empty.
TEST(Append, SpacesAndCharactersStopAt255) {
  std::string text = "ab";
  AppendSpaces(false, text, 3);
  EXPECT_EQ(text, "ab   ");
  AppendSpaces(true, text, 2);
  EXPECT_EQ(text, "  ");
  AppendCharacters(false, text, 0, '-');
  EXPECT_EQ(text, "  ");
  AppendCharacters(true, text, 4, '-');
  EXPECT_EQ(text, "----");
  // 250 characters leave room for five more, so of the 200 asked for only five go in.
  text = std::string(250, 'x');
  AppendCharacters(false, text, 200, '=');
  EXPECT_EQ(text.size(), kMaxText);
  EXPECT_EQ(text.back(), '=');
}

// Blanks around a number are skipped, but any other stray character makes the whole text 0, so
// "12a" is not 12. Numbers too large for a long stop at its limits.
TEST(ReadWholeNumber, Table) {
  const std::pair<const char*, long> cases[] = {
      {"42", 42},        {"  7", 7},   {"7 ", 7},   {"-3", -3}, {"+12", 12}, {"0", 0},
      {"", 0},           {" ", 0},     {"abc", 0},  {"12a", 0}, {"1 2", 0},  {"1.5", 0},
      {"$1F", 0},        {"-", 0},     {"+", 0},    {"0x10", 0}, {"007", 7},
      {"99999999999999999999", LONG_MAX}, {"-99999999999999999999", LONG_MIN},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ReadWholeNumber(text), value) << '"' << text << '"';
}

}  // namespace
