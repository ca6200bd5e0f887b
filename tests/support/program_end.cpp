#include "tests/support/program_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/machine.h"

namespace testing_end {
namespace {

pid_t g_test_process = 0;
bool g_expected = false;  // inside ExitCode()
std::string g_running;    // the test that runs now, empty between tests

// Thrown where the program would have ended, to unwind back to the test.
struct Ended : std::exception {
  explicit Ended(int exit_code) : code(exit_code) {}
  const char* what() const noexcept override { return "the program ended here"; }
  int code;
};

bool InTestProcess() { return getpid() == g_test_process; }

[[noreturn]] void FinalExit(int code) {
  if (!InTestProcess()) std::exit(code);
  if (!g_expected) ADD_FAILURE() << "the test ended the program: machine::Exit(" << code << ")";
  throw Ended(code);
}

// std::exit called straight away cannot be unwound: the test program fails and says which test.
void AtExit() {
  if (g_running.empty() || !InTestProcess()) return;
  std::fprintf(stderr, "\n[  FAILED  ] %s ended the program through std::exit\n", g_running.c_str());
  std::fflush(nullptr);
  _exit(1);
}

class Tracker : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override {
    g_running = std::string(test.test_suite_name()) + "." + test.name();
  }
  void OnTestEnd(const testing::TestInfo&) override { g_running.clear(); }
};

}  // namespace

void GuardTheEnd(int argc, char** argv) {
  // A death test run in a fresh process of its own is meant to end it.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) return;
  }
  g_test_process = getpid();
  machine::SetFinalExit(FinalExit);
  std::atexit(AtExit);
  testing::UnitTest::GetInstance()->listeners().Append(new Tracker);
}

std::optional<int> ExitCode(const std::function<void()>& run) {
  g_expected = true;
  try {
    run();
  } catch (const Ended& ended) {
    g_expected = false;
    return ended.code;
  } catch (...) {
    g_expected = false;
    throw;
  }
  g_expected = false;
  return std::nullopt;
}

}  // namespace testing_end
