// The edit history: an image of the song as the last action left it, and the steps between
// states as lists of changes. After each action the song is compared with the image; what
// differs becomes the action's step (or joins the step of the press it continues) and the
// image is brought up to date. Undo and redo put the recorded values back into both. A slot
// that gets its sample from another file keeps the bytes of both samples in its step, so an
// undo brings the sample back even when its file is gone.
#include "history/history.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "history/records.h"
#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "song/mod_format.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/file_list.h"
#include "ui/settings.h"

namespace history_internal {
// The one history object. It sits in a named namespace, so it has external linkage, while the
// functions below reach it through the short reference h.
History g_history;
}  // namespace history_internal

namespace {

constexpr int kLineX = 10;
constexpr size_t kLineLength = 54;  // what fits left of the pattern editor's zoom panel

using namespace history_internal;

History& h = g_history;

// Copies a value to the heap. The before and after values of the larger changes are kept this way,
// so an entry of the change list stays small; HeapBytes counts what they take.
template <typename T>
std::unique_ptr<T> Own(const T& value) { return std::make_unique<T>(value); }

PatternLooks LooksOf(const Pattern& pattern) { return {pattern.picture, pattern.name}; }

void PutLooks(Pattern& pattern, const PatternLooks& looks) {
  pattern.picture = looks.picture;
  pattern.name = looks.name;
}

// --- sample bytes ---

// Where a slot's sample is read from: its own file, else its extract file.
std::string SourceOf(const SampleSlot& slot, const std::string& extract) {
  if (!slot.file_name.empty()) return slot.file_name;
  // An extract name of "*" names no file. The empty result makes ReadSample give null instead of
  // trying to open it.
  return extract == "*" ? "" : extract;
}

// Whether two slots take their sample from the same bytes on disk.
bool SameSource(const SampleSlot& a, const std::string& a_extract, const SampleSlot& b,
                const std::string& b_extract) {
  // Volume, name, loop and the other fields are left out on purpose: a change of those leaves the
  // sample bytes as they were, so a step need not keep them.
  return a.allocated == b.allocated && a.length == b.length && a.file_name == b.file_name &&
         a_extract == b_extract;
}

// While this holds, bytes kept in image.data[n] also belong to the song's slot. Callers must ask
// before they copy the slot into the image, since afterwards the answer is yes in any case.
bool SameSourceAsImage(int n) {
  return SameSource(h.image.samples[n], h.image.extract_files[n], g_song.samples[n],
                    g_song.extract_files[n]);
}

// Gives equal contents one shared buffer, so a sample named in many steps takes memory once. The
// map is keyed by a hash of the contents and holds weak pointers, so it does not keep a buffer
// alive once the last step or image entry lets go of it.
SampleBytes Shared(std::vector<uint8_t> bytes) {
  const size_t key = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The full comparison is needed because two different contents can have the same hash. In that
  // case the newer buffer takes over the map entry; the older one lives on with its owners but is
  // no longer found here.
  if (SampleBytes known = h.known_bytes[key].lock(); known && *known == bytes) return known;
  auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  h.known_bytes[key] = shared;
  return shared;
}

// The slot's bytes as a save would copy them; empty for a free slot or a file that cannot be
// read. Names without a folder are found in the samples folder, as the save finds them.
SampleBytes ReadSample(const SampleSlot& slot, const std::string& extract) {
  const std::string source = SourceOf(slot, extract);
  // Null stands for "no bytes known" throughout the history; PutSlot then leaves the slot on the
  // file its names give.
  if (!slot.allocated || slot.length <= 0 || source.empty()) return nullptr;
  std::string remembered;
  dos::GetCurrentDirectory(-1, remembered);
  ChangeDirectoryQuiet(SamplesFolder());
  std::string contents;
  const bool read = dos::ReadWholeFile(source, contents) == dos::kOk;
  // Goes back to the remembered folder before the result is looked at, so a failed read does not
  // leave the program in the samples folder.
  ChangeDirectoryQuiet(remembered);
  if (!read) return nullptr;
  // Cuts but does not pad: with a slot length of 4000, a file of 5000 bytes gives 4000 and a file
  // of 3000 gives 3000.
  contents.resize(std::min(contents.size(), static_cast<size_t>(slot.length)));
  return Shared(std::vector<uint8_t>(contents.begin(), contents.end()));
}

// The song's bytes of a slot, as ReadSample gives them: its length of them, shared.
SampleBytes Trimmed(const SampleBytes& bytes, const SampleSlot& slot) {
  if (!bytes || !slot.allocated || slot.length <= 0) return nullptr;
  // Bytes that already fit are passed on as the same buffer, without a copy; a longer buffer is
  // cut and looked up through Shared.
  if (bytes->size() <= static_cast<size_t>(slot.length)) return bytes;
  return Shared(std::vector<uint8_t>(bytes->begin(), bytes->begin() + slot.length));
}

// Looking at the extract names is enough for the files WriteSample makes, because PutSlot enters
// them there and clears the slot's own file name.
bool UsedByASlot(const std::string& file) {
  for (int n = 1; n <= kSlots; ++n) {
    if (g_song.extract_files[n] == file) return true;
  }
  return false;
}

// Deletes the sample files an earlier undo or redo wrote once no slot reads them. Nothing is lost
// by it: the steps hold the bytes themselves, and PutSlot writes a new file when one is needed
// again.
void DropWrittenFilesNoSlotUses() {
  std::erase_if(h.written_files, [](const std::string& file) {
    if (UsedByASlot(file)) return false;
    dos::DeleteFile(file);
    return true;
  });
}

// Writes the bytes into a new sample file of the history's own in the samples folder; its
// full path, or empty when it could not be written.
std::string WriteSample(const std::vector<uint8_t>& bytes) {
  std::string directory = dos::FullDosPath(SamplesFolder());
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  const std::string path = directory + UnusedTemporaryName(directory, "UN");
  dos::FileHandle file = dos::kNoFile;
  if (dos::CreateNewFile(path, file) != dos::kOk) return "";
  uint32_t done = 0;
  // A write that reports success but stores fewer bytes than asked counts as failed.
  const bool written = dos::WriteFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                      done) == dos::kOk && done == bytes.size();
  // CloseFile stands first in the condition so that the file is closed even when the write failed,
  // and before it is deleted.
  if (dos::CloseFile(file) != dos::kOk || !written) {
    dos::DeleteFile(path);
    return "";
  }
  // Entered only after a complete write. From here on DropWrittenFilesNoSlotUses may delete the
  // file, so a slot has to name it before that runs.
  h.written_files.push_back(path);
  return path;
}

// Puts a slot back as the state says. When only its fields changed, the slot keeps the file it
// reads now; when its sample changed, the sample comes back from the kept bytes if its file no
// longer holds them.
void PutSlot(int n, const SlotState& state, bool source_changes) {
  // The caller decides source_changes from the two states of the step, not from the slot as it is
  // now, since the slot may meanwhile read a file written by the history whose name no step knows.
  SampleSlot& slot = g_song.samples[n];
  if (!source_changes) {
    // Takes the state's fields but keeps the four that tie the slot to its present sample. Copying
    // the recorded file name instead could point the slot at a file that is gone.
    SampleSlot fields = state.slot;
    fields.allocated = slot.allocated;
    fields.length = slot.length;
    fields.file_name = slot.file_name;
    fields.data = slot.data;
    slot = fields;
  } else {
    slot = state.slot;
    g_song.extract_files[n] = state.extract;
    if (state.data) {
      const SampleBytes there = ReadSample(slot, state.extract);
      // Compares contents, not just existence: a file of the same name may have been overwritten
      // since the step was made.
      if (!there || *there != *state.data) {
        const std::string file = WriteSample(*state.data);
        if (!file.empty()) {
          // SourceOf prefers the slot's own file name, so that must be empty for the new file to
          // be read. If the write failed, the recorded names stay and the bytes are still handed
          // over by HoldSample below.
          slot.file_name.clear();
          g_song.extract_files[n] = file;
        }
      }
    }
    h.image.data[n] = state.data;
    // The song plays and saves the bytes the step kept, whatever its file holds by now.
    if (state.data) {
      HoldSample(n, state.data);
    } else {
      HoldSample(n);
    }
    // Runs after the slot has its new names; earlier, the file the slot is just leaving would
    // still count as used and the new one as unused.
    DropWrittenFilesNoSlotUses();
  }
  // The image takes the slot as it ended up, including a newly written file name, so the next
  // EndAction does not see the undo as an edit.
  h.image.samples[n] = slot;
  h.image.extract_files[n] = g_song.extract_files[n];
}

// --- finding what an action changed ---

void TakeImage() {
  // Makes the image equal to the song without recording a step. Used at the start, after a clear,
  // and when the song changed outside an action.
  SongImage& image = h.image;
  for (int n = 1; n <= kSlots; ++n) {
    // Must come before the slots are copied below, because it compares the old image with the
    // song. Bytes of an unchanged sample survive; the others would belong to a sample that is no
    // longer there.
    if (!h.image_valid || !SameSourceAsImage(n)) image.data[n] = nullptr;
  }
  image.name = g_song.name;
  image.sample_count = g_song.sample_count;
  for (int i = 0; i <= kSlots; ++i) {
    image.samples[i] = g_song.samples[i];
    image.extract_files[i] = g_song.extract_files[i];
  }
  image.order = g_song.order;
  image.patterns.assign(g_song.patterns.begin(), g_song.patterns.end());
  h.image_valid = true;
}

bool SameAsImage() {
  const SongImage& image = h.image;
  // The pattern counts are compared here so that the loop below can step through both lists
  // together without running past the end of the song's.
  if (!(image.name == g_song.name) || image.sample_count != g_song.sample_count ||
      !(image.order == g_song.order) || image.patterns.size() != g_song.patterns.size()) {
    return false;
  }
  for (int i = 0; i <= kSlots; ++i) {
    if (!(image.samples[i] == g_song.samples[i]) ||
        !(image.extract_files[i] == g_song.extract_files[i])) {
      return false;
    }
  }
  auto pattern = g_song.patterns.begin();
  for (const Pattern& kept : image.patterns) {
    if (!(kept == *pattern++)) return false;
  }
  return true;
}

// The first number at which the song's patterns and the image's differ.
size_t FirstDifferentPattern() {
  // When the shorter list matches throughout, the result is its length, which is the right number
  // for a pattern added or removed at the end.
  size_t n = 0;
  auto pattern = g_song.patterns.begin();
  while (n < h.image.patterns.size() && pattern != g_song.patterns.end() &&
         h.image.patterns[n] == *pattern) {
    ++n;
    ++pattern;
  }
  return n;
}

// An empty pattern is kept as null, which costs no heap; PutPattern turns null back into an empty
// pattern.
std::unique_ptr<KeptPattern> Kept(const Pattern& pattern) {
  if (pattern == Pattern{}) return nullptr;
  return std::make_unique<KeptPattern>(pattern);
}

// Brings the image to the song's pattern count, one pattern at a time. With A B C in the image and
// A X B C in the song, the first difference is at 1, so X is recorded as inserted at 1 and the
// lists match again. Patterns that only changed their content are left to FindPatternChanges.
void FindPatternsPutInOrTakenOut(std::vector<Change>& changes) {
  std::vector<Pattern>& kept = h.image.patterns;
  while (kept.size() < g_song.patterns.size()) {
    const size_t n = FirstDifferentPattern();
    const Pattern& added = *PatternAt(static_cast<int>(n));
    changes.push_back(PatternPresence{static_cast<int>(n), true, Kept(added)});
    kept.insert(kept.begin() + static_cast<long>(n), added);
  }
  while (kept.size() > g_song.patterns.size()) {
    const size_t n = FirstDifferentPattern();
    // The content is packed before the erase below destroys it; an undo needs it to put the
    // pattern back.
    changes.push_back(PatternPresence{static_cast<int>(n), false, Kept(kept[n])});
    kept.erase(kept.begin() + static_cast<long>(n));
  }
}

void FindSlotChange(int n, std::vector<Change>& changes) {
  SongImage& image = h.image;
  const bool source_changes = !SameSourceAsImage(n);
  // Both states start without bytes. They stay so when only fields such as volume changed, and
  // PutSlot is then told that the source is the same.
  SlotState before{image.samples[n], image.extract_files[n], nullptr};
  SlotState after{g_song.samples[n], g_song.extract_files[n], nullptr};
  if (source_changes) {
    // If nobody called KeepSampleBytes before the action, the old sample is read from disk now,
    // which works only while its file is still there.
    before.data = image.data[n] ? image.data[n] : ReadSample(before.slot, before.extract);
    after.data = Trimmed(SlotSample(n), after.slot);
    // The new bytes become the "before" of the next change of this slot, which then needs no
    // reading.
    image.data[n] = after.data;
  }
  changes.push_back(SlotChange{n, Own(before), Own(after)});
  image.samples[n] = g_song.samples[n];
  image.extract_files[n] = g_song.extract_files[n];
}

// Each difference found is copied into the image at once, so the same change is not recorded again
// by the next action.
void FindSongChanges(std::vector<Change>& changes) {
  SongImage& image = h.image;
  if (!(image.name == g_song.name)) {
    changes.push_back(SongNameChange{Own(image.name), Own(g_song.name)});
    image.name = g_song.name;
  }
  if (image.sample_count != g_song.sample_count) {
    changes.push_back(SampleCountChange{image.sample_count, g_song.sample_count});
    image.sample_count = g_song.sample_count;
  }
  if (!(image.order == g_song.order)) {
    changes.push_back(OrderChange{Own(image.order), Own(g_song.order)});
    image.order = g_song.order;
  }
  for (int n = 1; n <= kSlots; ++n) {
    if (!(image.samples[n] == g_song.samples[n]) ||
        !(image.extract_files[n] == g_song.extract_files[n])) {
      FindSlotChange(n, changes);
    }
  }
}

// Relies on the image having as many patterns as the song, since it indexes the image by the
// song's numbers. FindPatternsPutInOrTakenOut sees to that and has to run first.
void FindPatternChanges(std::vector<CellChange>& cells, std::vector<Change>& changes) {
  int number = 0;
  for (const Pattern& pattern : g_song.patterns) {
    Pattern& kept = h.image.patterns[number];
    // Whole patterns are compared first, so the cell loops run just for the patterns that changed.
    if (!(kept == pattern)) {
      if (!(LooksOf(kept) == LooksOf(pattern))) {
        changes.push_back(
            PatternLooksChange{number, Own(LooksOf(kept)), Own(LooksOf(pattern))});
        PutLooks(kept, LooksOf(pattern));
      }
      for (int row = 0; row < kRows; ++row) {
        for (int track = 0; track < kTracks; ++track) {
          NoteCell& old = kept.cells[row][track];
          const NoteCell& now = pattern.cells[row][track];
          if (old == now) continue;
          // Number, row and track are stored in one byte each to keep the record small, so a
          // pattern number has to stay below 256.
          cells.push_back(CellChange{static_cast<uint8_t>(number), static_cast<uint8_t>(row),
                                     static_cast<uint8_t>(track), old, now});
          old = now;
        }
      }
    }
    ++number;
  }
}

// Cuts the text to the room on screen and marks it for drawing. Nothing is drawn here; EndAction
// or the key handler does that.
void SetLine(const std::string& text) {
  h.line = text.substr(0, kLineLength);
  h.line_dirty = true;
}

// The steps that Redo would have done again are gone once a new step is made.
void DropRedoableSteps() {
  if (h.done == h.steps.size()) return;
  // The saved state lay among the dropped steps: saved at 5 with 3 done, for example, can no
  // longer be reached. The value -1 equals no number of steps, so no undo or redo marks the song
  // as saved until the next save.
  if (h.saved_at > static_cast<long>(h.done)) h.saved_at = -1;
  // Steps own consecutive ranges of the two lists, in step order, so everything from the first
  // dropped step's start onwards goes. The reference is into h.steps, which is why that list is
  // cut last.
  const Step& first_dropped = h.steps[h.done];
  h.cells.resize(first_dropped.first_cell);
  h.changes.erase(h.changes.begin() + first_dropped.first_change, h.changes.end());
  h.steps.resize(h.done);
}

// The general case covers changes that exist once per song: its name, its order list, its slot
// count. Slots and patterns need the overloads below, which compare numbers.
template <typename T>
bool SameSubject(const T&, const T&) { return true; }
bool SameSubject(const SlotChange& a, const SlotChange& b) { return a.slot == b.slot; }
bool SameSubject(const PatternLooksChange& a, const PatternLooksChange& b) {
  return a.pattern == b.pattern;
}

// A later change of what an earlier change of the same step changed: the step keeps the first
// "before" and takes the new "after".
bool MergeChange(Change& into, Change& from) {
  // A pattern put in or taken out is not merged, since each one shifts the numbers for those after
  // it; it is added to the step as a change of its own.
  if (into.index() != from.index() || std::holds_alternative<PatternPresence>(from)) return false;
  return std::visit(
      [&](auto& earlier) {
        using T = std::decay_t<decltype(earlier)>;
        // Not reached, because of the check above. The branch keeps the code below from being
        // compiled for a kind that has no "after" to take over.
        if constexpr (std::is_same_v<T, PatternPresence>) {
          return false;
        } else {
          auto& later = std::get<T>(from);
          if (!SameSubject(earlier, later)) return false;
          earlier.after = std::move(later.after);
          return true;
        }
      },
      into);
}

// Works for the last step alone: its ranges end where the two lists end, so a new entry can be
// pushed at the back and counted in. If a held press takes a cell from 5 to 6 and then to 7, the
// step ends up with 5 before and 7 after.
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
  // Joining needs four things: the action continues a press, that press already made a step,
  // nothing has been undone since, and there is a step to join. A joined step keeps the name it
  // got first.
  const bool joins = h.continues && h.press_open && h.done == h.steps.size() && !h.steps.empty();
  // Cells recorded before a pattern moved would be put back at the wrong numbers.
  if (joins && !(PutsInOrTakesOut(changes) && h.steps.back().cell_count > 0)) {
    MergeIntoLastStep(cells, changes);
    return;
  }
  // Comes before the new step's starts are read from the list sizes; otherwise they would point
  // behind entries that are about to go.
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
  // Song and image get the same value so that a later comparison finds no difference. Each is
  // checked for the pattern by itself.
  if (Pattern* pattern = PatternAt(change.pattern)) {
    pattern->cells[change.row][change.track] = value;
  }
  if (change.pattern < h.image.patterns.size()) {
    h.image.patterns[change.pattern].cells[change.row][change.track] = value;
  }
}

// The numbers are checked: a history read back from its file may name what is not there.
void PutPattern(int number, const std::unique_ptr<KeptPattern>& content) {
  // The number may equal the count, which puts the pattern at the end; in TakePattern it may not,
  // as there is nothing there to remove.
  if (number < 0 || number > static_cast<int>(h.image.patterns.size())) return;
  const Pattern pattern = content ? content->Unpacked() : Pattern{};
  InsertPatternAt(number, pattern);
  h.image.patterns.insert(h.image.patterns.begin() + number, pattern);
}

void TakePattern(int number) {
  if (number < 0 || number >= static_cast<int>(h.image.patterns.size())) return;
  RemovePattern(number);
  h.image.patterns.erase(h.image.patterns.begin() + number);
}

void Put(const Change& change, bool undo) {
  std::visit(
      [undo](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, PatternPresence>) {
          // Undoing an insertion (true, true) and redoing a deletion (false, false) both take the
          // pattern out; the two mixed cases put it in.
          if (c.inserted == undo) {
            TakePattern(c.pattern);
          } else {
            PutPattern(c.pattern, c.content);
          }
        } else if constexpr (std::is_same_v<T, SampleCountChange>) {
          g_song.sample_count = h.image.sample_count = undo ? c.before : c.after;
        } else {
          const auto& value = undo ? *c.before : *c.after;
          if constexpr (std::is_same_v<T, SlotChange>) {
            PutSlot(c.slot, value,
                    !SameSource(c.before->slot, c.before->extract, c.after->slot,
                                c.after->extract));
          } else if constexpr (std::is_same_v<T, OrderChange>) {
            g_song.order = h.image.order = value;
          } else if constexpr (std::is_same_v<T, SongNameChange>) {
            g_song.name = h.image.name = value;
          } else if constexpr (std::is_same_v<T, PatternLooksChange>) {
            if (Pattern* pattern = PatternAt(c.pattern)) PutLooks(*pattern, value);
            if (c.pattern >= 0 && c.pattern < static_cast<int>(h.image.patterns.size())) {
              PutLooks(h.image.patterns[c.pattern], value);
            }
          }
        }
      },
      change);
}

// --- what the song is now, after an undo ("back to") or a redo ---

std::string NoteName(const NoteCell& cell) {
  // Letters H to L stand for the sharps: note 'C' in octave 2 reads "C-2", and 'H' in octave 2
  // reads "C#2". A note of '?' has no name to show, so its period is given.
  if (cell.period == 0) return "none";
  if (cell.note == '?') return "period " + std::to_string(cell.period);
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

// "note C-2" on a redo, "note back to C-2" on an undo.
std::string Now(const std::string& what, const std::string& value, bool undo) {
  return what + (undo ? " back to " : " ") + value;
}

// The parameter undo picks which side of the change is the present one, while back_to picks the
// wording. CellLabel separates them to get a shorter line for an undo.
std::string CellValue(const CellChange& c, bool undo, bool back_to) {
  const NoteCell& now = undo ? c.before : c.after;
  const NoteCell& was = undo ? c.after : c.before;
  // Both sides are chosen by now, so the variable is reused for the wording alone.
  undo = back_to;
  if (now.period != was.period || now.note != was.note || now.octave != was.octave) {
    return Now("note", NoteName(now), undo);
  }
  if (now.sample != was.sample) return Now("sample", std::to_string(now.sample), undo);
  if (now.effect != was.effect) return Now("effect", std::to_string(now.effect), undo);
  return Now("parameter", std::to_string(now.parameter), undo);
}

std::string CellLabel(const CellChange& c, bool undo) {
  const std::string where = " in pattern " + std::to_string(c.pattern) + ", track " +
                            std::to_string(c.track + 1) + ", row " + std::to_string(c.row);
  if ((undo ? c.before : c.after) == NoteCell{}) {
    return (undo ? "cell empty again" : "cell cleared") + where;
  }
  const std::string label = CellValue(c, undo, undo) + where;
  // The place must show whole: without "back to" the undo line still says what the cell is.
  if (label.size() + 6 <= kLineLength) return label;
  // The 6 above is the length of "Undo: " or "Redo: ". "parameter back to 255 in pattern 10, track
  // 4, row 63" has 52 characters and makes 58, more than 54; without "back to " the line comes to
  // 50.
  return CellValue(c, undo, false) + where;
}

std::string Signed(int value) { return (value > 0 ? "+" : "") + std::to_string(value); }

std::string SlotLabel(const SlotChange& c, bool undo) {
  const std::string sample = "sample " + std::to_string(c.slot);
  const SampleSlot& now = undo ? c.before->slot : c.after->slot;
  const SampleSlot& was = undo ? c.after->slot : c.before->slot;
  // A new sample names the step before any field does, since an install usually changes name,
  // volume and loop too. After that the first differing field wins.
  if (!SameSource(now, "", was, "") || !(c.before->extract == c.after->extract)) {
    if (!now.allocated) return sample + (undo ? " empty again" : " wiped");
    return sample + (undo ? " back: " : " installed: ") + now.name.str();
  }
  if (!(now.name == was.name)) return Now(sample + " name", now.name.str(), undo);
  if (now.volume != was.volume) return Now(sample + " volume", std::to_string(now.volume), undo);
  if (now.loop_start != was.loop_start || now.loop_end != was.loop_end) {
    return Now(sample + " loop",
               std::to_string(now.loop_start) + " to " + std::to_string(now.loop_end), undo);
  }
  if (now.picture != was.picture) {
    return Now(sample + " picture", now.picture < 0 ? "none" : std::to_string(now.picture), undo);
  }
  if (now.finetune != was.finetune) return Now(sample + " fine-tune", Signed(now.finetune), undo);
  return sample + (undo ? " back" : " again");
}

// Names one difference only: the length first, then the lowest changed position, and the restart
// byte when neither differs.
std::string OrderLabel(const OrderChange& c, bool undo) {
  const OrderList& now = undo ? *c.before : *c.after;
  const OrderList& was = undo ? *c.after : *c.before;
  if (now.length != was.length) return Now("song length", std::to_string(now.length), undo);
  for (int i = 0; i < kOrderPositions; ++i) {
    if (now.entries[i] != was.entries[i]) {
      return Now("sequence " + std::to_string(i), "pattern " + std::to_string(now.entries[i]),
                 undo);
    }
  }
  return Now("restart byte", std::to_string(now.restart), undo);
}

std::string PresenceLabel(const PatternPresence& c, bool undo) {
  const std::string pattern = "pattern " + std::to_string(c.pattern);
  if (c.inserted) return pattern + (undo ? " taken out again" : " inserted");
  return pattern + (undo ? " back" : " deleted");
}

std::string ChangeLabel(const Change& change, bool undo) {
  return std::visit(
      [undo](const auto& c) -> std::string {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, SlotChange>) {
          return SlotLabel(c, undo);
        } else if constexpr (std::is_same_v<T, SampleCountChange>) {
          return Now("sample slots", std::to_string(undo ? c.before : c.after), undo);
        } else if constexpr (std::is_same_v<T, OrderChange>) {
          return OrderLabel(c, undo);
        } else if constexpr (std::is_same_v<T, SongNameChange>) {
          return Now("song name", (undo ? *c.before : *c.after).str(), undo);
        } else if constexpr (std::is_same_v<T, PatternLooksChange>) {
          const PatternLooks& now = undo ? *c.before : *c.after;
          const std::string pattern = "pattern " + std::to_string(c.pattern);
          if (now.picture != (undo ? *c.after : *c.before).picture) {
            return Now(pattern + " picture",
                       now.picture < 0 ? "none" : std::to_string(now.picture), undo);
          }
          return Now(pattern + " name", now.name.str(), undo);
        } else {
          return PresenceLabel(c, undo);
        }
      },
      change);
}

// A name given by the action wins, then the first change, then the cells. Reading the first cell
// is sound because EndAction records no step that has neither changes nor cells.
std::string StepLabel(const Step& step, bool undo) {
  if (!step.name.empty()) return step.name;
  if (step.change_count > 0) return ChangeLabel(h.changes[step.first_change], undo);
  const CellChange& first = h.cells[step.first_cell];
  if (step.cell_count == 1) return CellLabel(first, undo);
  return std::to_string(step.cell_count) + " cells" + (undo ? " back" : "") + " in pattern " +
         std::to_string(first.pattern);
}

// saved_at is the number of steps done at the save. Saved at 3, an undo to 2 makes the song
// unsaved and a redo to 3 makes it saved again.
void FollowSavedState() { g_song.saved = h.saved_at == static_cast<long>(h.done); }

// Finds where to show the step: its first cell, with the track counted from 1, else the first
// change that belongs to a pattern or a sequence position. Slot and name changes are passed over
// and may leave the place empty.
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
        if (order->before->entries[i] != order->after->entries[i]) return {-1, -1, -1, i};
      }
    }
  }
  return {};
}

// An estimate: short strings may lie inside the object and are then counted twice. The sample
// bytes are left to HistoryBytes, as several states can share them.
size_t SlotStateBytes(const SlotState& state) {
  return sizeof(SlotState) + state.slot.file_name.str().capacity() +
         state.slot.name.str().capacity() + state.slot.stored_name.capacity() +
         state.extract.str().capacity();
}

// What one change takes beside its place in the list (and beside sample bytes, counted once).
size_t HeapBytes(const Change& change) {
  return std::visit(
      [](const auto& c) -> size_t {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, SlotChange>) {
          return SlotStateBytes(*c.before) + SlotStateBytes(*c.after);
        } else if constexpr (std::is_same_v<T, OrderChange>) {
          return 2 * sizeof(OrderList);
        } else if constexpr (std::is_same_v<T, SongNameChange>) {
          return 2 * sizeof(Text<20>);
        } else if constexpr (std::is_same_v<T, PatternLooksChange>) {
          return 2 * sizeof(PatternLooks) + c.before->name.str().capacity() +
                 c.after->name.str().capacity();
        } else if constexpr (std::is_same_v<T, PatternPresence>) {
          return c.content ? c.content->Bytes() : 0;
        } else {
          return 0;
        }
      },
      change);
}

// --- the history across a restart ---

std::string ProgramDirectory() {
  std::string directory = dos::FullDosPath(g_settings.paths[kProgramDir].str());
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  return directory;
}

// Leaves either the complete file or none, in the same way as WriteSample.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  dos::FileHandle file = dos::kNoFile;
  if (dos::CreateNewFile(path, file) != dos::kOk) return false;
  uint32_t done = 0;
  const bool written = dos::WriteFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                      done) == dos::kOk && done == bytes.size();
  if (dos::CloseFile(file) != dos::kOk || !written) {
    dos::DeleteFile(path);
    return false;
  }
  return true;
}

// Comparing the encoded bytes ignores whatever the module format does not store, which a loaded
// pattern could not have anyway.
std::vector<uint8_t> PatternBytes(const Pattern& pattern) {
  std::vector<uint8_t> bytes(kPatternBytes);
  EncodePattern(pattern, bytes.data());
  return bytes;
}

// Whether the song loaded is the image as a module stores it: names trimmed, lengths even,
// the order entry that keeps unused patterns, empty patterns that the order list names.
bool StoredAsImage(const SongImage& image) {
  const int count = static_cast<int>(image.patterns.size());
  if (image.sample_count != g_song.sample_count || TrimName(image.name) != TrimName(g_song.name) ||
      image.order.length != g_song.order.length || image.order.restart != g_song.order.restart ||
      StoredOrderEntries(image.order, count) != g_song.order.entries) {
    return false;
  }
  for (int n = 1; n <= image.sample_count; ++n) {
    const SampleSlot& a = image.samples[n];
    const SampleSlot& b = g_song.samples[n];
    // Halving drops an odd last byte: lengths 4001 and 4000 both give 2000 and count as equal.
    if (TrimName(a.name) != TrimName(b.name) || a.volume != b.volume ||
        a.finetune != b.finetune || a.loop_start != b.loop_start || a.loop_end != b.loop_end ||
        a.length / 2 != b.length / 2) {
      return false;
    }
  }
  int number = 0;
  for (const Pattern& loaded : g_song.patterns) {
    // A loaded pattern beyond the image's count is compared with an empty one, so it must hold no
    // notes.
    const Pattern& kept = number < count ? image.patterns[number] : Pattern{};
    if (PatternBytes(loaded) != PatternBytes(kept)) return false;
    ++number;
  }
  return true;
}

// The song becomes the image again, on the sample files the load wrote.
void PutImageIntoSong(const SongImage& image) {
  g_song.name = image.name;
  g_song.order = image.order;
  // Read before the patterns are freed, so that the same number can be selected again once they
  // are rebuilt.
  const int current = g_song.current_pattern;
  FreeAllPatterns();
  for (size_t n = 0; n < image.patterns.size(); ++n) {
    InsertPatternAt(static_cast<int>(n), image.patterns[n]);
  }
  if (current >= 0) SelectPattern(current);
  for (int n = 1; n <= kSlots; ++n) {
    SampleSlot& slot = g_song.samples[n];
    // As in PutSlot, names and other fields come from the image while the four fields of the
    // sample's source stay those of the loaded song; the image's file names belong to the earlier
    // run.
    SampleSlot kept = image.samples[n];
    kept.allocated = slot.allocated;
    kept.length = slot.length;
    kept.file_name = slot.file_name;
    kept.data = slot.data;
    slot = kept;
  }
}

}  // namespace

void BeginAction(bool continues_press) {
  // What changed between actions (the editor names notes as it shows them) is not an edit.
  if (!h.image_valid || !SameAsImage()) TakeImage();
  h.continues = continues_press;
  // A name holds for one action. NameAction therefore has to be called between BeginAction and
  // EndAction.
  h.action_name.clear();
  if (!continues_press) h.press_open = false;
}

void NameAction(const std::string& name) { h.action_name = name; }

void EndAction() {
  // The image is invalid when the history was cleared during the action, for instance. There is
  // nothing to compare with, so the song as it is becomes the start and no step is made.
  if (!h.image_valid) {
    TakeImage();
  } else {
    std::vector<CellChange> cells;
    std::vector<Change> changes;
    // The order matters: once the pattern counts agree, cells can be compared number by number,
    // and they are recorded under the numbers that hold after the patterns moved.
    FindPatternsPutInOrTakenOut(changes);
    FindSongChanges(changes);
    FindPatternChanges(cells, changes);
    if (!cells.empty() || !changes.empty()) Record(cells, changes);
  }
  if (h.line_dirty) DrawHistoryLine();
}

bool Undo() {
  // Closes the press, so an edit made after the undo starts a step of its own.
  h.press_open = false;
  h.place = {};
  if (h.done == 0) {
    SetLine("Nothing to undo");
    return false;
  }
  const Step& step = h.steps[--h.done];
  // Exactly the reverse of Redo: cells go back first, while the patterns still have the numbers
  // the cells were recorded under, and then the changes from last to first. Changes first would
  // write cells into the wrong patterns.
  for (uint32_t i = step.cell_count; i-- > 0;) {
    const CellChange& cell = h.cells[step.first_cell + i];
    PutCell(cell, cell.before);
  }
  for (uint32_t i = step.change_count; i-- > 0;) Put(h.changes[step.first_change + i], true);
  FollowSavedState();
  h.place = PlaceOf(step);
  SetLine("Undo: " + StepLabel(step, true));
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
  // Patterns must be put in or taken out again before the cells, whose numbers count from the
  // result.
  for (uint32_t i = 0; i < step.change_count; ++i) Put(h.changes[step.first_change + i], false);
  for (uint32_t i = 0; i < step.cell_count; ++i) {
    const CellChange& cell = h.cells[step.first_cell + i];
    PutCell(cell, cell.after);
  }
  FollowSavedState();
  h.place = PlaceOf(step);
  SetLine("Redo: " + StepLabel(step, false));
  return true;
}

void ClearHistory() {
  h.cells.clear();
  h.cells.shrink_to_fit();
  h.changes.clear();
  h.changes.shrink_to_fit();
  h.steps.clear();
  h.steps.shrink_to_fit();
  h.known_bytes.clear();
  // Without this the image would keep the samples' buffers alive after the steps have let go of
  // them.
  for (SampleBytes& data : h.image.data) data = nullptr;
  DropWrittenFilesNoSlotUses();
  h.done = 0;
  // The song as it is now, with no steps done, becomes the state that counts as saved.
  h.saved_at = 0;
  h.press_open = false;
  h.image_valid = false;  // taken again when the action in progress ends
  if (!h.line.empty()) SetLine("");
}

void NoteSave(bool succeeded) {
  // A failed save leaves the earlier mark in place, as the file on disk is not this state.
  if (succeeded) h.saved_at = static_cast<long>(h.done);
}

std::string HistoryResumeLine(bool song_saved) {
  if (!h.image_valid || h.steps.empty()) return "";
  const long saved_at = h.saved_at;
  // Set just for the bytes written below and put back after them, so the running history keeps its
  // own mark even if the file cannot be made.
  if (song_saved) h.saved_at = static_cast<long>(h.done);
  const std::string bytes = HistoryToBytes(h);
  h.saved_at = saved_at;
  const std::string directory = ProgramDirectory();
  const std::string path = directory + UnusedTemporaryName(directory, "UH");
  // An empty result means there is no history to take over, the same answer as for an empty
  // history.
  if (!WriteFileBytes(path, bytes)) return "";
  // The restarted editor is a new start: it must find the file, not clear it away as a
  // leftover of this run. It deletes the file once read.
  dos::Disown(path);
  return "history=" + path + "\n";
}

std::string TakeHistoryFile(const std::string& path) {
  std::string bytes;
  const bool read = dos::ReadWholeFile(path, bytes) == dos::kOk;
  // Deleted whether or not it could be read, so that a damaged file is not left lying about.
  dos::DeleteFile(path);
  // Read into a separate object: until both checks have passed, neither the song nor the running
  // history is touched. The result is empty on success, else the text to show.
  History kept;
  if (!read || !HistoryFromBytes(bytes, kept)) {
    return "Undo History Unreadable: Nothing Before Can be Undone.";
  }
  if (!StoredAsImage(kept.image)) {
    return "Mod Changed on Disk: Nothing Before Can be Undone.";
  }
  PutImageIntoSong(kept.image);
  // Empties the lists before the kept ones move in; done the other way round it would wipe them.
  // It also makes the image invalid, and TakeImage below takes it afresh from the song with its
  // present file names.
  ClearHistory();
  h.cells = std::move(kept.cells);
  h.changes = std::move(kept.changes);
  h.steps = std::move(kept.steps);
  h.done = kept.done;
  h.saved_at = kept.saved_at;
  TakeImage();
  return "";
}

// To be called before an action replaces a slot's sample, so that its step has the old bytes even
// if the file goes away. It does nothing when bytes are already held, or when the slot has moved
// on from the image, as the bytes would then be of the wrong sample.
void KeepSampleBytes(int slot) {
  if (slot < 1 || slot > kSlots || !h.image_valid || h.image.data[slot] ||
      !SameSourceAsImage(slot)) {
    return;
  }
  h.image.data[slot] = Trimmed(SlotSample(slot), g_song.samples[slot]);
}

size_t HistoryBytes() {
  size_t bytes = h.cells.capacity() * sizeof(CellChange) + h.steps.capacity() * sizeof(Step) +
                 h.changes.capacity() * sizeof(Change);
  std::vector<const void*> counted;
  // Buffers are told apart by address, so one shared by several steps is counted once. Bytes held
  // by the image alone are not included.
  const auto count_data = [&](const SampleBytes& data) {
    if (!data || std::find(counted.begin(), counted.end(), data.get()) != counted.end()) return;
    counted.push_back(data.get());
    bytes += data->capacity();
  };
  for (const Change& change : h.changes) {
    bytes += HeapBytes(change);
    if (const auto* slot = std::get_if<SlotChange>(&change)) {
      count_data(slot->before->data);
      count_data(slot->after->data);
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
  // These zones lie off the screen, so they serve their keys and help texts and cannot be pointed
  // at.
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, kUndoKey, "undo the last edit");
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, kRedoKey, "redo");
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1, keys::kCtrlShiftZ,
             "redo, as Ctrl+Y");
}

bool HandleHistoryKey(uint8_t key, const EventInfo& info) {
  const bool undo = !info.extended && key == kUndoKey;
  // The extended flag decides which code is compared, because the same byte can mean a different
  // key with and without it.
  const bool redo = info.extended ? key == keys::kCtrlShiftZ : key == kRedoKey;
  if (!undo && !redo) return false;
  if (undo) {
    Undo();
  } else {
    Redo();
  }
  // Also drawn when there was nothing to undo or redo, as the line then says so; the key counts as
  // handled either way.
  DrawHistoryLine();
  return true;
}

void PlaceHistoryLine(int y) { h.line_y = y; }

void DrawHistoryLine() {
  h.line_dirty = false;
  gfx::SetFillColour(gfx::kBlack);
  // Clears room for all 54 characters of 8 pixels, from x = 8 to 443, so that a shorter text
  // leaves nothing of a longer one behind.
  gfx::Bar(kLineX - 2, h.line_y - 2, kLineX + 8 * static_cast<int>(kLineLength) + 1,
           h.line_y + 9);
  gfx::SetColour(gfx::kLightCyan);
  gfx::OutText(kLineX, h.line_y, h.line);
}
