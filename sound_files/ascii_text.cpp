// Names from sound files and host file names in the editor's ASCII: UTF-8 is decoded (a byte
// that is no UTF-8 is read as Latin-1, as older tags are written), the Latin letters of
// Latin-1 and Latin Extended-A and the common typographic marks become their nearest ASCII
// form, and everything else without one is left out.
#include <array>

#include "sound_files/sound_files.h"

namespace sound {
namespace {

// U+00C0 to U+017F.
constexpr std::array<const char*, 192> kLatin = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I", "D", "N", "O",
    "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "TH", "ss", "a", "a", "a", "a", "a", "a",
    "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i", "d", "n", "o", "o", "o", "o", "o", "/", "o",
    "u", "u", "u", "u", "y", "th", "y", "A", "a", "A", "a", "A", "a", "C", "c", "C", "c", "C", "c",
    "C", "c", "D", "d", "D", "d", "E", "e", "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G",
    "g", "G", "g", "G", "g", "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i", "I", "i",
    "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L", "l", "L", "l", "N", "n",
    "N", "n", "N", "n", "n", "N", "n", "O", "o", "O", "o", "O", "o", "OE", "oe", "R", "r", "R", "r",
    "R", "r", "S", "s", "S", "s", "S", "s", "S", "s", "T", "t", "T", "t", "T", "t", "U", "u", "U",
    "u", "U", "u", "U", "u", "U", "u", "U", "u", "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z",
    "z", "s"};

const char* Nearest(char32_t code) {
  if (code >= 0x20 && code < 0x7F) return nullptr;  // the caller keeps it
  if (code >= 0xC0 && code <= 0x17F) return kLatin[code - 0xC0];
  switch (code) {
    case 0xA0: return " ";
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return "\"";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212: return "-";
    case 0x2026: return "...";
    default: return "";
  }
}

// The code point at text[at] and the bytes it takes; a byte that starts no valid sequence is
// one Latin-1 character.
char32_t Decode(std::string_view text, size_t at, size_t& length) {
  const auto byte = static_cast<unsigned char>(text[at]);
  length = 1;
  int more = 0;
  char32_t code = byte;
  if (byte >= 0xC2 && byte <= 0xDF) more = 1, code = byte & 0x1F;
  else if (byte >= 0xE0 && byte <= 0xEF) more = 2, code = byte & 0x0F;
  else if (byte >= 0xF0 && byte <= 0xF4) more = 3, code = byte & 0x07;
  if (more == 0) return byte;
  char32_t value = code;
  for (int i = 1; i <= more; ++i) {
    if (at + static_cast<size_t>(i) >= text.size()) return byte;
    const auto next = static_cast<unsigned char>(text[at + static_cast<size_t>(i)]);
    if ((next & 0xC0) != 0x80) return byte;
    value = (value << 6) | (next & 0x3F);
  }
  const char32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (value < least[more] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return byte;
  length = static_cast<size_t>(more) + 1;
  return value;
}

}  // namespace

std::string AsciiText(std::string_view text) {
  std::string kept;
  for (size_t at = 0; at < text.size();) {
    size_t length = 1;
    const char32_t code = Decode(text, at, length);
    at += length;
    if (const char* nearest = Nearest(code)) {
      kept += nearest;
    } else {
      kept += static_cast<char>(code);
    }
  }
  const size_t first = kept.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return kept.substr(first, kept.find_last_not_of(' ') - first + 1);
}

}  // namespace sound
