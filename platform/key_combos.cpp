// The one table of key combinations: the plain code of each named key, the codes its Shift,
// Ctrl and Alt combinations give, and the chords of the character keys.
#include "platform/key_combos.h"

#include "platform/backend.h"
#include "platform/keys.h"

namespace keys {
namespace {

// Turns a key and its modifiers into the bytes that go in the type-ahead buffer, and turns such
// bytes back into a readable name. A result is one byte, or a 0 followed by a code, or empty where
// a chord gives nothing. F1 to F10 are worked out by offset, the other named keys are looked up in
// a table, and character keys follow their own rules. The reverse lookup keeps no table of codes:
// it tries keys through the two forward functions until the bytes match, so a changed code is
// renamed by itself.
struct NamedCodes {
  Named key;
  uint8_t plain;  // a one-byte key when its second byte is 0
  uint8_t second;
  uint8_t shift, ctrl, alt;  // 0: none of its own
};

// F1 to F10 are absent because NamedKeyBytes computes them before it searches here.
constexpr NamedCodes kNamedCodes[] = {
    {Named::kEnter, 13, 0, 0, 0, kAltEnter},
    {Named::kEsc, 27, 0, 0, 0, 0},
    {Named::kTab, 9, 0, kShiftTab, 0, 0},
    {Named::kBackspace, 8, 0, 0, 0, 0},
    {Named::kUp, 0, kUp, kShiftUp, kCtrlUp, kAltUp},
    {Named::kDown, 0, kDown, kShiftDown, kCtrlDown, kAltDown},
    {Named::kLeft, 0, kLeft, kShiftLeft, kCtrlLeft, kAltLeft},
    {Named::kRight, 0, kRight, kShiftRight, kCtrlRight, kAltRight},
    {Named::kPageUp, 0, kPageUp, kShiftPageUp, kCtrlPageUp, kAltPageUp},
    {Named::kPageDown, 0, kPageDown, kShiftPageDown, kCtrlPageDown, kAltPageDown},
    {Named::kHome, 0, kHome, kShiftHome, kCtrlHome, kAltHome},
    {Named::kEnd, 0, kEnd, kShiftEnd, kCtrlEnd, kAltEnd},
    {Named::kInsert, 0, kInsert, 0, 0, 0},
    {Named::kDelete, 0, kDelete, 0, 0, 0},
    {Named::kF11, 0, kF11, kShiftF11, 0, 0},
    {Named::kF12, 0, kF12, kShiftF12, 0, 0},
};

// The 0 is built by count, since a "\0" literal would convert to an empty string and lose the lead
// byte.
std::string Extended(uint8_t code) { return std::string(1, '\0') + static_cast<char>(code); }

}  // namespace

std::string NamedKeyBytes(Named key, uint8_t modifiers) {
  if (key >= Named::kF1 && key <= Named::kF10) {
    // The offset works because F1 to F10 are consecutive both in the enum and in each code range:
    // Shift+F3 has n = 2 and gives 84 + 2 = 86.
    const uint8_t n = static_cast<uint8_t>(static_cast<int>(key) - static_cast<int>(Named::kF1));
    switch (modifiers) {
      case kShift: return Extended(static_cast<uint8_t>(kShiftF1 + n));
      case kCtrl: return Extended(static_cast<uint8_t>(kCtrlF1 + n));
      case kAlt: return Extended(static_cast<uint8_t>(kAltF1 + n));
      default: return Extended(static_cast<uint8_t>(kF1 + n));
    }
  }
  for (const NamedCodes& codes : kNamedCodes) {
    if (codes.key != key) continue;
    // The modifiers are compared whole, not bit by bit, so Ctrl+Shift+Up matches none of them and
    // falls back to plain Up.
    const uint8_t code = modifiers == kShift ? codes.shift
                         : modifiers == kCtrl ? codes.ctrl
                         : modifiers == kAlt  ? codes.alt
                                              : 0;
    if (code != 0) return Extended(code);
    return codes.second != 0 ? Extended(codes.second) : std::string(1, static_cast<char>(codes.plain));
  }
  return {};
}

std::string ChordBytes(char key, uint8_t modifiers) {
  if (key >= 'A' && key <= 'Z') key = static_cast<char>(key - 'A' + 'a');
  const bool letter = key >= 'a' && key <= 'z';
  const bool digit = key >= '0' && key <= '9';
  if (modifiers & kAlt) {  // Shift and Ctrl do not change an Alt code, as on the PC
    if (letter) return Extended(input::LetterScanCode(key));
    // 0 comes after 9 here: '1' gives 120, '9' gives 128 and '0' gives 129.
    if (digit) return Extended(static_cast<uint8_t>(kAlt1 + (key == '0' ? 9 : key - '1')));
    return {};
  }
  if (!(modifiers & kCtrl)) return {};
  const bool shift = (modifiers & kShift) != 0;
  if (letter) {
    // This must come before the control code, which ignores Shift and would give 26 for both
    // chords.
    if (shift && key == 'z') return Extended(kCtrlShiftZ);
    return std::string(1, static_cast<char>(CtrlLetter(static_cast<char>(key - 'a' + 'A'))));
  }
  if (key >= '1' && key <= '4') {
    return Extended(static_cast<uint8_t>((shift ? kCtrlShift1 : kCtrl1) + (key - '1')));
  }
  return {};
}

std::string KeyName(uint8_t code, bool extended) {
  static constexpr const char* kNames[] = {
      "Enter", "Esc", "Tab", "Backspace", "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Home",
      "End", "Ins", "Del", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
  // The lead 0 is part of the comparison, so 72 names Up when extended but the character H when
  // not.
  const std::string wanted = extended ? Extended(code) : std::string(1, static_cast<char>(code));
  // Plain keys first, so that a code two ways give is named by its plainer one.
  static constexpr uint8_t kModifiers[] = {0, kShift, kCtrl, kAlt, kCtrl | kShift};
  // Byte 13 is therefore "Enter" and not "Ctrl+M", and Del is found before Ctrl+Del, which gives
  // the same bytes.
  for (uint8_t modifiers : kModifiers) {
    const std::string prefix = std::string(modifiers & kCtrl ? "Ctrl+" : "") +
                               (modifiers & kShift ? "Shift+" : "") + (modifiers & kAlt ? "Alt+" : "");
    // n serves as both enum value and index, so kNames must keep the order of Named.
    for (int n = 0; n <= static_cast<int>(Named::kF12); ++n) {
      if (NamedKeyBytes(static_cast<Named>(n), modifiers) == wanted) return prefix + kNames[n];
    }
    if (modifiers == 0) continue;
    for (char key : std::string("abcdefghijklmnopqrstuvwxyz0123456789")) {
      if (ChordBytes(key, modifiers) == wanted) {
        return prefix + static_cast<char>(key >= 'a' ? key - 'a' + 'A' : key);
      }
    }
  }
  if (extended && code == kWheelUp) return "Wheel up";
  if (extended && code == kWheelDown) return "Wheel down";
  // Stops an unmatched extended code from being read as a character below: extended 40 would
  // otherwise be named "(".
  if (extended) return "";
  if (code == ' ') return "Space";
  if (code > ' ' && code < 127) return std::string(1, static_cast<char>(code));
  return "";
}

}  // namespace keys
