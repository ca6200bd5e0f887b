// Between the platform's own files only: what a key pressed with Shift, Ctrl or Alt leaves in
// the type-ahead buffer (the codes of keys.h). The window, the terminal and the input script
// each tell which key and which modifiers; this table alone says what that gives.
#pragma once

#include <cstdint>
#include <string>

namespace keys {

enum Modifier : uint8_t { kShift = 1, kCtrl = 2, kAlt = 4 };

// The keys that type no character. F1..F12 follow each other.
enum class Named : uint8_t {
  kEnter, kEsc, kTab, kBackspace, kUp, kDown, kLeft, kRight, kPageUp, kPageDown, kHome, kEnd,
  kInsert, kDelete, kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};

// The bytes of a named key with those modifiers (a combination without a code of its own gives
// what the plain key gives: Ctrl+Del is Del).
std::string NamedKeyBytes(Named key, uint8_t modifiers);

// The bytes of a character key pressed with Ctrl or Alt (Shift may be held too), named by its
// unshifted character ('a', '1', ' '): Alt+letter its scan code, Alt+digit 120..129, Ctrl+letter
// its control code, Ctrl+1..4 and Ctrl+Shift+1..4, Ctrl+Shift+Z. Empty for the other
// combinations: they give nothing, for the plain character would type a note or a letter the
// user did not ask for.
std::string ChordBytes(char key, uint8_t modifiers);

}  // namespace keys
