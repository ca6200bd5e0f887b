// The command line: switches are whole arguments in any case, so host paths holding "/D" or
// "/O" stay paths; a bare name is a module; the module's DOS path from a host or DOS form.
#include <gtest/gtest.h>

#include "platform/dos_fs.h"
#include "shell/command_line.h"
#include "tests/support/temp_drive.h"

namespace {

// One row's expected result, filled by position: the four flags in this order, then the module
// text exactly as typed, since parsing changes neither its case nor its form.
struct Expected {
  bool plain_start, temporary, info, load;
  const char* module;
};

// The first module named wins, whether it comes bare or after /L:, so "/L:A.MOD" then "B.MOD"
// gives A.MOD and "b.mod" then "/L:A.MOD" gives b.mod. "/Dx" is no whole switch and so becomes a
// module, and "/L:" with nothing after it still asks for a load, of an empty name.
TEST(CommandLine, SwitchesAreWholeArguments) {
  const struct {
    std::vector<std::string> arguments;
    Expected expected;
  } cases[] = {
      {{}, {false, false, false, false, ""}},
      {{"/l:song.mod", "/d"}, {false, true, false, true, "song.mod"}},
      {{"/L:/tmp/Downloads/x.mod"}, {false, false, false, true, "/tmp/Downloads/x.mod"}},
      {{"/tmp/Downloads/Old/x.mod"}, {false, false, false, true, "/tmp/Downloads/Old/x.mod"}},
      {{"/o", "/I"}, {true, false, true, false, ""}},
      {{"/D"}, {false, true, false, false, ""}},
      {{"/Dx"}, {false, false, false, true, "/Dx"}},
      {{"/L:A.MOD", "B.MOD"}, {false, false, false, true, "A.MOD"}},
      {{"b.mod", "/L:A.MOD", "/I"}, {false, false, true, true, "b.mod"}},
      {{"/L:"}, {false, false, false, true, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.plain_start, c.expected.plain_start);
    EXPECT_EQ(line.temporary, c.expected.temporary);
    EXPECT_EQ(line.info, c.expected.info);
    EXPECT_EQ(line.load, c.expected.load);
    EXPECT_EQ(line.module, c.expected.module);
    // No row may give an error: an unknown word with a slash is taken as a host path, while one
    // with a dash is refused, as the next test shows.
    EXPECT_TRUE(line.error.empty());
  }
}

TEST(CommandLine, InformationRequestsAndUnknownOptions) {
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"-h"}).help);
  EXPECT_TRUE(ParseCommandLine({"--version"}).version);
  EXPECT_EQ(ParseCommandLine({"--frobnicate"}).error, "unknown option '--frobnicate'");
  EXPECT_EQ(ParseCommandLine({"-x", "song.mod"}).error, "unknown option '-x'");
  EXPECT_NE(UsageText().find("/L:MODULE"), std::string::npos);

  // "--" ends the options: a file named like one opens (the first of them, as ever).
  const CommandLine ended = ParseCommandLine({"/O", "--", "-x.mod", "/I", "--help"});
  EXPECT_TRUE(ended.error.empty());
  EXPECT_TRUE(ended.plain_start);
  EXPECT_FALSE(ended.info || ended.help);
  EXPECT_TRUE(ended.load);
  EXPECT_EQ(ended.module, "-x.mod");
  EXPECT_EQ(VersionText(), "traxel 1.25\n");
}

// A host row is checked by turning the DOS path back into a host path, because its short DOS form
// cannot be foretold here. The other rows name nothing that was created, and their text is only
// upper-cased.
TEST(CommandLine, ModulePathFromHostOrDosForm) {
  TempDrive drive;
  ASSERT_TRUE(drive.WriteHostFile("Down/Load/My Song.mod", "x"));
  // Real paths are long: this folder's DOS form has over 80 characters.
  const std::string deep = "Music/Modules/Collected/Chiptunes and Demos/From the Nineties/Disk One";
  ASSERT_TRUE(drive.WriteHostFile(deep + "/the tune.mod", "x"));
  const struct {
    std::string module;
    bool host;  // expected to come back as a DOS path of the host file
    std::string dos;
  } cases[] = {
      {drive.HostPath("Down/Load/My Song.mod"), true, ""},
      {drive.HostPath(deep + "/the tune.mod"), true, ""},
      {"song.mod", false, "SONG.MOD"},
      {"c:\\mods\\x.mod", false, "C:\\MODS\\X.MOD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    CommandLine line;
    // The fields are set by hand, so a failure here lies in ModuleDosPath and not in the parser.
    line.load = true;
    line.module = c.module;
    const std::string dos_path = ModuleDosPath(line);
    if (c.host) {
      std::string host;
      ASSERT_TRUE(dos::HostPath(dos_path, host)) << dos_path;
      EXPECT_EQ(host, c.module);
      EXPECT_EQ(dos_path.find('/'), std::string::npos);
      EXPECT_LE(dos_path.size(), 79u) << "fits the path fields whole, never cut";
    } else {
      EXPECT_EQ(dos_path, c.dos);
    }
  }
}

}  // namespace
