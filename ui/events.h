// Mouse and keyboard merged into one stream of key codes: a click on a hot zone comes back as
// that zone's key. Also the pointer shapes, confinement and the double-click calibration.
#pragma once

#include <cstdint>

#include "ui/widgets.h"

extern bool MouseAvailable;
extern int32_t DoubleClickCount;

// What an event carried besides its key code. PollEvent leaves x and y as they were for a key
// event, so keep one EventInfo across the calls of a screen loop.
struct EventInfo {
  bool held = false;
  bool double_click = false;
  bool extended = false;
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t button = 3;  // 0 left, 1 right, 2 middle, 3 none
};

constexpr uint8_t kNoKey = 255;

// Key codes the screens bind: scan codes of keys without a character (extended) and the bytes
// of Enter, Tab and Esc.
constexpr uint8_t kUp = 72;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPageUp = 73;
constexpr uint8_t kPageDown = 81;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEsc = 27;

bool MouseDetect();
void MouseRestart();
void MouseShow();
void MouseHide();
void SetBusyPointer();
void SetArrowPointer();
void MouseMoveTo(uint16_t x, uint16_t y);
void MouseConfine(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
// Whether a mouse button is down right now (false without a mouse).
bool MouseButtonDown();

uint8_t WaitEvent(const HotZoneList& zones, EventInfo& info);
uint8_t PollEvent(const HotZoneList& zones, EventInfo& info);
void CalibrateDoubleClick(uint8_t interval_hundredths);
void FlushKeyboard();
