// Merges the mouse driver and the keyboard buffer into one stream of key codes over a screen's
// hot zones, and keeps the pointer shapes and the double-click interval. The driver itself, the
// keyboard buffer and the clock are the platform's; this file only asks them.
#include "ui/events.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/text.h"

bool MouseAvailable = false;
int32_t DoubleClickCount = 1;

namespace {

// Pointer shapes: 16 screen-mask words, then 16 cursor-mask words, row 0 first.
constexpr uint16_t kBusyPointer[32] = {
    0xF81F, 0xE007, 0xC003, 0xC003, 0x8461, 0x8461, 0x8C01, 0x8C01,
    0x8401, 0x87C1, 0xC003, 0xC003, 0xE007, 0xF81F, 0xFFFF, 0xFFFF,
    0x0000, 0x03C0, 0x0C30, 0x1108, 0x1108, 0x2104, 0x2104, 0x21F4,
    0x2004, 0x1008, 0x1008, 0x0C30, 0x03C0, 0x0000, 0x0000, 0x0000};
constexpr uint16_t kArrowPointer[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x307F, 0xF87F, 0xF87F, 0xFC7F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

constexpr uint8_t kNoButton = 3;
constexpr int kZoneNone = -1;

enum class ActionKind { kKey, kClick, kHeld };

// What the mouse did before an event is resolved.
struct MouseAction {
  ActionKind kind = ActionKind::kKey;
  uint8_t button = kNoButton;
  uint16_t x = 0, y = 0;
  uint64_t time = 0;  // of a click's press; 0 when it cannot pair
};

// The last click reported, so that the next press can be told a double click: the click acts
// at once and a second press on the same zone within the interval reports the double.
struct LastClick {
  bool pending = false;
  uint64_t time = 0;
  uint16_t x = 0, y = 0;
};

LastClick last_click;
uint32_t double_click_milliseconds = 250;

uint8_t NextButton(uint8_t button) { return static_cast<uint8_t>((button + 1) % 3); }

bool TakePress(uint8_t button, MouseAction& action) {
  uint16_t x = 0, y = 0;
  if (input::MousePressInfo(button, x, y) == 0) return false;
  action = MouseAction{ActionKind::kClick, button, x, y, input::MousePressTime(button)};
  return true;
}

bool PendingPress(MouseAction& action) {
  for (uint8_t button = 0; button < 3; ++button) {
    if (TakePress(button, action)) return true;
  }
  return false;
}

bool HeldButton(MouseAction& action) {
  uint8_t buttons = 0;
  input::MouseState(action.x, action.y, buttons);
  if ((buttons & 7) == 0) return false;
  action.kind = ActionKind::kHeld;
  action.button = (buttons & 1) ? 0 : (buttons & 2) ? 1 : 2;
  return true;
}

// A button still down within the interval of its press is not held yet: it may be the first
// half of a double click, and a click of ordinary length must not repeat what it did.
uint64_t last_press_time = 0;

uint64_t HeldFrom() {
  return last_press_time == 0 ? 0 : last_press_time + double_click_milliseconds;
}

// Waits for the first press or key, or until `until` (steady milliseconds, 0: no limit); false
// when that time came first. Nothing is counted here, so between full cycles over the three
// buttons the wait blocks on the window instead of spinning.
bool WaitForPressOrKey(MouseAction& action, uint64_t until) {
  uint8_t button = 0;
  for (;;) {
    MouseAction press;
    const bool pressed = TakePress(button, press);
    if (input::KeyWaiting()) return true;  // the key wins; a press found now is dropped
    if (pressed) {
      action = press;
      return true;
    }
    button = NextButton(button);
    if (button != 0) continue;
    if (until == 0) {
      input::WaitForInput();
      continue;
    }
    const uint64_t now = machine::MonotonicMilliseconds();
    if (now >= until) return false;
    input::WaitForInput(static_cast<int>(until - now));
  }
}

MouseAction ReadMouseAction() {
  for (;;) {
    MouseAction action;
    if (PendingPress(action)) {
      last_press_time = action.time;
      return action;
    }
    const uint64_t held_from = HeldFrom();
    const bool young = held_from != 0 && machine::MonotonicMilliseconds() < held_from;
    const bool down = HeldButton(action);
    if (down && !young) return action;
    action = MouseAction{};
    if (WaitForPressOrKey(action, down ? held_from : 0)) {
      if (action.kind == ActionKind::kClick) last_press_time = action.time;
      return action;
    }
  }
}

int HitTest(const HotZoneList& zones, uint16_t x, uint16_t y) {
  for (size_t i = 0; i < zones.size(); ++i) {
    const HotZone& z = zones[i];
    if (z.x1 <= x && x <= z.x2 && z.y1 <= y && y <= z.y2) return static_cast<int>(i);
  }
  return kZoneNone;
}

int KeyZone(const HotZoneList& zones, uint8_t key, bool extended) {
  if (key == kNoKey) return kZoneNone;  // "no key" never matches, whatever a zone carries
  for (size_t i = 0; i < zones.size(); ++i) {
    if (zones[i].key == key && (zones[i].extended != 0) == extended) return static_cast<int>(i);
  }
  return kZoneNone;
}

// One key from the buffer: letters upper-cased, 0 and a scan code as an extended key, and 255
// when nothing or a lone 0 was there.
uint8_t ReadKey(bool& extended) {
  extended = false;
  if (!input::KeyWaiting()) return kNoKey;
  const uint8_t first = static_cast<uint8_t>(UpperCaseChar(static_cast<char>(input::ReadKeyByte())));
  if (first != 0) return first;
  if (!input::KeyWaiting()) return kNoKey;
  extended = true;
  return input::ReadKeyByte();
}

void WaitForKey() {
  while (!input::KeyWaiting()) input::WaitForInput();
}

enum class Waiter { kWaitEvent, kPollEvent };

// A click pairs with the last one when it came within the interval and both presses fall in
// the same zone, or both in none. The pair is used up, so a third press starts again.
bool PairsWithLastClick(const HotZoneList& zones, const MouseAction& click, int zone) {
  const LastClick last = last_click;
  last_click = LastClick{true, click.time, click.x, click.y};
  if (!last.pending || last.time == 0 || click.time == 0 || click.time < last.time) return false;
  if (click.time - last.time > double_click_milliseconds) return false;
  if (HitTest(zones, last.x, last.y) != zone) return false;
  last_click = LastClick{};
  return true;
}

// One pass of event resolution: the index of the zone that the click or key matched, or
// kZoneNone.
// What no zone of a screen takes but every screen answers.
void AnswerUnboundKey(const HotZoneList& zones, uint8_t key, bool extended) {
  if (extended && key == keys::kF1) {
    ShowKeyHelp(zones);
  } else if (extended && key == keys::kDroppedFile) {
    input::TakeDroppedFile();
    MessageKey(24, 100, " * Drop Mod Files on the main screen, samples on the Sample Manager * ");
  }
}

int ResolveOnce(const HotZoneList& zones, Waiter waiter, EventInfo& info) {
  info.held = false;
  info.double_click = false;
  info.button = kNoButton;
  int zone = kZoneNone;
  if (!MouseAvailable) {
    WaitForKey();
  } else {
    const MouseAction action = ReadMouseAction();
    const bool is_mouse = action.kind != ActionKind::kKey;
    // PollEvent lets a key already waiting at the click win over it.
    if (is_mouse && (waiter == Waiter::kWaitEvent || !input::KeyWaiting())) {
      zone = HitTest(zones, action.x, action.y);
      info.x = action.x;
      info.y = action.y;
      info.button = action.button;
      info.held = action.kind == ActionKind::kHeld;
      if (action.kind == ActionKind::kClick) {
        info.double_click = PairsWithLastClick(zones, action, zone);
      }
    }
  }
  bool extended = false;
  const uint8_t key = ReadKey(extended);  // read even when a zone was clicked: then it is lost
  info.extended = extended;
  if (zone == kZoneNone && key != kNoKey) {
    info.held = false;
    info.double_click = false;
    info.button = kNoButton;
    last_click = LastClick{};  // a key between two presses parts them
    zone = KeyZone(zones, key, extended);
    if (zone == kZoneNone) AnswerUnboundKey(zones, key, extended);
  }
  if (zone != kZoneNone) info.extended = zones[zone].extended != 0;
  return zone;
}

}  // namespace

bool MouseDetect() {
  last_click = LastClick{};  // a reset driver starts every pair afresh
  MouseAvailable = input::MouseReset();
  return MouseAvailable;
}

void MouseRestart() {
  if (!MouseAvailable) return;
  input::MouseReset();
  input::MouseShowPointer();
}

void MouseShow() {
  if (MouseAvailable) input::MouseShowPointer();
}

void MouseHide() {
  if (MouseAvailable) input::MouseHidePointer();
}

// The arrow's hot spot is one pixel above and left of its corner.
void SetBusyPointer() {
  if (MouseAvailable) input::MouseSetPointer(kBusyPointer, 8, 8);
}

void SetArrowPointer() {
  if (MouseAvailable) input::MouseSetPointer(kArrowPointer, -1, -1);
}

void MouseMoveTo(uint16_t x, uint16_t y) {
  if (MouseAvailable) input::MouseSetPosition(x, y);
}

void MouseConfine(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  if (!MouseAvailable) return;
  input::MouseLimitX(x1, x2);
  input::MouseLimitY(y1, y2);
}

bool MouseButtonDown() { return MouseAvailable && input::ButtonsDown() != 0; }

uint8_t WaitEvent(const HotZoneList& zones, EventInfo& info) {
  for (;;) {
    const int zone = ResolveOnce(zones, Waiter::kWaitEvent, info);
    if (zone != kZoneNone) return zones[zone].key;
    // A button held on empty space: wait for it to change rather than spin on it.
    if (info.held) input::WaitForInput();
  }
}

uint8_t PollEvent(const HotZoneList& zones, EventInfo& info) {
  const int zone = ResolveOnce(zones, Waiter::kPollEvent, info);
  return zone != kZoneNone ? zones[zone].key : kNoKey;
}

// The interval is a time; the count of polls that would fill it is what the start-up screen
// shows as the speed class and what paces the input box's spinner. A couple of milliseconds of
// polls measure it, without taking keys or presses from the user.
void CalibrateDoubleClick(uint8_t interval_hundredths) {
  double_click_milliseconds = 10u * interval_hundredths;
  if (!MouseAvailable) {
    DoubleClickCount = 1;
    return;
  }
  constexpr uint64_t kSampleNanoseconds = 2000000;
  constexpr int kPollsPerLook = 64;
  const uint64_t t0 = machine::MonotonicNanoseconds();
  uint64_t elapsed = 0;
  int64_t polls = 0;
  do {
    for (int i = 0; i < kPollsPerLook; ++i) {
      input::PumpEvents();
      input::KeyWaiting();
    }
    polls += kPollsPerLook;
    if (polls > 2100000000) {
      textscreen::WriteLine("Unable to set Mouse Double Click Timer.");
      machine::Exit(1);
    }
    elapsed = machine::MonotonicNanoseconds() - t0;
  } while (elapsed < kSampleNanoseconds);
  const double count = std::nearbyint(static_cast<double>(interval_hundredths) * 1e7 *
                                      static_cast<double>(polls) / static_cast<double>(elapsed));
  DoubleClickCount = static_cast<int32_t>(std::clamp(count, 1.0, 2147483647.0));
}

void FlushKeyboard() { input::FlushKeyboard(); }
