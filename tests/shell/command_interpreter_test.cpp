// The batch interpreter: Echo, drive and CD lines on the emulated drives, external programs
// found by DOS path or on PATH in any case and started without a shell, the TRAXEL line handed
// back with host paths, and the guard that runs only a batch file this run wrote unchanged.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>

#include "platform/dos_fs.h"
#include "platform/leftovers.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "shell/command_interpreter.h"
#include "tests/support/temp_drive.h"
#include "ui/settings.h"
#include "ui/text.h"

namespace {

class Interpreter : public testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSettings();  // the log goes into the program directory of the defaults
    ASSERT_TRUE(drive_.MakeHostDirectory("mods"));
    ASSERT_TRUE(drive_.MakeHostDirectory("bin"));
    // Records its working directory and each argument on a line of its own.
    ASSERT_TRUE(drive_.WriteHostFile(
        "bin/rec", "#!/bin/sh\npwd > \"$0.out\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.out\"; done\n"));
    chmod(drive_.HostPath("bin/rec").c_str(), 0755);
  }
  std::string Run(const std::string& batch, BatchOutcome* outcome = nullptr) {
    testing::internal::CaptureStdout();
    const BatchOutcome result = RunBatch(batch);
    if (outcome) *outcome = result;
    return testing::internal::GetCapturedStdout();
  }
  std::string Current() {
    std::string directory;
    dos::GetCurrentDirectory(-1, directory);
    return directory;
  }
  TempDrive drive_;
};

TEST_F(Interpreter, DriveAndDirectoryLines) {
  dos::SetCurrentDrive('C' - 'A');
  EXPECT_EQ(Run("@Echo Off\r\nT:\r\nCD T:\\MODS\r\n"), "");
  EXPECT_EQ(Current(), "T:\\MODS");
  EXPECT_EQ(Run("@Echo Off\r\nCD T:\\NOWHERE\r\nQ:\r\n"), "Invalid directory\nInvalid drive\n");
  EXPECT_EQ(Current(), "T:\\MODS");
  EXPECT_EQ(Run("@ECHO OFF\r\nCD ..\r\nCD\r\n"), "T:\\\n");
}

TEST_F(Interpreter, EchoesLinesUntilEchoOff) {
  dos::ChangeDirectory("T:\\MODS");
  EXPECT_EQ(Run("CD \\\r\nEcho Off\r\nCD MODS\r\nEcho hello\r\n"), "T:\\MODS>CD \\\nT:\\>Echo Off\nhello\n");
}

TEST_F(Interpreter, ProgramsOnPathInAnyCase) {
  EXPECT_EQ(Run("@Echo Off\r\nTRUE\r\ntrue --anything\r\n"), "");
  EXPECT_EQ(Run("@Echo Off\r\nNOSUCHPROGRAM-TRAXEL x\r\nC:\\NO\\SUCH.EXE\r\n"),
            "Bad command or file name\nBad command or file name\n");
}

TEST_F(Interpreter, ProgramByDosPathGetsHostPathsWithoutAShell) {
  const std::string awkward = "a$(touch PWNED)&b;'c\".mod";
  ASSERT_TRUE(drive_.WriteHostFile("mods/" + awkward, "x"));
  std::string awkward_dos;
  ASSERT_TRUE(dos::DosPathOfHost(drive_.HostPath("mods/" + awkward), awkward_dos));
  ASSERT_TRUE(drive_.WriteHostFile("mods/song.mod", "x"));
  dos::ChangeDirectory("T:\\MODS");
  dos::SetCurrentDrive('T' - 'A');
  EXPECT_EQ(Run("@Echo Off\r\nT:\\BIN\\REC " + awkward_dos + " SONG.MOD -q * T:\\NEW.ZIP\r\n"), "");
  EXPECT_EQ(drive_.ReadHostFile("bin/rec.out"),
            drive_.HostPath("mods") + "\n" + drive_.HostPath("mods/" + awkward) + "\n" +
                drive_.HostPath("mods/song.mod") + "\n-q\n*\n" + drive_.HostPath("new.zip") + "\n");
  EXPECT_FALSE(drive_.HostFileExists("mods/PWNED"));
  // A host path names a program as it stands.
  EXPECT_EQ(Run("@Echo Off\r\n" + drive_.HostPath("bin/rec") + " x\r\n"), "");
  EXPECT_NE(drive_.ReadHostFile("bin/rec.out").find("\nx\n"), std::string::npos);
}

// Double quotes make one word, blanks and all, which is passed as written: a member name is
// not turned into the path of a file of that name. A quoted DOS path is still translated.
TEST_F(Interpreter, QuotedWordsAreOneArgumentPassedAsWritten) {
  ASSERT_TRUE(drive_.WriteHostFile("mods/song.mod", "x"));
  ASSERT_TRUE(drive_.WriteHostFile("mods/My Song (v2).mod", "x"));
  dos::ChangeDirectory("T:\\MODS");
  dos::SetCurrentDrive('T' - 'A');
  const std::string long_name = drive_.HostPath("mods/My Song (v2).mod");
  EXPECT_EQ(Run("@Echo Off\r\nT:\\BIN\\REC \"My Song (v2).mod\" \"SONG.MOD\" \"T:\\MODS\\My Song (v2).mod\" a\"b  c\"d \"\"\r\n"), "");
  EXPECT_EQ(drive_.ReadHostFile("bin/rec.out"),
            drive_.HostPath("mods") + "\nMy Song (v2).mod\nSONG.MOD\n" + long_name + "\nab  cd\n\n");

  BatchOutcome outcome;
  Run("@Echo Off\r\nTRAXEL /D /L:\"T:\\MODS\\My Song (v2).mod\"\r\n", &outcome);
  EXPECT_EQ(outcome.arguments, (std::vector<std::string>{"/D", "/L:" + long_name}));
}

TEST_F(Interpreter, TraxelLineIsHandedBackWithHostPaths) {
  ASSERT_TRUE(drive_.WriteHostFile("mods/song.mod", "x"));
  BatchOutcome outcome;
  EXPECT_EQ(Run("@Echo Off\r\nTRAXEL /D /L:T:\\MODS\\SONG.MOD\r\nNOSUCHPROGRAM\r\n", &outcome), "");
  ASSERT_TRUE(outcome.restart);
  EXPECT_EQ(outcome.arguments, (std::vector<std::string>{"/D", "/L:" + drive_.HostPath("mods/song.mod")}));

  // After a program that failed, the module is no temporary copy.
  for (const char* failing : {"FALSE", "NOSUCHPROGRAM"}) {
    SCOPED_TRACE(failing);
    Run(std::string("@Echo Off\r\n") + failing + "\r\nTRAXEL /D /L:T:\\MODS\\SONG.MOD\r\n", &outcome);
    EXPECT_EQ(outcome.arguments, (std::vector<std::string>{"/L:" + drive_.HostPath("mods/song.mod")}));
  }
  Run("@Echo Off\r\nCD T:\\\r\n", &outcome);
  EXPECT_FALSE(outcome.restart);
}

TEST_F(Interpreter, FailuresAreNotedForTheRestartedEditor) {
  ASSERT_TRUE(drive_.WriteHostFile("bin/fails", "#!/bin/sh\nexit 3\n"));
  ASSERT_TRUE(drive_.WriteHostFile("bin/stopped", "#!/bin/sh\nkill -INT $$\n"));
  chmod(drive_.HostPath("bin/fails").c_str(), 0755);
  chmod(drive_.HostPath("bin/stopped").c_str(), 0755);
  const struct {
    std::string line;
    std::string notes;
  } cases[] = {
      {"NOSUCHPLAYER *", "note= Bad command or file name: NOSUCHPLAYER \n"},
      // Longer than a line of the box, which breaks it: whole.
      {"NOSUCHPLAYER_WITH_A_NAME_AS_LONG_AS_A_LONG_ARCHIVE_NAME",
       "note= Bad command or file name: NOSUCHPLAYER_WITH_A_NAME_AS_LONG_AS_A_LONG_ARCHIVE_NAME \n"},
      {"T:\\BIN\\FAILS x", "note= T:\\BIN\\FAILS ended with exit status 3. \n"},
      {"T:\\BIN\\STOPPED", ""},  // Ctrl-C is how the user stops a player
      {"T:\\BIN\\REC", ""},
  };
  setenv("TRAXEL_TERMINAL", "none", 1);
  SetDefaultSettings();
  g_settings.paths[kProgramDir] = "T:\\";  // where the log goes
  // Without a terminal the output went into the log, and the note says where.
  const std::string log_note = process::HasTerminal() ? "" : "note= What it said is in ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    BatchOutcome outcome;
    Run("@Echo Off\r\n" + c.line + "\r\nTRAXEL /L:T:\\SONG.MOD\r\n", &outcome);
    const bool failed = c.line.find("FAILS") != std::string::npos;
    EXPECT_EQ(outcome.notes.substr(0, c.notes.size()), c.notes);
    if (failed && !log_note.empty()) {
      const std::string rest = outcome.notes.substr(c.notes.size());
      EXPECT_EQ(rest.substr(0, log_note.size()), log_note);
      EXPECT_NE(rest.find("traxcont.log \n"), std::string::npos) << rest;
    } else {
      EXPECT_EQ(outcome.notes, c.notes);
    }
  }
  unsetenv("TRAXEL_TERMINAL");
}

TEST_F(Interpreter, NoBatchWithoutAHandOff) {
  testing::internal::CaptureStdout();
  RunWrittenContinuation();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace

// What an archiver left as the member is loaded only when it is a plain file it wrote; a link,
// a folder or a device is refused and removed (never what a link points to), unless it was the
// user's before the archiver ran.
// The archiver writes into a fresh private folder; only a plain file is put beside the archive,
// under a long name too, in any case the archive holds it in, and never over an entry that is
// there. The folder goes with all it holds; what links point to stays.
TEST(UnpackedMember, OnlyAFreshPlainFileIsPutBesideTheArchive) {
  TempDrive drive;
  ASSERT_TRUE(drive.WriteHostFile("best.mod", "the user's module"));
  ASSERT_TRUE(drive.MakeHostDirectory("folder"));
  const std::string archive = drive.HostPath("cool.zip");
  for (const std::string name : {"cool.mod", "cool song.mod"}) {
    SCOPED_TRACE(name);
    const std::string beside = drive.HostPath(name);
    const std::string refused = name + " in cool.zip is not a plain file: not loaded.";
    const std::string nothing = "Nothing was unpacked as " + name + ": no Mod loaded.";
    const std::string taken = name + " is already beside cool.zip: not replaced, no Mod loaded.";
    struct Case {
      const char* what;
      std::function<void(const std::string& folder)> unpack;
      std::string note;
      std::string left;  // what is beside the archive afterwards
    };
    auto put = [](const std::string& at, const std::string& bytes) { std::ofstream(at) << bytes; };
    const Case cases[] = {
        {"plain file", [&](const std::string& f) { put(f + "/" + name, "M.K."); }, "", "M.K."},
        {"another case", [&](const std::string& f) { put(f + "/" + UpperCase(name), "M.K."); }, "",
         "M.K."},
        {"nothing", [](const std::string&) {}, nothing, ""},
        {"link to a module", [&](const std::string& f) { symlink("../best.mod", (f + "/" + name).c_str()); },
         refused, ""},
        {"link to a folder", [&](const std::string& f) { symlink("../folder", (f + "/" + name).c_str()); },
         refused, ""},
        {"dangling link", [&](const std::string& f) { symlink("gone.mod", (f + "/" + name).c_str()); },
         refused, ""},
        {"folder", [&](const std::string& f) { mkdir((f + "/" + name).c_str(), 0755); }, refused, ""},
        {"fifo", [&](const std::string& f) { mkfifo((f + "/" + name).c_str(), 0644); }, refused, ""},
        {"the user's file beside",
         [&](const std::string& f) { put(beside, "mine"), put(f + "/" + name, "M.K."); }, taken, "mine"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string folder = leftovers::MakeOwnedFolder(drive.Host());
      ASSERT_FALSE(folder.empty());
      struct stat info;
      ASSERT_EQ(stat(folder.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u);
      const UnpackTarget target = BeforeUnpacking(drive.Dos(name), archive, folder);
      c.unpack(folder);
      symlink("../best.mod", (folder + "/other.mod").c_str());  // more than the member
      mkdir((folder + "/kept").c_str(), 0755);  // a folder the archive says is read-only
      put(folder + "/kept/inside.mod", "M.K.");
      chmod((folder + "/kept").c_str(), 0500);
      EXPECT_EQ(RefuseUnpacked(target), c.note);
      EXPECT_EQ(drive.ReadHostFile(name), c.left);
      EXPECT_EQ(process::KindOf(folder), process::EntryKind::kNone);
      unlink(beside.c_str());
    }
  }
  EXPECT_EQ(drive.ReadHostFile("best.mod"), "the user's module");
  EXPECT_EQ(process::KindOf(drive.HostPath("folder")), process::EntryKind::kOther);
}
