// A steady clock and a sleep, for pacing repeated actions at a human speed.
#pragma once

#include <cstdint>

namespace machine {

uint64_t MonotonicMilliseconds();
void SleepMilliseconds(int milliseconds);

}  // namespace machine
