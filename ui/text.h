// Bounded text: a field that holds at most N characters and cuts a longer value when it is
// stored, so every length limit of the program lives in its type. Plus upper-casing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

template <std::size_t N>
class Text {
 public:
  static constexpr std::size_t kMax = N;
  Text() = default;
  Text(std::string_view value) { assign(value); }
  Text(const std::string& value) { assign(value); }
  Text(const char* value) { assign(value); }
  Text& operator=(std::string_view value) { assign(value); return *this; }
  Text& operator=(const std::string& value) { assign(value); return *this; }
  Text& operator=(const char* value) { assign(value); return *this; }

  void assign(std::string_view value) { value_.assign(value.substr(0, N)); }
  const std::string& str() const { return value_; }
  const char* c_str() const { return value_.c_str(); }
  operator const std::string&() const { return value_; }
  operator std::string_view() const { return value_; }
  std::size_t size() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  char operator[](std::size_t i) const { return value_[i]; }
  void clear() { value_.clear(); }

  friend bool operator==(const Text& a, const Text& b) { return a.value_ == b.value_; }
  friend bool operator==(const Text& a, std::string_view b) { return a.value_ == b; }
  friend bool operator==(const Text& a, const std::string& b) { return a.value_ == b; }
  friend bool operator==(const Text& a, const char* b) { return a.value_ == b; }

 private:
  std::string value_;
};

// Every letter a..z becomes A..Z; all other bytes (accented letters too) stay.
std::string UpperCase(std::string_view text);
char UpperCaseChar(char c);

// The text cut to at most max_length characters by putting "..." in place of its middle, so
// both its start and its end stay readable (a long directory on a status line).
std::string ShortenedInMiddle(const std::string& text, std::size_t max_length);

// The longest text the length-prefixed strings of the program hold.
constexpr std::size_t kMaxText = 255;
constexpr std::size_t kMaxPath = 79;
