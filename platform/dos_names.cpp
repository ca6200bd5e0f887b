// The 8.3 name rules of the emulated DOS file system: which host names are 8.3 names, the
// stable ~N aliases of the others, device names, wildcard matching and packed DOS time stamps.
// Pure functions on texts; the folders they are applied to are dos_folders.cpp's.
#include "platform/dos_layers.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace dos {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsShortNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  static const std::string kAllowed = "!#$%&'()-@^_`{}~";
  return kAllowed.find(c) != std::string::npos;
}

// Keeps the characters an alias may hold: blanks and dots go, each character DOS does not allow
// (a whole UTF-8 sequence counting as one) becomes "_".
std::string AliasPart(std::string_view text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '.') continue;
    if (c >= 0x80) {
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
      out += '_';
    } else {
      out += IsShortNameChar(static_cast<char>(c)) ? Upper(static_cast<char>(c)) : '_';
    }
  }
  return out;
}

void AliasBaseAndExtension(std::string_view host_name, std::string& base, std::string& ext) {
  const std::string_view name =
      host_name.substr(std::min(host_name.find_first_not_of('.'), host_name.size()));
  const std::size_t dot = name.rfind('.');
  base = AliasPart(name.substr(0, dot), 6);
  ext = dot == std::string::npos ? "" : AliasPart(name.substr(dot + 1), 3);
  if (base.empty()) base = "_";
}

// The blank-padded 11-character form DOS compares names in.
std::string PaddedName(const std::string& name, bool pattern) {
  std::string padded(11, ' ');
  if (IsDotEntry(name)) return padded.replace(0, name.size(), name);
  const std::size_t dot = name.find('.');
  const std::string fields[2] = {name.substr(0, dot),
                                 dot == std::string::npos ? "" : name.substr(dot + 1)};
  const std::size_t starts[2] = {0, 8};
  const std::size_t widths[2] = {8, 3};
  for (int f = 0; f < 2; ++f) {
    for (std::size_t i = 0; i < fields[f].size() && i < widths[f]; ++i) {
      if (pattern && fields[f][i] == '*') {
        std::fill(padded.begin() + starts[f] + i, padded.begin() + starts[f] + widths[f], '?');
        break;
      }
      padded[starts[f] + i] = Upper(fields[f][i]);
    }
  }
  return padded;
}

}  // namespace

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperText(std::string text) {
  for (char& c : text) c = Upper(c);
  return text;
}

std::string LowerText(std::string text) {
  for (char& c : text) c = Lower(c);
  return text;
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

bool IsDeviceName(const std::string& name) {
  const std::size_t length = std::min(name.find('.'), name.size());
  if (length < 3 || length > 6) return false;  // CON ... CLOCK$
  const std::string base = UpperText(name.substr(0, length));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* device : kDevices)
    if (base == device) return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

bool IsValidShortName(const std::string& host_name) {
  if (host_name.empty() || IsDotEntry(host_name) || IsDeviceName(host_name)) return false;
  const std::size_t dot = host_name.find('.');
  const std::size_t base_length = std::min(dot, host_name.size());
  if (base_length == 0 || base_length > 8) return false;
  if (dot != std::string::npos) {
    const std::size_t ext_length = host_name.size() - dot - 1;
    if (ext_length == 0 || ext_length > 3) return false;
    if (host_name.find('.', dot + 1) != std::string::npos) return false;
  }
  for (char c : host_name)
    if (c != '.' && !IsShortNameChar(c)) return false;
  return true;
}

std::vector<std::string> ShortNames(const std::vector<std::string>& host_names) {
  std::vector<std::size_t> order(host_names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (!std::is_sorted(host_names.begin(), host_names.end()))  // a folder's listing already is
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return host_names[a] < host_names[b]; });
  std::vector<std::string> shorts(host_names.size());
  std::unordered_set<std::string> taken;
  taken.reserve(host_names.size());
  // Names that are 8.3 already keep their form (first in sorted order wins a case collision),
  // so an alias never takes a name a plain entry shows.
  for (std::size_t i : order) {
    const std::string& name = host_names[i];
    if (IsDotEntry(name)) {
      shorts[i] = name;
    } else if (IsValidShortName(name) && taken.insert(UpperText(name)).second) {
      shorts[i] = UpperText(name);
    }
  }
  std::unordered_map<std::string, int> next_number;  // per alias stem: many collisions stay cheap
  for (std::size_t i : order) {
    if (!shorts[i].empty()) continue;
    std::string base, ext;
    AliasBaseAndExtension(host_names[i], base, ext);
    int& number = next_number[base + "." + ext];
    for (int n = ++number;; n = ++number) {
      const std::string tail = "~" + std::to_string(n);
      std::string alias = base.substr(0, 8 - std::min<std::size_t>(8, tail.size())) + tail;
      if (!ext.empty()) alias += "." + ext;
      if (taken.insert(alias).second) {
        shorts[i] = alias;
        break;
      }
    }
  }
  return shorts;
}

std::string PatternForm(const std::string& pattern) { return PaddedName(pattern, true); }

bool MatchesForm(const std::string& pattern_form, const std::string& short_name) {
  const std::string have = PaddedName(short_name, false);
  for (std::size_t i = 0; i < pattern_form.size(); ++i)
    if (pattern_form[i] != '?' && pattern_form[i] != have[i]) return false;
  return true;
}

bool MatchesPattern(const std::string& pattern, const std::string& short_name) {
  return MatchesForm(PatternForm(pattern), short_name);
}

uint32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return (1u << 5 | 1u) << 16;  // the earliest date DOS can hold
  if (year > 2107) year = 2107;
  const uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
  const uint32_t time = static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
  return date << 16 | time;
}

}  // namespace dos
