// The edit history: an image of the song as the last action left it, and the steps between
// states as lists of changes. After each action the song is compared with the image; what
// differs becomes the action's step (or joins the step of the press it continues) and the
// image is brought up to date. Undo and redo put the recorded values back into both.
#include "history/history.h"

#include <iterator>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/graphics.h"
#include "song/song.h"
#include "ui/dialogs.h"

namespace {

constexpr int kLineX = 10;
constexpr size_t kLineLength = 54;  // what fits left of the pattern editor's zoom panel

// The parts of the song that editing changes, as they stood after the last action.
struct SongImage {
  Text<20> name;
  uint8_t sample_count = 31;
  SampleSlot samples[kSlots + 1];
  OrderList order;
  std::vector<Pattern> patterns;
};

struct CellChange {
  uint8_t pattern = 0;
  uint8_t row = 0;
  uint8_t track = 0;  // 0..3
  NoteCell before, after;
};

struct SlotChange {
  int slot;
  SampleSlot before, after;
};
struct SampleCountChange {
  uint8_t before, after;
};
struct OrderChange {
  OrderList before, after;
};
struct SongNameChange {
  Text<20> before, after;
};
// A pattern without its cells.
struct PatternLooks {
  int16_t picture = -1;
  Text<22> name;
  bool operator==(const PatternLooks&) const = default;
};
struct PatternLooksChange {
  int pattern;
  PatternLooks before, after;
};
// A pattern put in or taken out as a whole; `content` is empty for an empty pattern.
struct PatternPresence {
  int pattern;
  bool inserted;
  std::unique_ptr<Pattern> content;
};

using Change = std::variant<SlotChange, SampleCountChange, OrderChange, SongNameChange,
                            PatternLooksChange, PatternPresence>;

// Cells are by far the most frequent change, so they have a compact list of their own. On
// undo the cells are put back first, then the other changes in reverse, so that a pattern put
// in or taken out goes last: the cells were found after it.
struct Step {
  uint32_t first_cell = 0;
  uint32_t cell_count = 0;
  uint32_t first_change = 0;
  uint32_t change_count = 0;
  std::string name;  // what the action that made it called it; empty: named by its changes
};

struct History {
  SongImage image;
  bool image_valid = false;
  std::vector<CellChange> cells;
  std::vector<Change> changes;
  std::vector<Step> steps;
  size_t done = 0;          // steps[0, done) are in effect
  long saved_at = 0;        // `done` when the song was loaded or saved; -1 out of reach
  bool continues = false;   // the action in progress continues a held press
  bool press_open = false;  // the last step was made by the press in progress
  std::string action_name;  // of the action in progress
  std::string line;
  bool line_dirty = false;
  HistoryPlace place;
  int line_y = kFootOfScreen;
};

History h;

PatternLooks LooksOf(const Pattern& pattern) { return {pattern.picture, pattern.name}; }

void PutLooks(Pattern& pattern, const PatternLooks& looks) {
  pattern.picture = looks.picture;
  pattern.name = looks.name;
}

void TakeImage() {
  h.image.name = g_song.name;
  h.image.sample_count = g_song.sample_count;
  for (int i = 0; i <= kSlots; ++i) h.image.samples[i] = g_song.samples[i];
  h.image.order = g_song.order;
  h.image.patterns.assign(g_song.patterns.begin(), g_song.patterns.end());
  h.image_valid = true;
}

bool SameAsImage() {
  const SongImage& image = h.image;
  if (!(image.name == g_song.name) || image.sample_count != g_song.sample_count ||
      !(image.order == g_song.order) || image.patterns.size() != g_song.patterns.size()) {
    return false;
  }
  for (int i = 0; i <= kSlots; ++i) {
    if (!(image.samples[i] == g_song.samples[i])) return false;
  }
  auto pattern = g_song.patterns.begin();
  for (const Pattern& kept : image.patterns) {
    if (!(kept == *pattern++)) return false;
  }
  return true;
}

// The first number at which the song's patterns and the image's differ.
size_t FirstDifferentPattern() {
  size_t n = 0;
  auto pattern = g_song.patterns.begin();
  while (n < h.image.patterns.size() && pattern != g_song.patterns.end() &&
         h.image.patterns[n] == *pattern) {
    ++n;
    ++pattern;
  }
  return n;
}

void FindPatternsPutInOrTakenOut(std::vector<Change>& changes) {
  std::vector<Pattern>& kept = h.image.patterns;
  while (kept.size() < g_song.patterns.size()) {
    const size_t n = FirstDifferentPattern();
    const Pattern& added = *PatternAt(static_cast<int>(n));
    std::unique_ptr<Pattern> content;
    if (!(added == Pattern{})) content = std::make_unique<Pattern>(added);
    changes.push_back(PatternPresence{static_cast<int>(n), true, std::move(content)});
    kept.insert(kept.begin() + static_cast<long>(n), added);
  }
  while (kept.size() > g_song.patterns.size()) {
    const size_t n = FirstDifferentPattern();
    auto content = std::make_unique<Pattern>(kept[n]);
    changes.push_back(PatternPresence{static_cast<int>(n), false, std::move(content)});
    kept.erase(kept.begin() + static_cast<long>(n));
  }
}

void FindSongChanges(std::vector<Change>& changes) {
  SongImage& image = h.image;
  if (!(image.name == g_song.name)) {
    changes.push_back(SongNameChange{image.name, g_song.name});
    image.name = g_song.name;
  }
  if (image.sample_count != g_song.sample_count) {
    changes.push_back(SampleCountChange{image.sample_count, g_song.sample_count});
    image.sample_count = g_song.sample_count;
  }
  if (!(image.order == g_song.order)) {
    changes.push_back(OrderChange{image.order, g_song.order});
    image.order = g_song.order;
  }
  for (int i = 1; i <= kSlots; ++i) {
    if (!(image.samples[i] == g_song.samples[i])) {
      changes.push_back(SlotChange{i, image.samples[i], g_song.samples[i]});
      image.samples[i] = g_song.samples[i];
    }
  }
}

void FindPatternChanges(std::vector<CellChange>& cells, std::vector<Change>& changes) {
  int number = 0;
  for (const Pattern& pattern : g_song.patterns) {
    Pattern& kept = h.image.patterns[number];
    if (!(kept == pattern)) {
      if (!(LooksOf(kept) == LooksOf(pattern))) {
        changes.push_back(PatternLooksChange{number, LooksOf(kept), LooksOf(pattern)});
        PutLooks(kept, LooksOf(pattern));
      }
      for (int row = 0; row < kRows; ++row) {
        for (int track = 0; track < kTracks; ++track) {
          NoteCell& old = kept.cells[row][track];
          const NoteCell& now = pattern.cells[row][track];
          if (old == now) continue;
          cells.push_back(CellChange{static_cast<uint8_t>(number), static_cast<uint8_t>(row),
                                     static_cast<uint8_t>(track), old, now});
          old = now;
        }
      }
    }
    ++number;
  }
}

void SetLine(const std::string& text) {
  h.line = text.substr(0, kLineLength);
  h.line_dirty = true;
}

// The steps that Redo would have done again are gone once a new step is made.
void DropRedoableSteps() {
  if (h.done == h.steps.size()) return;
  if (h.saved_at > static_cast<long>(h.done)) h.saved_at = -1;
  const Step& first_dropped = h.steps[h.done];
  h.cells.resize(first_dropped.first_cell);
  h.changes.erase(h.changes.begin() + first_dropped.first_change, h.changes.end());
  h.steps.resize(h.done);
}

template <typename T>
bool SameSubject(const T&, const T&) { return true; }
bool SameSubject(const SlotChange& a, const SlotChange& b) { return a.slot == b.slot; }
bool SameSubject(const PatternLooksChange& a, const PatternLooksChange& b) {
  return a.pattern == b.pattern;
}

// A later change of what an earlier change of the same step changed: the step keeps the first
// "before" and takes the new "after".
bool MergeChange(Change& into, Change& from) {
  if (into.index() != from.index() || std::holds_alternative<PatternPresence>(from)) return false;
  return std::visit(
      [&](auto& earlier) {
        using T = std::decay_t<decltype(earlier)>;
        if constexpr (std::is_same_v<T, PatternPresence>) {
          return false;
        } else {
          auto& later = std::get<T>(from);
          if (!SameSubject(earlier, later)) return false;
          earlier.after = later.after;
          return true;
        }
      },
      into);
}

void MergeIntoLastStep(std::vector<CellChange>& cells, std::vector<Change>& changes) {
  Step& step = h.steps.back();
  for (const CellChange& cell : cells) {
    bool merged = false;
    for (uint32_t i = step.first_cell; i < step.first_cell + step.cell_count && !merged; ++i) {
      CellChange& earlier = h.cells[i];
      if (earlier.pattern == cell.pattern && earlier.row == cell.row &&
          earlier.track == cell.track) {
        earlier.after = cell.after;
        merged = true;
      }
    }
    if (!merged) {
      h.cells.push_back(cell);
      ++step.cell_count;
    }
  }
  for (Change& change : changes) {
    bool merged = false;
    for (uint32_t i = step.first_change; i < step.first_change + step.change_count && !merged;
         ++i) {
      merged = MergeChange(h.changes[i], change);
    }
    if (!merged) {
      h.changes.push_back(std::move(change));
      ++step.change_count;
    }
  }
}

bool PutsInOrTakesOut(const std::vector<Change>& changes) {
  for (const Change& change : changes) {
    if (std::holds_alternative<PatternPresence>(change)) return true;
  }
  return false;
}

void Record(std::vector<CellChange>& cells, std::vector<Change>& changes) {
  if (!h.line.empty()) SetLine("");
  const bool joins = h.continues && h.press_open && h.done == h.steps.size() && !h.steps.empty();
  // Cells recorded before a pattern moved would be put back at the wrong numbers.
  if (joins && !(PutsInOrTakesOut(changes) && h.steps.back().cell_count > 0)) {
    MergeIntoLastStep(cells, changes);
    return;
  }
  DropRedoableSteps();
  Step step;
  step.first_cell = static_cast<uint32_t>(h.cells.size());
  step.cell_count = static_cast<uint32_t>(cells.size());
  step.first_change = static_cast<uint32_t>(h.changes.size());
  step.change_count = static_cast<uint32_t>(changes.size());
  step.name = h.action_name;
  h.cells.insert(h.cells.end(), cells.begin(), cells.end());
  for (Change& change : changes) h.changes.push_back(std::move(change));
  h.steps.push_back(step);
  h.done = h.steps.size();
  h.press_open = true;
}

// --- putting values back ---

void PutCell(const CellChange& change, const NoteCell& value) {
  if (Pattern* pattern = PatternAt(change.pattern)) {
    pattern->cells[change.row][change.track] = value;
  }
  if (change.pattern < h.image.patterns.size()) {
    h.image.patterns[change.pattern].cells[change.row][change.track] = value;
  }
}

void PutPattern(int number, const std::unique_ptr<Pattern>& content) {
  const Pattern pattern = content ? *content : Pattern{};
  InsertPatternAt(number, pattern);
  h.image.patterns.insert(h.image.patterns.begin() + number, pattern);
}

void TakePattern(int number) {
  RemovePattern(number);
  h.image.patterns.erase(h.image.patterns.begin() + number);
}

void Put(const Change& change, bool undo) {
  std::visit(
      [undo](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, PatternPresence>) {
          if (c.inserted == undo) {
            TakePattern(c.pattern);
          } else {
            PutPattern(c.pattern, c.content);
          }
        } else {
          const auto& value = undo ? c.before : c.after;
          if constexpr (std::is_same_v<T, SlotChange>) {
            g_song.samples[c.slot] = h.image.samples[c.slot] = value;
          } else if constexpr (std::is_same_v<T, SampleCountChange>) {
            g_song.sample_count = h.image.sample_count = value;
          } else if constexpr (std::is_same_v<T, OrderChange>) {
            g_song.order = h.image.order = value;
          } else if constexpr (std::is_same_v<T, SongNameChange>) {
            g_song.name = h.image.name = value;
          } else if constexpr (std::is_same_v<T, PatternLooksChange>) {
            if (Pattern* pattern = PatternAt(c.pattern)) PutLooks(*pattern, value);
            PutLooks(h.image.patterns[c.pattern], value);
          }
        }
      },
      change);
}

// --- what a step is called ---

std::string NoteName(const NoteCell& cell) {
  if (cell.period == 0) return "none";
  if (cell.note == '?') return "of period " + std::to_string(cell.period);
  std::string name(1, static_cast<char>(cell.note));
  switch (cell.note) {
    case 'H': name = "C#"; break;
    case 'I': name = "D#"; break;
    case 'J': name = "F#"; break;
    case 'K': name = "G#"; break;
    case 'L': name = "A#"; break;
    default: name += "-"; break;
  }
  return name + std::to_string(cell.octave);
}

std::string CellLabel(const CellChange& c) {
  const std::string where =
      " in track " + std::to_string(c.track + 1) + ", row " + std::to_string(c.row);
  const NoteCell& a = c.after;
  const NoteCell& b = c.before;
  if (a == NoteCell{}) return "cell cleared" + where;
  if (a.period != b.period || a.note != b.note || a.octave != b.octave) {
    return "note " + NoteName(a) + where;
  }
  if (a.sample != b.sample) return "sample " + std::to_string(a.sample) + where;
  if (a.effect != b.effect) return "effect " + std::to_string(a.effect) + where;
  return "parameter " + std::to_string(a.parameter) + where;
}

std::string SlotLabel(const SlotChange& c) {
  const std::string of = " of sample " + std::to_string(c.slot);
  const SampleSlot& a = c.after;
  const SampleSlot& b = c.before;
  if (a.allocated != b.allocated || a.length != b.length || !(a.file_name == b.file_name)) {
    return "sample " + std::to_string(c.slot);  // another sample in the slot
  }
  if (!(a.name == b.name)) return "name" + of;
  if (a.volume != b.volume) return "volume " + std::to_string(a.volume) + of;
  if (a.loop_start != b.loop_start || a.loop_end != b.loop_end) return "loop" + of;
  if (a.picture != b.picture) return "picture" + of;
  if (a.finetune != b.finetune) return "fine-tune" + of;
  return "sample " + std::to_string(c.slot);
}

std::string OrderLabel(const OrderChange& c) {
  if (c.after.length != c.before.length) {
    return "song length " + std::to_string(c.after.length);
  }
  for (int i = 0; i < kOrderPositions; ++i) {
    if (c.after.entries[i] != c.before.entries[i]) {
      return "sequence " + std::to_string(i) + ": pattern " + std::to_string(c.after.entries[i]);
    }
  }
  return "restart byte";
}

std::string ChangeLabel(const Change& change) {
  return std::visit(
      [](const auto& c) -> std::string {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, SlotChange>) {
          return SlotLabel(c);
        } else if constexpr (std::is_same_v<T, SampleCountChange>) {
          return std::to_string(c.after) + " sample slots";
        } else if constexpr (std::is_same_v<T, OrderChange>) {
          return OrderLabel(c);
        } else if constexpr (std::is_same_v<T, SongNameChange>) {
          return "song name " + c.after.str();
        } else if constexpr (std::is_same_v<T, PatternLooksChange>) {
          const std::string of = " of pattern " + std::to_string(c.pattern);
          return (c.after.picture != c.before.picture ? "picture" : "name") + of;
        } else {
          return "pattern " + std::to_string(c.pattern) + (c.inserted ? " inserted" : " deleted");
        }
      },
      change);
}

std::string StepLabel(const Step& step) {
  if (!step.name.empty()) return step.name;
  if (step.change_count > 0) return ChangeLabel(h.changes[step.first_change]);
  const CellChange& first = h.cells[step.first_cell];
  if (step.cell_count == 1) return CellLabel(first);
  return std::to_string(step.cell_count) + " cells from pattern " + std::to_string(first.pattern);
}

void FollowSavedState() { g_song.saved = h.saved_at == static_cast<long>(h.done); }

HistoryPlace PlaceOf(const Step& step) {
  if (step.cell_count > 0) {
    const CellChange& first = h.cells[step.first_cell];
    return {first.pattern, first.row, first.track + 1};
  }
  for (uint32_t i = 0; i < step.change_count; ++i) {
    const Change& change = h.changes[step.first_change + i];
    if (const auto* presence = std::get_if<PatternPresence>(&change)) return {presence->pattern};
    if (const auto* looks = std::get_if<PatternLooksChange>(&change)) return {looks->pattern};
    if (const auto* order = std::get_if<OrderChange>(&change)) {
      for (int i = 0; i < kOrderPositions; ++i) {
        if (order->before.entries[i] != order->after.entries[i]) return {-1, -1, -1, i};
      }
    }
  }
  return {};
}

}  // namespace

void BeginAction(bool continues_press) {
  // What changed between actions (the editor names notes as it shows them) is not an edit.
  if (!h.image_valid || !SameAsImage()) TakeImage();
  h.continues = continues_press;
  h.action_name.clear();
  if (!continues_press) h.press_open = false;
}

void NameAction(const std::string& name) { h.action_name = name; }

void EndAction() {
  if (!h.image_valid) {
    TakeImage();
  } else {
    std::vector<CellChange> cells;
    std::vector<Change> changes;
    FindPatternsPutInOrTakenOut(changes);
    FindSongChanges(changes);
    FindPatternChanges(cells, changes);
    if (!cells.empty() || !changes.empty()) Record(cells, changes);
  }
  if (h.line_dirty) DrawHistoryLine();
}

bool Undo() {
  h.press_open = false;
  h.place = {};
  if (h.done == 0) {
    SetLine("Nothing to undo");
    return false;
  }
  const Step& step = h.steps[--h.done];
  for (uint32_t i = step.cell_count; i-- > 0;) {
    const CellChange& cell = h.cells[step.first_cell + i];
    PutCell(cell, cell.before);
  }
  for (uint32_t i = step.change_count; i-- > 0;) Put(h.changes[step.first_change + i], true);
  FollowSavedState();
  h.place = PlaceOf(step);
  SetLine("Undo: " + StepLabel(step));
  return true;
}

bool Redo() {
  h.press_open = false;
  h.place = {};
  if (h.done == h.steps.size()) {
    SetLine("Nothing to redo");
    return false;
  }
  const Step& step = h.steps[h.done++];
  for (uint32_t i = 0; i < step.change_count; ++i) Put(h.changes[step.first_change + i], false);
  for (uint32_t i = 0; i < step.cell_count; ++i) {
    const CellChange& cell = h.cells[step.first_cell + i];
    PutCell(cell, cell.after);
  }
  FollowSavedState();
  h.place = PlaceOf(step);
  SetLine("Redo: " + StepLabel(step));
  return true;
}

void ClearHistory() {
  h.cells.clear();
  h.cells.shrink_to_fit();
  h.changes.clear();
  h.changes.shrink_to_fit();
  h.steps.clear();
  h.steps.shrink_to_fit();
  h.done = 0;
  h.saved_at = 0;
  h.press_open = false;
  h.image_valid = false;  // taken again when the action in progress ends
  if (!h.line.empty()) SetLine("");
}

void NoteSave(bool succeeded) {
  if (succeeded) h.saved_at = static_cast<long>(h.done);
  h.image_valid = false;  // taken again when the action in progress ends
}

void EndHistoryForSampleFiles() {
  const bool had_steps = !h.steps.empty();
  ClearHistory();
  h.saved_at = -1;
  if (had_steps) {
    MessageKey(100, 100, "Sample Files Change on Disk: Nothing Before Can be Undone.");
  }
}

size_t HistoryBytes() {
  size_t bytes = h.cells.capacity() * sizeof(CellChange) + h.steps.capacity() * sizeof(Step) +
                 h.changes.capacity() * sizeof(Change);
  for (const Change& change : h.changes) {
    if (const auto* presence = std::get_if<PatternPresence>(&change)) {
      if (presence->content) bytes += sizeof(Pattern);
    }
  }
  return bytes;
}

int UndoableSteps() { return static_cast<int>(h.done); }
int RedoableSteps() { return static_cast<int>(h.steps.size() - h.done); }
const std::string& HistoryLine() { return h.line; }

void ShowNote(const std::string& text) { SetLine(text); }

HistoryPlace LastHistoryPlace() { return h.place; }


void AddHistoryZones(HotZoneList& zones) {
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, kUndoKey);
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, kRedoKey);
}

bool HandleHistoryKey(uint8_t key, const EventInfo& info) {
  if (info.extended || (key != kUndoKey && key != kRedoKey)) return false;
  if (key == kUndoKey) {
    Undo();
  } else {
    Redo();
  }
  DrawHistoryLine();
  return true;
}

void PlaceHistoryLine(int y) { h.line_y = y; }

void DrawHistoryLine() {
  h.line_dirty = false;
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(kLineX - 2, h.line_y - 2, kLineX + 8 * static_cast<int>(kLineLength) + 1,
           h.line_y + 9);
  gfx::SetColour(gfx::kLightCyan);
  gfx::OutText(kLineX, h.line_y, h.line);
}
