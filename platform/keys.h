// The codes a key with modifiers leaves in the type-ahead buffer, after the 0 of a key without
// a character. Where the PC keyboard has a code of its own for a combination, it is that code;
// where it has none (Shift with the cursor keys, Ctrl with the digits), the code is ours, taken
// from scan codes no PC key gives. The window, the terminal and the input script give the same.
#pragma once

#include <cstdint>
#include <string>

namespace keys {

// Plain keys without a character.
constexpr uint8_t kUp = 72;
constexpr uint8_t kDown = 80;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kPageUp = 73;
constexpr uint8_t kPageDown = 81;
constexpr uint8_t kHome = 71;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kInsert = 82;
constexpr uint8_t kDelete = 83;
constexpr uint8_t kF1 = 59;   // F1..F10 are 59..68
constexpr uint8_t kF11 = 133;
constexpr uint8_t kF12 = 134;

// The PC's own codes for combinations.
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kShiftF1 = 84;  // Shift+F1..F10 are 84..93
constexpr uint8_t kCtrlF1 = 94;   // Ctrl+F1..F10 are 94..103
constexpr uint8_t kAltF1 = 104;   // Alt+F1..F10 are 104..113
constexpr uint8_t kShiftF11 = 135;
constexpr uint8_t kShiftF12 = 136;
constexpr uint8_t kAltEnter = 28;
constexpr uint8_t kAlt1 = 120;  // Alt+1..Alt+9, Alt+0 are 120..129
constexpr uint8_t kCtrlLeft = 115;
constexpr uint8_t kCtrlRight = 116;
constexpr uint8_t kCtrlEnd = 117;
constexpr uint8_t kCtrlPageDown = 118;
constexpr uint8_t kCtrlHome = 119;
constexpr uint8_t kCtrlPageUp = 132;
constexpr uint8_t kCtrlUp = 141;
constexpr uint8_t kCtrlDown = 145;
constexpr uint8_t kAltHome = 151;
constexpr uint8_t kAltUp = 152;
constexpr uint8_t kAltPageUp = 153;
constexpr uint8_t kAltLeft = 155;
constexpr uint8_t kAltRight = 157;
constexpr uint8_t kAltEnd = 159;
constexpr uint8_t kAltDown = 160;
constexpr uint8_t kAltPageDown = 161;

// Ours: combinations the PC gives no code of its own.
constexpr uint8_t kShiftUp = 170;
constexpr uint8_t kShiftDown = 171;
constexpr uint8_t kShiftLeft = 172;
constexpr uint8_t kShiftRight = 173;
constexpr uint8_t kShiftPageUp = 174;
constexpr uint8_t kShiftPageDown = 175;
constexpr uint8_t kShiftHome = 176;
constexpr uint8_t kShiftEnd = 177;
constexpr uint8_t kCtrl1 = 180;       // Ctrl+1..Ctrl+4 are 180..183
constexpr uint8_t kCtrlShift1 = 184;  // Ctrl+Shift+1..Ctrl+Shift+4 are 184..187
constexpr uint8_t kCtrlShiftZ = 188;
// Not a key: a file was dropped on the window (input::TakeDroppedFile names it).
constexpr uint8_t kDroppedFile = 190;
// Not keys: one step of the mouse wheel, away from the user and towards them. The wheel turns
// where the pointer is, so a screen reads the pointer's position with it.
constexpr uint8_t kWheelUp = 191;
constexpr uint8_t kWheelDown = 192;

// Ctrl with a letter gives the letter's control code without a 0 before it: Ctrl+A 1 ... Ctrl+Z
// 26 (Ctrl+C 3 is copy in the window; in the terminal it stays the break key the editor ignores).
constexpr uint8_t CtrlLetter(char upper_letter) { return static_cast<uint8_t>(upper_letter - 'A' + 1); }

// The name of the key that leaves this code ("Enter", "L", "Ctrl+Z", "Alt+W", "Shift+Tab", "F5"),
// read from the same table the window, the terminal and scripts type by; "" for a code no key
// gives (a zone that only a click reaches).
std::string KeyName(uint8_t code, bool extended);

}  // namespace keys
