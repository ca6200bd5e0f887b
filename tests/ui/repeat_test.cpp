// The pace of a held button: the first repeat waits, later ones come at a steady human rate,
// and a drag follows the pointer more often.
#include "ui/repeat.h"

#include <gtest/gtest.h>

namespace {

struct PaceCase {
  HeldButton kind;
  uint64_t pressed, stepped;
  int steps;
  uint64_t due;
};

TEST(HeldButtonPace, StepsComeAfterAFirstDelayAtTwentyFiveASecond) {
  const PaceCase cases[] = {
      {HeldButton::kRepeat, 1000, 1000, 0, 1250},  // the first repeat waits a quarter second
      {HeldButton::kRepeat, 1000, 1250, 1, 1290},  // then one every 40 ms
      {HeldButton::kRepeat, 1000, 1600, 9, 1640},  // counted from the last step, not the press
      {HeldButton::kFollow, 1000, 1000, 0, 1020},  // a drag follows at once, 50 times a second
      {HeldButton::kFollow, 1000, 1300, 5, 1320},
  };
  for (const PaceCase& c : cases) {
    EXPECT_EQ(NextStepDue(c.pressed, c.stepped, c.steps, c.kind), c.due)
        << "pressed " << c.pressed << ", stepped " << c.stepped << ", steps " << c.steps;
  }
  // Between 20 and 30 steps a second once repeating.
  const int per_second = 1000 / static_cast<int>(NextStepDue(0, 5000, 1, HeldButton::kRepeat) - 5000);
  EXPECT_GE(per_second, 20);
  EXPECT_LE(per_second, 30);
}

}  // namespace
