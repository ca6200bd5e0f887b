// What the history keeps of a song's parts: a pattern in the four bytes a module stores per
// cell, and a slot with the bytes of its sample. Inside the history room only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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
  std::array<uint8_t, kRows * kTracks * 4> cells_{};
  uint8_t naming_ = 0;  // how notes are named from periods, one of the ways in kept.cpp
  int16_t picture_ = -1;
  Text<22> name_;
  std::vector<NoteName> names_;
  std::unique_ptr<Pattern> whole_;  // cells four bytes cannot hold
};

}  // namespace history_internal
