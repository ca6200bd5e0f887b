// The locks between editors, with a second process as the other editor: a folder one holds is
// refused to the other and is held once whatever the name it is taken by; a file in use by one
// is not the other's to delete, nor the next start's when a killed editor made it; the folders
// handed to the next process image are only folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos_fs.h"
#include "platform/leftovers.h"
#include "platform/shared_locks.h"
#include "tests/support/other_editor.h"
#include "tests/support/temp_drive.h"

namespace {

// Checks folder and file locks between two processes: OtherEditor runs the lambdas it is given,
// one for each Step, while the test body acts as the editor on this side. Alternating steps with
// calls here settles who holds what at each check. This process's locks live in the sharedlock
// module, so TearDown drops them before the temporary drive goes.
class SharedLocks : public testing::Test {
 protected:
  void TearDown() override {
    sharedlock::ReleaseFolders();
    sharedlock::LetGoFiles();
  }
  TempDrive drive_;
};

TEST_F(SharedLocks, AFolderIsHeldByOneEditorAtATime) {
  const std::string folder = drive_.Host();
  const std::string link = drive_.HostPath("link");
  std::filesystem::create_directory_symlink(folder, link);
  OtherEditor other({[&] { return sharedlock::TakeFolder(folder); },
                     [&] { sharedlock::ReleaseFolder(link); return !sharedlock::HoldsFolder(folder); }});
  ASSERT_TRUE(other.Step());
  EXPECT_FALSE(sharedlock::TakeFolder(folder));
  EXPECT_FALSE(sharedlock::TakeFolder(link));
  ASSERT_TRUE(other.Step()) << "released by another name";

  ASSERT_TRUE(sharedlock::TakeFolder(folder));
  EXPECT_TRUE(sharedlock::TakeFolder(link)) << "held already, by another name";
  EXPECT_TRUE(sharedlock::HoldsFolder(link));
  // One release is enough after two takes: the second take found the folder held and added nothing
  // to undo.
  sharedlock::ReleaseFolder(folder);
  EXPECT_FALSE(sharedlock::HoldsFolder(link));
}

TEST_F(SharedLocks, AFileInUseIsNotAnotherEditorsToDelete) {
  ASSERT_TRUE(drive_.WriteHostFile("kick.sam", "data"));
  const std::string file = drive_.HostPath("kick.sam");
  OtherEditor other({[&] { return sharedlock::UseFile(file); }, [] { sharedlock::LetGoFiles(); return true; }});
  ASSERT_TRUE(other.Step());
  EXPECT_FALSE(sharedlock::FileAlone(file).held());
  EXPECT_TRUE(sharedlock::UseFile(file)) << "editors use a file side by side";
  ASSERT_TRUE(other.Step());
  // The use taken above is still in force here; only another editor's use counts against being
  // alone.
  EXPECT_TRUE(sharedlock::FileAlone(file).held()) << "this editor's own use does not stand in the way";
  // A file that does not exist counts as alone as well.
  EXPECT_TRUE(sharedlock::FileAlone(drive_.HostPath("missing.sam")).held());
}

TEST_F(SharedLocks, AKilledEditorsFileThatAnotherEditorUsesOutlivesTheNextStart) {
  {
    // The inner block ends this editor before the next one starts, leaving its file behind.
    // Created as T:\KICK.SAM, the file appears on the host as kick.sam.
    OtherEditor killed({[&] {
      leftovers::Start(drive_.Host());
      dos::FileHandle file = dos::kNoFile;
      return dos::CreateNewFile("T:\\KICK.SAM", file) == dos::kOk && dos::CloseFile(file) == dos::kOk;
    }});
    ASSERT_TRUE(killed.Step()) << "it wrote KICK.SAM and ended without its clean-up";
  }
  const std::string file = drive_.HostPath("kick.sam");
  ASSERT_TRUE(sharedlock::UseFile(file)) << "this editor took it up as its [SAMPLES] file";
  OtherEditor next({[&] { return leftovers::Start(drive_.Host()) == 0; }});
  EXPECT_TRUE(next.Step()) << "the next start removed nothing";
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(SharedLocks, OnlyFoldersAreTakenOverFromThePreviousProcessImage) {
  ASSERT_TRUE(drive_.WriteHostFile("file", "data"));
  const int file = open(drive_.HostPath("file").c_str(), O_RDONLY | O_CLOEXEC);
  const int folder = open(drive_.Host().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  ASSERT_GE(folder, 0);
  // With descriptors 5 and 6 this reads "5,6,x,99999": a file, a folder, a word that is no number,
  // and a number far above the descriptors opened here.
  const std::string value = std::to_string(file) + "," + std::to_string(folder) + ",x,99999";
  setenv("TRAXEL_HANDOFF_LOCK", value.c_str(), 1);
  sharedlock::Adopt();
  EXPECT_EQ(std::getenv("TRAXEL_HANDOFF_LOCK"), nullptr);
  EXPECT_TRUE(sharedlock::HoldsFolder(drive_.Host()));
  sharedlock::ReleaseFolders();
  // fcntl fails on a closed descriptor, so -1 shows that Adopt took the folder over and
  // ReleaseFolders closed it. The test therefore closes only the file, which stayed its own.
  EXPECT_EQ(fcntl(folder, F_GETFD), -1) << "the adopted folder is released";
  EXPECT_NE(fcntl(file, F_GETFD), -1) << "a file named there is left alone";
  close(file);
}

}  // namespace
