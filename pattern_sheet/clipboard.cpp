// The one clipboard of the run, and its text form: rows and tracks, then per cell its note,
// octave, effect, parameter and sample bytes and its 16-bit period, in hex.
#include "pattern_sheet/clipboard.h"

#include <cstdint>

namespace {

// Seven bytes of two digits each. It must change together with the bytes ClipboardText writes and
// ReadClipboardText takes.
constexpr int kCellDigits = 14;
const char kDigits[] = "0123456789ABCDEF";

void PutByte(std::string& text, uint8_t byte) {
  text += kDigits[byte >> 4];
  text += kDigits[byte & 15];
}

// Lower-case letters are refused; PutByte writes capitals only.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte at two digits from `at`; false when they are no hex digits.
bool TakeByte(const std::string& text, size_t& at, uint8_t& byte) {
  // Reads two characters without looking at the length, so the caller must have checked it. After
  // a bad digit the byte is meaningless and only the false result counts.
  const int high = DigitValue(text[at]);
  const int low = DigitValue(text[at + 1]);
  at += 2;
  byte = static_cast<uint8_t>(high * 16 + low);
  return high >= 0 && low >= 0;
}

}  // namespace

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

std::string ClipboardText() {
  const Clipboard& clipboard = TheClipboard();
  if (clipboard.empty()) return "";
  std::string text;
  PutByte(text, static_cast<uint8_t>(clipboard.rows));
  PutByte(text, static_cast<uint8_t>(clipboard.tracks));
  for (int r = 0; r < clipboard.rows; ++r) {
    for (int t = 0; t < clipboard.tracks; ++t) {
      const NoteCell& cell = clipboard.cells[r][t];
      for (uint8_t byte : {cell.note, cell.octave, cell.effect, cell.parameter, cell.sample}) {
        PutByte(text, byte);
      }
      // The high byte goes first, and the reader joins the two in the same order.
      PutByte(text, static_cast<uint8_t>(cell.period >> 8));
      PutByte(text, static_cast<uint8_t>(cell.period & 0xFF));
    }
  }
  return text;
}

bool ReadClipboardText(const std::string& text) {
  if (text.size() < 4) return false;
  size_t at = 0;
  uint8_t rows = 0;
  uint8_t tracks = 0;
  if (!TakeByte(text, at, rows) || !TakeByte(text, at, tracks)) return false;
  // The exact length is what keeps every later TakeByte inside the text. A block of 2 rows by 3
  // tracks needs 4 + 6 * 14 = 88 characters.
  if (rows < 1 || rows > kRows || tracks < 1 || tracks > kTracks ||
      text.size() != 4 + static_cast<size_t>(rows * tracks * kCellDigits)) {
    return false;
  }
  // Filled apart and assigned only once every cell has been read, so a bad digit near the end
  // leaves the real clipboard untouched.
  Clipboard read;
  read.rows = rows;
  read.tracks = tracks;
  for (int r = 0; r < rows; ++r) {
    for (int t = 0; t < tracks; ++t) {
      NoteCell& cell = read.cells[r][t];
      uint8_t high = 0;
      uint8_t low = 0;
      bool ok = TakeByte(text, at, cell.note) && TakeByte(text, at, cell.octave) &&
                TakeByte(text, at, cell.effect) && TakeByte(text, at, cell.parameter) &&
                TakeByte(text, at, cell.sample) && TakeByte(text, at, high) &&
                TakeByte(text, at, low);
      if (!ok) return false;
      cell.period = static_cast<uint16_t>(high << 8 | low);
    }
  }
  TheClipboard() = read;
  return true;
}
