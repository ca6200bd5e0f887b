// Merges the mouse driver and the keyboard buffer into one stream of key codes over a screen's
// hot zones, and keeps the pointer shapes and the double-click interval. The driver itself, the
// keyboard buffer and the clock are the platform's; this file only asks them.
#include "ui/events.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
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
  bool second_press = false;
  uint16_t second_x = 0, second_y = 0;
};

uint8_t NextButton(uint8_t button) { return static_cast<uint8_t>((button + 1) % 3); }

// The one poll body of every counted wait: pump the window once, ask one button's presses.
// The double-click wait and the calibration both use it, so the count the calibration finds
// takes the wanted time in the wait.
bool PollPress(uint8_t button, uint16_t& x, uint16_t& y) {
  input::PumpEvents();
  return input::MousePressInfo(button, x, y) > 0;
}

bool PendingPress(MouseAction& action) {
  for (uint8_t button = 0; button < 3; ++button) {
    if (input::MousePressInfo(button, action.x, action.y) > 0) {
      action.kind = ActionKind::kClick;
      action.button = button;
      return true;
    }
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

// Waits for the first press or key. Nothing is counted here, so between full cycles over the
// three buttons the wait blocks on the window instead of spinning.
void WaitForPressOrKey(MouseAction& action) {
  uint8_t button = 0;
  uint16_t x = 0, y = 0;
  for (;;) {
    const bool pressed = input::MousePressInfo(button, x, y) > 0;
    if (input::KeyWaiting()) return;  // the key wins; a press found now is dropped
    if (pressed) {
      action = MouseAction{ActionKind::kClick, button, x, y};
      return;
    }
    button = NextButton(button);
    if (button == 0) input::WaitForInput();
  }
}

// Up to DoubleClickCount polls for a second press, ended early by a key.
void DoubleClickWait(MouseAction& action) {
  uint8_t button = NextButton(action.button);
  for (int32_t poll = 0; poll < DoubleClickCount; ++poll) {
    uint16_t x = 0, y = 0;
    if (PollPress(button, x, y)) {
      action.second_press = true;
      action.second_x = x;
      action.second_y = y;
      action.button = button;
      return;
    }
    if (input::KeyWaiting()) return;
    button = NextButton(button);
  }
}

MouseAction ReadMouseAction() {
  MouseAction action;
  if (!PendingPress(action)) {
    if (HeldButton(action)) return action;
    WaitForPressOrKey(action);
  }
  if (action.kind == ActionKind::kClick) DoubleClickWait(action);
  return action;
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

// One pass of event resolution: the index of the zone that the click or key matched, or
// kZoneNone.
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
    // PollEvent lets a key typed during the double-click wait win over the click.
    if (is_mouse && (waiter == Waiter::kWaitEvent || !input::KeyWaiting())) {
      zone = HitTest(zones, action.x, action.y);
      info.x = action.x;
      info.y = action.y;
      info.button = action.button;
      info.held = action.kind == ActionKind::kHeld;
      info.double_click = action.second_press &&
                          HitTest(zones, action.second_x, action.second_y) == zone;
    }
  }
  bool extended = false;
  const uint8_t key = ReadKey(extended);  // read even when a zone was clicked: then it is lost
  info.extended = extended;
  if (zone == kZoneNone && key != kNoKey) {
    info.held = false;
    info.double_click = false;
    info.button = kNoButton;
    zone = KeyZone(zones, key, extended);
  }
  if (zone != kZoneNone) info.extended = zones[zone].extended != 0;
  return zone;
}

}  // namespace

bool MouseDetect() {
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

void CalibrateDoubleClick(uint8_t interval_hundredths) {
  if (!MouseAvailable) {
    DoubleClickCount = 1;
    return;
  }
  int64_t polls = 9000;
  uint32_t t0 = 0, t1 = 0;
  do {
    polls += 1000;
    t0 = input::TimeOfDay();
    uint8_t button = 0;
    for (int64_t i = 0; i < polls; ++i) {
      uint16_t x = 0, y = 0;
      PollPress(button, x, y);
      if (input::KeyWaiting()) input::ReadKeyByte();
      button = NextButton(button);
    }
    t1 = input::TimeOfDay();
    if (polls > 2100000000) {
      textscreen::WriteLine("Unable to set Mouse Double Click Timer.");
      machine::Exit(1);
    }
  } while (t1 <= t0 + 10);  // a clock that wrapped at midnight measures again
  const double count = std::nearbyint(static_cast<double>(interval_hundredths) *
                                      static_cast<double>(polls) / static_cast<double>(t1 - t0));
  DoubleClickCount = static_cast<int32_t>(std::min(count, 2147483647.0));
}

void FlushKeyboard() { input::FlushKeyboard(); }
