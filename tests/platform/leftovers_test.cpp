// The record of the files a run owns: what a killed run left is removed at the next start only
// while it is exactly as that run left it, records of running editors are left alone, and the
// file layer keeps the record as files are created, finished and deleted.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos_fs.h"
#include "platform/leftovers.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// A process id that no process has any more.
long GonePid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

std::string Line(const std::string& path) {
  struct stat info;
  stat(path.c_str(), &info);
  return std::to_string(info.st_size) + " " +
         std::to_string(static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                        info.st_mtim.tv_nsec) +
         " " + path + "\n";
}

class Leftovers : public testing::Test {
 protected:
  void TearDown() override { leftovers::Start(""); }  // forget this test's record
  std::string Record(long pid) const { return drive_.HostPath(".traxel-owned-" + std::to_string(pid)); }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  TempDrive drive_;
};

TEST_F(Leftovers, AKilledRunsUnchangedFilesGoAndNothingElse) {
  const std::string unchanged = drive_.HostPath("$$abcdef.$$$");
  const std::string grown = drive_.HostPath("piano.sam");
  const std::string touched = drive_.HostPath("drum.sam");
  const std::string linked = drive_.HostPath("link.sam");
  const std::string unlisted = drive_.HostPath("mine.sam");
  // Later lines of the record replace earlier ones: a file written after its creation, and one
  // the run gave to the user.
  const std::string rewritten = drive_.HostPath("$$ghijkl.$$$");
  const std::string given = drive_.HostPath("given.sam");
  for (const std::string& path : {unchanged, grown, touched, unlisted, rewritten, given})
    Write(path, "data");
  fs::create_symlink(unlisted, linked);
  std::string lines = Line(unchanged) + Line(grown) + Line(touched) + Line(linked) +
                      "4 0 " + drive_.HostPath("gone.sam") + "\nnot a line\n" + "0 0 " +
                      rewritten + "\n" + Line(given) + Line(rewritten) + "- " + given + "\n";
  Write(grown, "more data");
  fs::last_write_time(touched, fs::last_write_time(touched) - std::chrono::hours(1));
  const long gone = GonePid();
  Write(Record(gone), lines);
  // A running editor's record (our parent stands in for one) is not touched.
  Write(drive_.HostPath("running.sam"), "data");
  Write(Record(getppid()), Line(drive_.HostPath("running.sam")));

  EXPECT_EQ(leftovers::Start(drive_.Host()), 2);
  EXPECT_FALSE(fs::exists(unchanged));
  EXPECT_FALSE(fs::exists(rewritten));
  for (const std::string& path :
       {grown, touched, linked, unlisted, given, drive_.HostPath("running.sam")})
    EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_FALSE(fs::exists(Record(gone)));
  EXPECT_TRUE(fs::exists(Record(getppid())));
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// What this run's own record starts with: its boot, PID namespace and start time.
std::string OwnRecordOwner(TempDrive& drive) {
  leftovers::Start(drive.Host());
  dos::FileHandle file = dos::kNoFile;
  if (dos::CreateNewFile("PROBE.SAM", file) != dos::kOk) return "";
  dos::CloseFile(file);
  const std::string owner = FirstLine(drive.HostPath(".traxel-owned-" + std::to_string(getpid())));
  dos::DeleteFile("PROBE.SAM");
  leftovers::Start("");
  return owner;
}

// Records name their run. One of another PID namespace (a container, a shared home on another
// machine) is left alone even when no process here has its PID; a PID that another process has
// taken since counts as gone; a record naming a file the editor never makes (a forged or stale
// record) removes nothing.
TEST_F(Leftovers, ARecordIsJudgedByItsRunAndRemovesOnlyTheEditorsOwnNames) {
  const std::string owner = OwnRecordOwner(drive_);
  ASSERT_EQ(owner.compare(0, 2, "@ "), 0) << owner;
  std::istringstream fields(owner);
  std::string at, boot, name_space, start;
  fields >> at >> boot >> name_space >> start;
  ASSERT_FALSE(start.empty()) << owner;

  const std::string elsewhere = drive_.HostPath("elsewhere.sam");
  const std::string reused = drive_.HostPath("reused.sam");
  const std::string thesis = drive_.HostPath("thesis.txt");
  for (const std::string& path : {elsewhere, reused, thesis}) Write(path, "data");
  const long gone = GonePid();
  Write(Record(gone), "@ " + boot + " pid:[1] 1\n" + Line(elsewhere));
  // Our parent is alive, but not the process that started at tick 1.
  Write(Record(getppid()), "@ " + boot + " " + name_space + " 1\n" + Line(reused));
  const long also_gone = GonePid();
  Write(Record(also_gone), Line(thesis));

  EXPECT_EQ(leftovers::Start(drive_.Host()), 1);
  EXPECT_TRUE(fs::exists(elsewhere)) << "another namespace's file";
  EXPECT_TRUE(fs::exists(Record(gone)));
  EXPECT_FALSE(fs::exists(reused)) << "the reused PID's run is gone";
  EXPECT_TRUE(fs::exists(thesis)) << "a name the editor never makes";
}

// A save killed at any moment: its temporary file was recorded before it was made, so the next
// start removes it however far the writing got; one of another run's name stays unless exact.
TEST_F(Leftovers, ASaveKilledMidwayLeavesNoTemporaryFile) {
  const long gone = GonePid();
  const std::string own = drive_.HostPath(".traxel-save-" + std::to_string(gone) + "-1");
  const std::string other = drive_.HostPath(".traxel-save-" + std::to_string(gone + 1) + "-1");
  Write(own, "half a module");
  Write(other, "someone's save");
  Write(Record(gone), "-1 -1 " + own + "\n-1 -1 " + other + "\n");
  EXPECT_EQ(leftovers::Start(drive_.Host()), 1);
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::exists(other));
}

TEST_F(Leftovers, TheFileLayerKeepsTheRecord) {
  leftovers::Start(drive_.Host());
  dos::FileHandle file = dos::kNoFile;
  ASSERT_EQ(dos::CreateNewFile("NEW.SAM", file), dos::kOk);
  uint32_t done = 0;
  dos::WriteFile(file, "abc", 3, done);
  dos::CloseFile(file);
  std::ifstream in(Record(getpid()));
  std::string line, last;
  while (std::getline(in, line)) last = line;
  EXPECT_EQ(last + "\n", Line(drive_.HostPath("new.sam"))) << "size and time as written";
  ASSERT_EQ(dos::CreateNewFile("KEPT.SAM", file), dos::kOk);
  dos::CloseFile(file);
  dos::Disown("KEPT.SAM");
  EXPECT_EQ(dos::DeleteFile("NEW.SAM"), dos::kOk);
  EXPECT_FALSE(fs::exists(Record(getpid()))) << "a record of nothing goes";
  // A save cut short: the exit chain deletes the unfinished file.
  ASSERT_EQ(dos::CreateReplacement("SONG.MOD", file), dos::kOk);
  dos::DeleteUnfinishedFiles();
  EXPECT_EQ(std::distance(fs::directory_iterator(drive_.Host()), fs::directory_iterator()), 1)
      << "only the kept file is left";
}

// Every change is a line appended; many files made and deleted while one stays owned do not
// make the record grow without end, and it still names just that one.
TEST_F(Leftovers, ARecordOfManyChangesStaysSmallAndTrue) {
  leftovers::Start(drive_.Host());
  dos::FileHandle file = dos::kNoFile;
  ASSERT_EQ(dos::CreateNewFile("OWNED.SAM", file), dos::kOk);
  dos::CloseFile(file);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(dos::CreateNewFile("PASSING.SAM", file), dos::kOk);
    dos::CloseFile(file);
    ASSERT_EQ(dos::DeleteFile("PASSING.SAM"), dos::kOk);
  }
  std::ifstream in(Record(getpid()));
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_LT(lines, 80);
  // As a killed run would leave it: the next start removes only the owned file.
  const long gone = GonePid();
  fs::rename(Record(getpid()), Record(gone));
  leftovers::Start("");
  EXPECT_EQ(leftovers::Start(drive_.Host()), 1);
  EXPECT_FALSE(drive_.HostFileExists("owned.sam"));
}

}  // namespace
