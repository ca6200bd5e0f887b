// How a command answers a mouse button held down on it. A command that changes the song or
// opens a screen or a prompt acts once per press; a button that steps or scrolls repeats after a
// first delay at a steady, human pace; a bar being dragged follows the pointer. Every screen
// asks here before acting on an event, so all of them repeat alike.
#pragma once

#include <cstdint>

#include "ui/events.h"

enum class HeldButton {
  kOnce,    // acts on the press only
  kRepeat,  // again after kFirstRepeatDelay, then every kRepeatStep while the button stays down
  kFollow,  // again every kFollowStep while the button stays down (dragging)
};

inline constexpr int kFirstRepeatDelayMilliseconds = 250;
inline constexpr int kRepeatStepMilliseconds = 40;  // 25 steps a second
inline constexpr int kFollowStepMilliseconds = 20;

// True when the command of this event acts now. Key presses always act (the keyboard repeats by
// itself). For a held button it first waits, without spinning, until the next step is due, or
// until the button changes when the command acts once; false when the command does not act.
bool ActNow(const EventInfo& event, HeldButton kind);

// When the next step of a repeat that began with a press at `pressed` and last stepped at
// `stepped` is due (all in milliseconds); `steps` counts the steps after the press.
uint64_t NextStepDue(uint64_t pressed, uint64_t stepped, int steps, HeldButton kind);
