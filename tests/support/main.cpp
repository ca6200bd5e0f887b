// The main of every test program: Google Test's, with the guard against tests that end it.
#include <gtest/gtest.h>

#include "tests/support/program_end.h"

int main(int argc, char** argv) {
  testing_end::GuardTheEnd(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
