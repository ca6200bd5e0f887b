// A test that reaches the end of the program (machine::Exit, or std::exit) fails there with
// the reason instead of ending the test program, which would pass it and skip the tests after
// it. A test that means to reach the end says so:
//   EXPECT_EQ(testing_end::ExitCode([] { ConveySong(); }), 0);
// and goes on checking what the program left behind. Forked children (death tests) still end.
#pragma once

#include <functional>
#include <optional>

namespace testing_end {

// Installed by the tests' main before any test runs.
void GuardTheEnd(int argc, char** argv);

// Runs what is expected to end the program; its exit code, or nothing when it returned.
std::optional<int> ExitCode(const std::function<void()>& run);

}  // namespace testing_end
