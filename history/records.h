// What the history keeps: the image of the song, the steps and their changes, a pattern in the
// four bytes a module stores per cell, and a slot with the bytes of its sample. Inside the
// history room only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "history/history.h"
#include "song/song.h"
#include "ui/text.h"

namespace history_internal {

using SampleBytes = std::shared_ptr<const std::vector<uint8_t>>;

// A slot as it stood, with its extract file entry and, when its sample changed, its bytes.
struct SlotState {
  SampleSlot slot;
  Text<79> extract;
  SampleBytes data;
};

// A pattern in about the kilobyte a module gives it: the cells' four bytes each, and the note
// names only where they differ from what the cells' periods name.
class KeptPattern {
 public:
  explicit KeptPattern(const Pattern& pattern);
  Pattern Unpacked() const;
  size_t Bytes() const;  // what it takes of memory

 private:
  struct NoteName {
    uint8_t cell, note, octave;
  };
  // The cells on their own: an allocation the size of a module's pattern, which fits where
  // freed halves of the song's pattern records lie.
  std::unique_ptr<std::array<uint8_t, kRows * kTracks * 4>> cells_;
  uint8_t naming_ = 0;  // how notes are named from periods, one of the ways in kept.cpp
  int16_t picture_ = -1;
  Text<22> name_;
  std::vector<NoteName> names_;
  std::unique_ptr<Pattern> whole_;  // cells four bytes cannot hold
};

// The parts of the song that editing changes, as they stood after the last action, with the
// bytes of each slot's sample once something asked for them.
struct SongImage {
  Text<20> name;
  uint8_t sample_count = 31;
  SampleSlot samples[kSlots + 1];
  Text<79> extract_files[kSlots + 1];
  SampleBytes data[kSlots + 1];
  OrderList order;
  std::vector<Pattern> patterns;
};

struct CellChange {
  uint8_t pattern = 0;
  uint8_t row = 0;
  uint8_t track = 0;  // 0..3
  NoteCell before, after;
};

// The larger changes keep their values on the heap, so that each change in the list stays
// small whatever its kind.
struct SlotChange {
  int slot;
  std::unique_ptr<SlotState> before, after;
};
struct SampleCountChange {
  uint8_t before, after;
};
struct OrderChange {
  std::unique_ptr<OrderList> before, after;
};
struct SongNameChange {
  std::unique_ptr<Text<20>> before, after;
};
// A pattern without its cells.
struct PatternLooks {
  int16_t picture = -1;
  Text<22> name;
  bool operator==(const PatternLooks&) const = default;
};
struct PatternLooksChange {
  int pattern;
  std::unique_ptr<PatternLooks> before, after;
};
// A pattern put in or taken out as a whole; `content` is empty for an empty pattern.
struct PatternPresence {
  int pattern;
  bool inserted;
  std::unique_ptr<KeptPattern> content;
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
  // Sample files the history wrote to bring a sample back; deleted when no slot uses them.
  std::vector<std::string> written_files;
  // The same sample bytes are kept once, however many steps name them.
  std::unordered_map<size_t, std::weak_ptr<const std::vector<uint8_t>>> known_bytes;
};

extern History g_history;

// The history into bytes and back, for the editor started again after a hand-off. Reading
// gives false for bytes that are not such a history.
std::string HistoryToBytes(const History& history);
bool HistoryFromBytes(const std::string& bytes, History& history);

}  // namespace history_internal
