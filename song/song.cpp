// The song model's small operations: initialising its parts, walking and growing the pattern
// list, the signature table, and the "Open" and "Name" commands of the main file screen. Loading
// and saving live in module_load.cpp and module_save.cpp.
#include "song/song.h"

#include <algorithm>
#include <iterator>

#include "platform/machine.h"
#include "song/sample_files.h"
#include "ui/dialogs.h"
#include "ui/settings.h"

Song g_song;
Text<4> g_signatures[101];

namespace {

// How many of the patterns in the list were charged against the memory budget; a pattern the
// budget could not cover is still made (nothing but the figure is limited by it).
int g_charged_patterns = 0;

void ReleasePatternCharges(int remaining_patterns) {
  while (g_charged_patterns > remaining_patterns) {
    machine::ReleaseMemory(kPatternMemoryBytes);
    --g_charged_patterns;
  }
}

}  // namespace

void InitialiseSongState() {
  FreeAllPatterns();
  g_song.name.clear();
  g_song.stored_name.clear();
  g_song.signature.clear();
  g_song.file = dos::FileIdentity{};
  g_song.loaded = false;
  g_song.saved = false;
}

void InitialiseSong() {
  ClearExtractFileTable();
  InitialiseSignatureTable();
  InitialiseSongState();
  ClearOrderList();
  ResetSampleTable();
}

void ClearOrderList() {
  g_song.order.entries.fill(0);
  g_song.order.length = 0;
}

bool InsertPosition(int position) {
  OrderList& order = g_song.order;
  if (order.length >= kOrderPositions || position < 0 || position > order.length) return false;
  auto at = order.entries.begin() + position;
  std::copy_backward(at, order.entries.end() - 1, order.entries.end());
  ++order.length;
  return true;
}

bool DeletePosition(int position) {
  OrderList& order = g_song.order;
  if (order.length <= 1 || position < 0 || position >= order.length) return false;
  std::copy(order.entries.begin() + position + 1, order.entries.end(),
            order.entries.begin() + position);
  order.entries.back() = 0;
  --order.length;
  return true;
}

void ResetSampleTable() {
  g_song.sample_count = 31;
  for (SampleSlot& slot : g_song.samples) slot = SampleSlot{};
  DropHeldSamples();
}

void ClearExtractFileTable() {
  for (auto& entry : g_song.extract_files) entry.clear();
  DropHeldSamples();
}

void InitialiseSignatureTable() {
  for (auto& signature : g_signatures) signature.clear();
  g_signatures[1] = "M.K.";
  g_signatures[2] = "FLT4";
  g_signatures[3] = "BRWK";
  g_signatures[4] = "M!K!";  // more than 64 patterns
  g_signatures[5] = "M&K!";
  g_signatures[6] = "4CHN";
}

bool AddSignature(const std::string& signature) {
  for (int i = 1; i <= kSignatureEntries; ++i) {
    if (g_signatures[i].empty()) {
      g_signatures[i] = signature;
      return true;
    }
  }
  return false;
}

void SelectPattern(int n) {
  if (g_song.patterns.empty()) {
    g_song.current_pattern = -1;
    return;
  }
  const int last = g_song.pattern_count() - 1;
  g_song.current_pattern = n < 0 ? 0 : (n > last ? last : n);
}

void AddEmptyPattern() {
  if (machine::ChargeMemory(kPatternMemoryBytes)) ++g_charged_patterns;
  if (g_song.current_pattern < 0) {
    // With no current pattern the new one heads the list (any patterns already there follow).
    g_song.patterns.emplace_front();
    g_song.current_pattern = 0;
    return;
  }
  auto after = std::next(g_song.patterns.begin(), g_song.current_pattern + 1);
  g_song.patterns.emplace(after);
}

void RemovePattern(int n) {
  if (n < 0 || n >= g_song.pattern_count()) return;
  g_song.patterns.erase(std::next(g_song.patterns.begin(), n));
  ReleasePatternCharges(g_song.pattern_count());
  if (g_song.current_pattern >= g_song.pattern_count()) SelectPattern(g_song.current_pattern);
}

void InsertPatternAt(int n, const Pattern& pattern) {
  if (n < 0 || n > g_song.pattern_count()) return;
  if (machine::ChargeMemory(kPatternMemoryBytes)) ++g_charged_patterns;
  g_song.patterns.insert(std::next(g_song.patterns.begin(), n), pattern);
  if (g_song.current_pattern < 0) g_song.current_pattern = 0;
}

void FreeAllPatterns() {
  g_song.patterns.clear();
  ReleasePatternCharges(0);
  g_song.current_pattern = -1;
}

Pattern* PatternAt(int n) {
  if (n < 0 || n >= g_song.pattern_count()) return nullptr;
  return &*std::next(g_song.patterns.begin(), n);
}

Pattern* CurrentPattern() { return PatternAt(g_song.current_pattern); }

void NewSong() {
  if (g_song.loaded && !g_song.saved &&
      !AskYesNo(100, 100, "Unsaved Mod File in Memory.  Clear Memory (Y/N) ?")) {
    return;
  }
  DeleteExtractFiles(g_settings.delete_all_temps);
  ClearOrderList();
  ResetSampleTable();
  FreeAllPatterns();
  g_song.sample_count = 15;
  g_song.order.length = 1;
  g_song.name = "Brimwork";
  g_song.stored_name.clear();
  g_song.signature.clear();
  g_song.file = dos::FileIdentity{};
  AddEmptyPattern();
  g_song.loaded = true;
  g_song.saved = true;
  g_song.order.restart = 120;
}

void RenameSong() {
  if (!g_song.loaded) return;
  MessagePrompt(100, 100, "Enter New Mod Name");
  const std::string answer = InputText(100, 100, 22);
  if (!answer.empty()) g_song.name = answer;  // the name field keeps the first 20
}
