// Paces held-button steps by sleeping until the next step is due.
#include "ui/repeat.h"

#include <cstdint>

#include "platform/clock.h"

namespace {
constexpr uint64_t kStepMilliseconds = 40;
uint64_t last_step = 0;
}  // namespace

void PaceHeldRepeat() {
  const uint64_t now = machine::MonotonicMilliseconds();
  if (now < last_step + kStepMilliseconds) {
    machine::SleepMilliseconds(static_cast<int>(last_step + kStepMilliseconds - now));
  }
  last_step = machine::MonotonicMilliseconds();
}
