// The machine services: the program directory, the exit chain on every way out, Ctrl-C,
// and the emulated memory budget.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/machine.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied into a string because setenv may invalidate the pointer getenv
  // returned. A null value removes the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  // Tells a variable that was set but empty from one that was not set, which old_ alone cannot do.
  bool had_ = false;
};

TEST(ProgramDirectory, ComesFromTraxelHomeThenXdgThenHome) {
  TempDrive drive;
  {
    // The trailing slash is dropped from the result, and both missing levels, th and sub, are
    // created.
    ScopedEnv home("TRAXEL_HOME", (drive.Host() + "/th/sub/").c_str());
    EXPECT_EQ(machine::ProgramDirectoryHost(), drive.Host() + "/th/sub");
    EXPECT_TRUE(fs::is_directory(drive.Host() + "/th/sub"));  // created when missing
  }
  // TRAXEL_HOME wins over the other two, so it has to stay unset for the rest of the test,
  // whatever the caller's environment holds.
  ScopedEnv no_home("TRAXEL_HOME", nullptr);
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", (drive.Host() + "/xdg").c_str());
    EXPECT_EQ(machine::ProgramDirectoryHost(), drive.Host() + "/xdg/traxel");
  }
  ScopedEnv no_xdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv user_home("HOME", (drive.Host() + "/me").c_str());
  EXPECT_EQ(machine::ProgramDirectoryHost(), drive.Host() + "/me/.config/traxel");
  EXPECT_TRUE(fs::is_directory(drive.Host() + "/me/.config/traxel"));
  EXPECT_EQ(machine::ProgramFileDos(), "Z:\\TRAXEL.EXE");
}

TEST(ProgramDirectory, ExecutablePathIsThisProgram) {
  // This holds only while the test executable is built under the name platform_tests.
  EXPECT_EQ(fs::path(machine::ExecutablePath()).filename(), "platform_tests");
}

TEST(ExitChain, RunsLastAddedFirstAndOnlyOnce) {
  // EXPECT_EXIT runs the block in a child process, so neither the procedures nor the exit reach
  // the other tests.
  EXPECT_EXIT(
      {
        machine::AddExitProcedure([] { std::fputs("first ", stderr); });
        machine::AddExitProcedure([] {
          // Exit(7) calls this procedure first. Its own Exit(9) carries on with the procedures
          // still left, which prints "first ", and 9 replaces 7 as the exit code.
          std::fputs("second ", stderr);
          machine::Exit(9);  // an exit from inside the chain does not run it again
        });
        machine::Exit(7);
      },
      testing::ExitedWithCode(9), "^second first $");
}

TEST(ExitChain, RunsOnANormalEndToo) {
  EXPECT_EXIT(
      {
        machine::AddExitProcedure([] { std::fputs("restored", stderr); });
        std::exit(0);  // what returning from main does
      },
      testing::ExitedWithCode(0), "restored");
}

// The first signal must be ignored for "survived" to be printed, and the second must kill the
// child. Were the old handling not restored, the child would reach exit(0) and the test would
// fail.
TEST(CtrlBreak, IsIgnoredWhileRunningAndRestoredAfter) {
  EXPECT_EXIT(
      {
        machine::DisableCtrlBreak();
        std::raise(SIGINT);
        machine::RestoreCtrlBreak();
        std::fputs("survived", stderr);
        std::raise(SIGINT);
        std::exit(0);
      },
      testing::KilledBySignal(SIGINT), "survived");
}

TEST(Memory, BudgetComesFromTraxelMemory) {
  struct Case {
    const char* setting;
    int32_t free_bytes;
    int32_t largest;
  };
  // One number sets both figures; a second sets the largest block, cut to the total, so
  // 300000,900000 gives 300000 twice. Any setting that does not parse gives the default of 614400,
  // even 5,x with its good first half.
  const Case cases[] = {
      {nullptr, 614400, 614400},    {"460800", 460800, 460800}, {"460800,199999", 460800, 199999},
      {"300000,900000", 300000, 300000}, {"lots", 614400, 614400}, {"5,x", 614400, 614400},
      {"-1", 614400, 614400},
  };
  for (const Case& c : cases) {
    // The variable must be set before InitMemory, which reads it and starts the budget afresh.
    ScopedEnv memory("TRAXEL_MEMORY", c.setting);
    machine::InitMemory();
    EXPECT_EQ(machine::MemoryFree(), c.free_bytes) << (c.setting ? c.setting : "unset");
    EXPECT_EQ(machine::LargestFreeBlock(), c.largest) << (c.setting ? c.setting : "unset");
  }
}

TEST(Memory, ChargesMoveTheFreeFigure) {
  ScopedEnv memory("TRAXEL_MEMORY", "10000,4000");
  machine::InitMemory();
  EXPECT_TRUE(machine::ChargeMemory(5000));
  EXPECT_EQ(machine::MemoryFree(), 5000);
  // The largest block is the smaller of the free figure and the configured 4000: 4000 while 5000
  // is free, then 3000 once only 3000 is left.
  EXPECT_EQ(machine::LargestFreeBlock(), 4000);
  EXPECT_TRUE(machine::ChargeMemory(2000));
  EXPECT_EQ(machine::LargestFreeBlock(), 3000);
  EXPECT_FALSE(machine::ChargeMemory(3001));  // nothing is charged when it does not fit
  EXPECT_EQ(machine::MemoryFree(), 3000);
  EXPECT_FALSE(machine::ChargeMemory(-1));
  machine::ReleaseMemory(7000);
  EXPECT_EQ(machine::MemoryFree(), 10000);
  machine::ReleaseMemory(1);  // never above the budget
  EXPECT_EQ(machine::MemoryFree(), 10000);
  machine::InitMemory();
}

}  // namespace
