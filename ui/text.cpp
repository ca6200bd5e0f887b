// Upper-casing of texts; only the letters a to z change, so code page 437 letters stay as typed.
#include "ui/text.h"

char UpperCaseChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperCaseChar(c);
  return result;
}

std::string ShortenedInMiddle(const std::string& text, std::size_t max_length) {
  if (text.size() <= max_length) return text;
  if (max_length <= 3) return text.substr(0, max_length);
  const std::size_t kept = max_length - 3;
  const std::size_t head = kept / 2;
  return text.substr(0, head) + "..." + text.substr(text.size() - (kept - head));
}
