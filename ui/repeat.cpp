// Held-button repetition by the clock. The wait for a due step sleeps on the input queue and
// ends early when the button is let go, so a release never brings one step too many. A script
// holds a button for a number of reads, not for a time: its steps are not paced.
#include "ui/repeat.h"

#include "platform/clock.h"
#include "platform/input.h"

namespace {

struct Repeat {
  bool armed = false;  // the press was on a command that repeats
  uint64_t pressed = 0;
  uint64_t stepped = 0;
  int steps = 0;
};

Repeat repeat;

uint64_t Now() { return machine::MonotonicMilliseconds(); }

// Sleeps until `due`, or until no button is down any more; true when it is still down.
bool HeldUntil(uint64_t due) {
  while (input::ButtonsDown() != 0) {
    const uint64_t now = Now();
    if (now >= due) return true;
    input::WaitForKey(static_cast<int>(due - now));
    if (input::KeyWaiting()) return input::ButtonsDown() != 0;
  }
  return false;
}

}  // namespace

uint64_t NextStepDue(uint64_t pressed, uint64_t stepped, int steps, HeldButton kind) {
  if (kind == HeldButton::kFollow) return stepped + kFollowStepMilliseconds;
  if (steps == 0) return pressed + kFirstRepeatDelayMilliseconds;
  return stepped + kRepeatStepMilliseconds;
}

bool ActNow(const EventInfo& event, HeldButton kind) {
  if (event.button > 2) {  // a key
    repeat.armed = false;
    return true;
  }
  if (!event.held) {
    repeat = Repeat{kind != HeldButton::kOnce, Now(), Now(), 0};
    return true;
  }
  if (kind == HeldButton::kOnce) {
    input::WaitForInput();  // until the button or the pointer changes
    return false;
  }
  if (!repeat.armed) {  // pressed elsewhere and moved here: count from now
    repeat = Repeat{true, Now(), Now(), 0};
  }
  if (!input::ScriptActive() &&
      !HeldUntil(NextStepDue(repeat.pressed, repeat.stepped, repeat.steps, kind))) {
    return false;
  }
  repeat.stepped = Now();
  ++repeat.steps;
  return true;
}
