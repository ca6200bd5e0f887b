// A steady clock and a sleep, for pacing repeated actions at a human speed, timing double
// clicks and measuring how fast the machine polls.
#pragma once

#include <cstdint>

namespace machine {

uint64_t MonotonicMilliseconds();
uint64_t MonotonicNanoseconds();
void SleepMilliseconds(int milliseconds);

}  // namespace machine
