// The record of the files a run owns: what a killed run left is removed at the next start only
// while it is exactly as that run left it, records of running editors are left alone, and the
// file layer keeps the record as files are created, finished and deleted.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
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

// This run's record: its name names the PID namespace beside the PID, since two editors in
// different namespaces sharing a program folder can have the same PID.
std::string OwnRecord(TempDrive& drive) {
  char target[64] = {};
  readlink("/proc/self/ns/pid", target, sizeof target - 1);  // "pid:[NUMBER]"
  std::string number = target;
  number = number.substr(number.find('[') + 1);
  number.pop_back();
  return drive.HostPath(".traxel-owned-" + number + "-" + std::to_string(getpid()));
}

// A killed run as the next start finds it: this run's record under a PID that is gone.
std::string AsKilled(TempDrive& drive, long gone) {
  const std::string record = OwnRecord(drive);
  const std::string killed = record.substr(0, record.rfind('-') + 1) + std::to_string(gone);
  fs::rename(record, killed);
  leftovers::Start("");  // forgets this run's files without touching them
  return killed;
}

// What this run's own record starts with: its boot, PID namespace and start time.
std::string OwnRecordOwner(TempDrive& drive) {
  leftovers::Start(drive.Host());
  dos::FileHandle file = dos::kNoFile;
  if (dos::CreateNewFile("PROBE.SAM", file) != dos::kOk) return "";
  dos::CloseFile(file);
  const std::string owner = FirstLine(OwnRecord(drive));
  dos::DeleteFile("PROBE.SAM");
  leftovers::Start("");
  return owner;
}

// Records name their run. One of another PID namespace (a container, a shared home on another
// machine) is left alone even when no process here has its PID; a PID that another process has
// taken since counts as gone; a record naming a file the editor never makes or a folder not its
// own (a forged or stale record) removes nothing.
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
  // Folders of links it names are only ever its own, and never reached through a link: here
  // one stands for the user's folder of samples, another is not of its name.
  fs::create_directory(drive_.HostPath("mine"));
  Write(drive_.HostPath("mine/kick.sam"), "the user's");
  fs::create_directory_symlink(drive_.HostPath("mine"), drive_.HostPath(".traxel-files-t"));
  const long forged = GonePid();
  Write(Record(forged), "@ " + boot + " " + name_space + " 1 t\n+ " +
                            drive_.HostPath(".traxel-files-t") + "\n+ " + drive_.HostPath("mine") +
                            "\n");

  EXPECT_EQ(leftovers::Start(drive_.Host()), 1);
  EXPECT_TRUE(fs::exists(drive_.HostPath("mine/kick.sam"))) << "a folder reached through a link";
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

void WriteAll(dos::FileHandle file, const std::string& text) {
  uint32_t done = 0;
  dos::WriteFile(file, text.data(), static_cast<uint32_t>(text.size()), done);
}

std::set<std::string> Entries(TempDrive& drive) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(drive.Host())) names.insert(entry.path().filename());
  return names;
}

// A run killed at any moment of its file work: every file it made and still owns goes at the
// next start, however far its writing got, and nothing else does: not a file of the user's of
// the same name, not one it gave to the user, not one the user wrote over once the run had
// finished it. Killed inside an operation, nothing of it has reached the record but the folder
// of its links, and each file goes while it is the one its link holds.
TEST_F(Leftovers, AKilledRunLeavesNothingOfItsOwnAndTouchesNothingElse) {
  for (const bool inside_operation : {false, true}) {
    SCOPED_TRACE(inside_operation ? "killed inside an operation" : "killed between operations");
    TempDrive drive;
    Write(drive.HostPath("taken.sam"), "the user's");
    leftovers::Start(drive.Host());
    std::optional<dos::Operation> operation;
    if (inside_operation) operation.emplace();
    dos::FileHandle open = dos::kNoFile, file = dos::kNoFile;
    // A name taken meanwhile, by a file or a link that leads nowhere, is never made over.
    fs::create_symlink(drive.HostPath("nowhere.sam"), drive.HostPath("link.sam"));
    for (const char* taken : {"taken.sam", "link.sam"}) {
      errno = 0;
      std::string made;
      EXPECT_EQ(leftovers::CreateOwned(drive.HostPath(taken), made), -1);
      EXPECT_EQ(errno, EEXIST);
    }
    ASSERT_EQ(dos::CreateNewFile("OPEN.SAM", open), dos::kOk);
    WriteAll(open, "half of a sam");  // still being written when the kill comes
    for (const char* name : {"CLOSED.SAM", "COPIED.SAM", "KEPT.SAM", "DELETED.SAM", "UNABCDEF.$$$"}) {
      ASSERT_EQ(dos::CreateNewFile(name, file), dos::kOk);
      WriteAll(file, "sample data");
      dos::CloseFile(file);
    }
    dos::Disown("KEPT.SAM");
    dos::DeleteFile("DELETED.SAM");
    if (!inside_operation) {
      std::ofstream(drive.HostPath("copied.sam"), std::ios::in | std::ios::out) << "user's bytes";
      fs::last_write_time(drive.HostPath("copied.sam"),
                          fs::last_write_time(drive.HostPath("copied.sam")) + std::chrono::seconds(5));
    }
    const long gone = GonePid();
    AsKilled(drive, gone);
    operation.reset();

    leftovers::Start(drive.Host());
    std::set<std::string> left{"kept.sam", "taken.sam", "link.sam"};
    if (!inside_operation) left.insert("copied.sam");
    EXPECT_EQ(Entries(drive), left);
    EXPECT_EQ(FirstLine(drive.HostPath("taken.sam")), "the user's");
    leftovers::Start("");
    dos::CloseFile(open);
  }
}

// An archive's member put beside it is the run's own as it was then: a killed run's copy goes
// while it is unchanged, and stays once a save (in place or through a rename) or the user has
// written into it, once it was given up, and when a link stands in its name.
TEST_F(Leftovers, AKilledRunsAdoptedModuleGoesOnlyWhileUnchanged) {
  leftovers::Start(drive_.Host());
  for (const char* name : {"song.MOD", "edited.mod", "saved.mod", "given.mod", "other.mod"})
    Write(drive_.HostPath(name), "module bytes");
  fs::create_symlink(drive_.HostPath("other.mod"), drive_.HostPath("link.mod"));
  std::string made;
  for (const char* name : {"song.MOD", "edited.mod", "saved.mod", "given.mod"}) {
    EXPECT_TRUE(leftovers::Adopt(drive_.HostPath(name), made)) << name;
  }
  EXPECT_FALSE(leftovers::Adopt(drive_.HostPath("link.mod"), made));
  leftovers::Flush();
  std::ofstream(drive_.HostPath("edited.mod"), std::ios::app) << " and an edit";
  Write(drive_.HostPath("saved.new"), "module bytes");  // the same size and a new file
  fs::rename(drive_.HostPath("saved.new"), drive_.HostPath("saved.mod"));
  dos::Disown("GIVEN.MOD");
  AsKilled(drive_, GonePid());

  leftovers::Start(drive_.Host());
  EXPECT_EQ(Entries(drive_),
            (std::set<std::string>{"edited.mod", "saved.mod", "given.mod", "other.mod", "link.mod"}));
}

TEST_F(Leftovers, TheFileLayerGivesUpWhatItDeletesOrGivesAway) {
  leftovers::Start(drive_.Host());
  dos::FileHandle file = dos::kNoFile;
  ASSERT_EQ(dos::CreateNewFile("NEW.SAM", file), dos::kOk);
  dos::CloseFile(file);
  ASSERT_EQ(dos::CreateNewFile("KEPT.SAM", file), dos::kOk);
  dos::CloseFile(file);
  dos::Disown("KEPT.SAM");
  // One deleted by another program and made again: still one file to the run.
  fs::remove(drive_.HostPath("new.sam"));
  ASSERT_EQ(dos::CreateNewFile("NEW.SAM", file), dos::kOk);
  dos::CloseFile(file);
  EXPECT_EQ(dos::DeleteFile("NEW.SAM"), dos::kOk);
  EXPECT_FALSE(fs::exists(OwnRecord(drive_))) << "a record of nothing goes";
  // A save cut short: the exit chain deletes the unfinished file.
  ASSERT_EQ(dos::CreateReplacement("SONG.MOD", file), dos::kOk);
  dos::DeleteUnfinishedFiles();
  EXPECT_EQ(Entries(drive_), std::set<std::string>{"kept.sam"}) << "nor a link of the run's";
  EXPECT_FALSE(fs::exists(OwnRecord(drive_)));
}

// A change is written to the record at most once per operation, however many files it makes;
// many files made and deleted while one stays owned do not make the record grow without end,
// and it still names just that one.
TEST_F(Leftovers, ARecordOfManyChangesStaysSmallAndTrue) {
  leftovers::Start(drive_.Host());
  dos::FileHandle file = dos::kNoFile;
  ASSERT_EQ(dos::CreateNewFile("OWNED.SAM", file), dos::kOk);
  dos::CloseFile(file);
  const auto size = [&] { return fs::file_size(OwnRecord(drive_)); };
  const auto before = size();
  {
    dos::Operation operation;
    for (int i = 0; i < 30; ++i) {
      ASSERT_EQ(dos::CreateNewFile("MANY" + std::to_string(i) + ".SAM", file), dos::kOk);
      dos::CloseFile(file);
    }
    EXPECT_EQ(size(), before) << "nothing is written while the operation is under way";
  }
  EXPECT_GT(size(), before);
  for (int i = 0; i < 30; ++i) dos::DeleteFile("MANY" + std::to_string(i) + ".SAM");
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(dos::CreateNewFile("PASSING.SAM", file), dos::kOk);
    dos::CloseFile(file);
    ASSERT_EQ(dos::DeleteFile("PASSING.SAM"), dos::kOk);
  }
  std::ifstream in(OwnRecord(drive_));
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_LT(lines, 80);
  AsKilled(drive_, GonePid());
  EXPECT_EQ(leftovers::Start(drive_.Host()), 1);
  EXPECT_EQ(Entries(drive_), std::set<std::string>{});
}

// A folder to unpack into is the run's from before it is made. The batch file removes it with
// all the archiver wrote; a run killed while it stands has the next start remove it. Neither
// follows a link out of it or takes an entry of that name the run did not make.
TEST_F(Leftovers, AFolderToUnpackIntoGoesWithAllInItAndNothingElse) {
  Write(drive_.HostPath("best.mod"), "the user's module");
  fs::create_directory(drive_.HostPath("songs"));
  Write(drive_.HostPath("songs/notes.txt"), "the user's notes");
  const auto fill = [&](const std::string& folder) {
    Write(folder + "/song.mod", "M.K.");
    fs::create_directories(folder + "/deep/er");
    Write(folder + "/deep/er/file", "data");
    fs::permissions(folder + "/deep/er", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_symlink(drive_.HostPath("best.mod"), folder + "/best.mod");
    fs::create_symlink(drive_.HostPath("songs"), folder + "/deep/songs");
  };
  leftovers::Start(drive_.Host());
  const std::string tag = leftovers::RunTag();
  const auto named = [&](int n) { return drive_.HostPath(".traxel-unpack-" + tag + "-" + std::to_string(n)); };

  const std::string done = leftovers::MakeOwnedFolder(drive_.Host());
  ASSERT_EQ(done, named(1));
  EXPECT_EQ(fs::status(done).permissions(), fs::perms::owner_all);
  fill(done);
  EXPECT_TRUE(leftovers::RemoveOwnedFolder(done));
  EXPECT_FALSE(fs::exists(done));
  EXPECT_FALSE(fs::exists(OwnRecord(drive_))) << "the run owns nothing more";

  const std::string killed = leftovers::MakeOwnedFolder(drive_.Host());
  ASSERT_EQ(killed, named(2));
  fill(killed);
  // The next name taken meanwhile: never made over, nor removed later.
  fs::create_directory(named(3));
  Write(named(3) + "/mine.txt", "not the run's");
  ASSERT_EQ(leftovers::MakeOwnedFolder(drive_.Host()), named(4));
  const std::string record = AsKilled(drive_, GonePid());
  // A forged line naming a link of such a name, to the user's folder.
  const std::string link = drive_.HostPath(".traxel-unpack-" + tag + "-9");
  fs::create_directory_symlink(drive_.HostPath("songs"), link);
  std::ofstream(record, std::ios::app) << "-1 -1 " << link << "\n";
  EXPECT_EQ(leftovers::Start(drive_.Host()), 2);
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_FALSE(fs::exists(named(4)));
  EXPECT_EQ(FirstLine(named(3) + "/mine.txt"), "not the run's");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(FirstLine(drive_.HostPath("best.mod")), "the user's module");
  EXPECT_EQ(FirstLine(drive_.HostPath("songs/notes.txt")), "the user's notes");
}

// Where the file system has no hard links (here the run's folder is another file system, so
// the link is refused as it is on FAT), files are still made, and a killed run's finished
// files go while they are as it left them.
TEST_F(Leftovers, WithoutHardLinksFilesAreMadeAndJudgedByTheirStamp) {
  leftovers::Start(drive_.Host());
  const std::string run_folder = drive_.HostPath(".traxel-files-" + leftovers::RunTag());
  fs::create_directory(run_folder);
  if (mount("none", run_folder.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a second file system here (needs root)";
  dos::FileHandle file = dos::kNoFile;
  ASSERT_EQ(dos::CreateNewFile("DONE.SAM", file), dos::kOk);
  WriteAll(file, "data");
  dos::CloseFile(file);
  ASSERT_EQ(dos::CreateNewFile("GIVEN.SAM", file), dos::kOk);
  dos::CloseFile(file);
  dos::Disown("GIVEN.SAM");
  EXPECT_EQ(dos::CreateNewFile("DONE.SAM", file), dos::kAccessDenied);
  umount2(run_folder.c_str(), MNT_DETACH);
  fs::remove(run_folder);
  AsKilled(drive_, GonePid());
  EXPECT_EQ(leftovers::Start(drive_.Host()), 1);
  EXPECT_EQ(Entries(drive_), std::set<std::string>{"given.sam"});
}

}  // namespace
