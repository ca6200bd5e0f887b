// Patterns packed for the history: a module's four bytes per cell, and the note names that the
// periods do not give. The song names notes in a few ways (as the editor names a period, as
// loading names them only beside a sample, not at all, or as the letter of a new cell); the way
// with the fewest exceptions is kept with the pattern.
#include "history/records.h"

#include "song/mod_format.h"
#include "song/periods.h"

namespace history_internal {

namespace {

constexpr int kCells = kRows * kTracks;
// kLetterA: periods set without a note, as on cells that were new.
enum Naming : uint8_t { kAsEdited, kAsLoaded, kUnnamed, kLetterA, kNamings };

void Expected(Naming naming, const NoteCell& cell, uint8_t& note, uint8_t& octave) {
  note = '?';
  octave = 0;
  if (naming == kLetterA || (naming == kAsEdited && cell.period == 0)) note = 'A';  // a new cell
  const bool named = naming == kAsEdited ? cell.period != 0
                                         : naming == kAsLoaded && cell.sample != 0;
  if (named) {
    char code = '?';
    NoteOfPeriod(cell.period, code, octave);
    note = static_cast<uint8_t>(code);
  }
}

bool Differs(Naming naming, const NoteCell& cell) {
  uint8_t note = 0, octave = 0;
  Expected(naming, cell, note, octave);
  return note != cell.note || octave != cell.octave;
}

const NoteCell& CellAt(const Pattern& pattern, int k) {
  return pattern.cells[k / kTracks][k % kTracks];
}

}  // namespace

KeptPattern::KeptPattern(const Pattern& pattern)
    : cells_(std::make_unique<std::array<uint8_t, kCells * kCellBytes>>()),
      picture_(pattern.picture),
      name_(pattern.name) {
  int fewest = kCells + 1;
  for (uint8_t naming = 0; naming < kNamings; ++naming) {
    int differing = 0;
    for (int k = 0; k < kCells; ++k) differing += Differs(Naming(naming), CellAt(pattern, k));
    if (differing < fewest) {
      fewest = differing;
      naming_ = naming;
    }
  }
  for (int k = 0; k < kCells; ++k) {
    const NoteCell& cell = CellAt(pattern, k);
    EncodeCell(cell, &(*cells_)[static_cast<size_t>(k) * kCellBytes]);
    NoteCell back = cell;
    DecodeCell(&(*cells_)[static_cast<size_t>(k) * kCellBytes], back);
    if (!(back == cell)) {
      whole_ = std::make_unique<Pattern>(pattern);
      cells_.reset();
      names_.clear();
      return;
    }
    if (Differs(Naming(naming_), cell)) {
      names_.push_back({static_cast<uint8_t>(k), cell.note, cell.octave});
    }
  }
  names_.shrink_to_fit();
}

Pattern KeptPattern::Unpacked() const {
  if (whole_) return *whole_;
  Pattern pattern;
  pattern.picture = picture_;
  pattern.name = name_;
  for (int k = 0; k < kCells; ++k) {
    NoteCell& cell = pattern.cells[k / kTracks][k % kTracks];
    DecodeCell(&(*cells_)[static_cast<size_t>(k) * kCellBytes], cell);
    Expected(Naming(naming_), cell, cell.note, cell.octave);
  }
  for (const NoteName& name : names_) {
    NoteCell& cell = pattern.cells[name.cell / kTracks][name.cell % kTracks];
    cell.note = name.note;
    cell.octave = name.octave;
  }
  return pattern;
}

size_t KeptPattern::Bytes() const {
  return sizeof(KeptPattern) + (cells_ ? sizeof(*cells_) : 0) +
         names_.capacity() * sizeof(NoteName) + name_.str().capacity() +
         (whole_ ? sizeof(Pattern) : 0);
}

}  // namespace history_internal
