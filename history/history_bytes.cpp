// The history as bytes, so that it outlives the editor's restart after a hand-off: the image,
// every sample's bytes once, the cells, the changes and the steps, in one flat little-endian
// record that starts with a tag and a version.
#include <string_view>
#include <type_traits>

#include "history/records.h"

namespace history_internal {

namespace {

// Turns a History into one byte string and back through pairs of functions: whatever a Put writes,
// the matching Get must read in the same order and widths, because the record carries no field
// names. Writer only appends, while Reader keeps a position and a failure flag that stays set, so
// most Gets read on without checking and HistoryFromBytes judges at the end. Sample bytes go
// through DataTable, which gives each buffer a number; the buffers stand before the changes, so
// that the numbers can be resolved as the changes are read.
constexpr std::string_view kTag = "TRAXEL history 1\n";

// Appends only, low byte first. U8 masks its value, so the wider writers can pass a shifted value
// on without trimming it.
class Writer {
 public:
  void U8(unsigned value) { out_ += static_cast<char>(value & 0xFF); }
  void U16(unsigned value) { U8(value); U8(value >> 8); }
  void U32(uint32_t value) { U16(value & 0xFFFF); U16(value >> 16); }
  // The length goes first and the bytes follow raw, so zero bytes and sample data pass through
  // unchanged.
  void Text(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    out_ += text;
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// Holds a reference to the input, which must outlive the reader. Once a read fails, `ok_` never
// becomes true again.
class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in) {}
  // Past the end it gives 0 and does not advance, so a caller may read a whole record before
  // asking ok().
  unsigned U8() {
    if (at_ >= in_.size()) {
      ok_ = false;
      return 0;
    }
    return static_cast<uint8_t>(in_[at_++]);
  }
  // The low byte is read in a statement of its own because C++ does not fix which operand of | is
  // evaluated first; in one expression the two bytes could change places.
  unsigned U16() { const unsigned low = U8(); return low | U8() << 8; }
  uint32_t U32() { const uint32_t low = U16(); return low | static_cast<uint32_t>(U16()) << 16; }
  std::string Text() {
    const uint32_t size = U32();
    // `ok_` is tested first: after a failed Skip the position may lie beyond the end, and the
    // unsigned subtraction would wrap.
    if (!ok_ || size > in_.size() - at_) {
      ok_ = false;
      return "";
    }
    std::string text = in_.substr(at_, size);
    at_ += size;
    return text;
  }
  // The position moves on even when the bytes do not match, so it can pass the end; ok() and Count
  // allow for that.
  bool Skip(std::string_view expected) {
    ok_ = ok_ && in_.compare(at_, expected.size(), expected) == 0;
    at_ += expected.size();
    return ok_;
  }
  // A count of things each at least `least` bytes long, that the bytes left can hold.
  uint32_t Count(size_t least) {
    const uint32_t count = U32();
    // The product is taken in 64 bits so that a huge count cannot wrap to a small one. With 170
    // bytes left and `least` 17, a count of 10 passes and 11 fails. A failed count comes back as
    // 0, so the caller allocates nothing for it.
    if (static_cast<uint64_t>(count) * least > in_.size() - std::min(at_, in_.size())) ok_ = false;
    return ok_ ? count : 0;
  }
  bool ok() const { return ok_ && at_ <= in_.size(); }
  // Bytes left over count as a failure too.
  bool done() const { return ok() && at_ == in_.size(); }
  void Fail() { ok_ = false; }

 private:
  const std::string& in_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Sample bytes are written once each and named by their number (0 for none).
struct DataTable {
  std::vector<SampleBytes> all;
  // Compares pointers, not contents: a buffer shared by several states gets one number, while
  // equal bytes in two buffers are written twice. Numbers start at 1, so buffers A, B, A give 1,
  // 2, 1.
  uint32_t NumberOf(const SampleBytes& data) {
    if (!data) return 0;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == data) return static_cast<uint32_t>(i + 1);
    }
    all.push_back(data);
    return static_cast<uint32_t>(all.size());
  }
};

// Seven bytes in all, five single ones and the period in two. The minimum sizes given to Count for
// patterns and cell changes rest on this.
void Put(Writer& w, const NoteCell& cell) {
  w.U8(cell.note);
  w.U8(cell.octave);
  w.U8(cell.effect);
  w.U8(cell.parameter);
  w.U8(cell.sample);
  w.U16(cell.period);
}

void Get(Reader& r, NoteCell& cell) {
  cell.note = static_cast<uint8_t>(r.U8());
  cell.octave = static_cast<uint8_t>(r.U8());
  cell.effect = static_cast<uint8_t>(r.U8());
  cell.parameter = static_cast<uint8_t>(r.U8());
  cell.sample = static_cast<uint8_t>(r.U8());
  cell.period = static_cast<uint16_t>(r.U16());
}

void Put(Writer& w, const Pattern& pattern) {
  for (const auto& row : pattern.cells) {
    for (const NoteCell& cell : row) Put(w, cell);
  }
  // A picture of -1 goes out as 65535, and the int16_t cast in Get makes it -1 again.
  w.U16(static_cast<uint16_t>(pattern.picture));
  w.Text(pattern.name);
}

void Get(Reader& r, Pattern& pattern) {
  for (auto& row : pattern.cells) {
    for (NoteCell& cell : row) Get(r, cell);
  }
  pattern.picture = static_cast<int16_t>(r.U16());
  pattern.name = r.Text();
}

void Put(Writer& w, const OrderList& order) {
  // No count is written, since the entries are an array of fixed size.
  for (uint8_t entry : order.entries) w.U8(entry);
  w.U8(order.length);
  w.U8(order.restart);
}

void Get(Reader& r, OrderList& order) {
  for (uint8_t& entry : order.entries) entry = static_cast<uint8_t>(r.U8());
  order.length = static_cast<uint8_t>(r.U8());
  order.restart = static_cast<uint8_t>(r.U8());
}

void Put(Writer& w, const SampleSlot& slot) {
  w.U32(static_cast<uint32_t>(slot.length));
  w.U8(slot.volume);
  w.U32(static_cast<uint32_t>(slot.loop_start));
  w.U32(static_cast<uint32_t>(slot.loop_end));
  w.Text(slot.file_name);
  w.U16(static_cast<uint16_t>(slot.picture));
  w.Text(slot.name);
  w.U8(slot.allocated);
  // Goes out as its unsigned byte, so -3 is stored as 253 and the int8_t cast in Get restores -3.
  w.U8(static_cast<uint8_t>(slot.finetune));
  w.Text(slot.stored_name);
}

void Get(Reader& r, SampleSlot& slot) {
  slot.length = static_cast<int32_t>(r.U32());
  slot.volume = static_cast<uint8_t>(r.U8());
  slot.loop_start = static_cast<int32_t>(r.U32());
  slot.loop_end = static_cast<int32_t>(r.U32());
  slot.file_name = r.Text();
  slot.picture = static_cast<int16_t>(r.U16());
  slot.name = r.Text();
  slot.allocated = r.U8() != 0;
  slot.finetune = static_cast<int8_t>(r.U8());
  slot.stored_name = r.Text();
}

void Put(Writer& w, DataTable& table, const SlotState& state) {
  Put(w, state.slot);
  w.Text(state.extract);
  w.U32(table.NumberOf(state.data));
}

void Get(Reader& r, const std::vector<SampleBytes>& table, SlotState& state) {
  Get(r, state.slot);
  state.extract = r.Text();
  const uint32_t number = r.U32();
  // A number beyond the table fails the read, and the state gets null, so the table is never
  // indexed out of range.
  if (number > table.size()) r.Fail();
  state.data = number == 0 || number > table.size() ? nullptr : table[number - 1];
}

template <typename T>
void PutPair(Writer& w, const std::unique_ptr<T>& before, const std::unique_ptr<T>& after) {
  Put(w, *before);
  Put(w, *after);
}

template <typename T>
void GetPair(Reader& r, std::unique_ptr<T>& before, std::unique_ptr<T>& after) {
  before = std::make_unique<T>();
  after = std::make_unique<T>();
  Get(r, *before);
  Get(r, *after);
}

void Put(Writer& w, const Text<20>& name) { w.Text(name); }
void Get(Reader& r, Text<20>& name) { name = r.Text(); }
void Put(Writer& w, const PatternLooks& looks) {
  w.U16(static_cast<uint16_t>(looks.picture));
  w.Text(looks.name);
}
void Get(Reader& r, PatternLooks& looks) {
  looks.picture = static_cast<int16_t>(r.U16());
  looks.name = r.Text();
}

void PutChange(Writer& w, DataTable& table, const Change& change) {
  // The kind is the alternative's position in the Change variant. GetChange switches on the same
  // numbers, so reordering the variant or inserting a kind before the last changes the format.
  w.U8(static_cast<unsigned>(change.index()));
  std::visit(
      [&](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, SlotChange>) {
          w.U8(static_cast<unsigned>(c.slot));
          Put(w, table, *c.before);
          Put(w, table, *c.after);
        } else if constexpr (std::is_same_v<T, SampleCountChange>) {
          w.U8(c.before);
          w.U8(c.after);
        } else if constexpr (std::is_same_v<T, PatternLooksChange>) {
          w.U8(static_cast<unsigned>(c.pattern));
          PutPair(w, c.before, c.after);
        } else if constexpr (std::is_same_v<T, PatternPresence>) {
          w.U8(static_cast<unsigned>(c.pattern));
          w.U8(c.inserted);
          w.U8(c.content != nullptr);
          // Written as full cells, not in the packed form; GetChange packs the pattern again.
          if (c.content) Put(w, c.content->Unpacked());
        } else {
          // Order and song name changes both come here, as each is nothing but a pair.
          PutPair(w, c.before, c.after);
        }
      },
      change);
}

// False means an unknown kind or a value out of range. Input that has run out may still return
// true here, and is then caught by the reader's flag.
bool GetChange(Reader& r, const std::vector<SampleBytes>& table, Change& change) {
  switch (r.U8()) {
    case 0: {
      SlotChange c{static_cast<int>(r.U8()), std::make_unique<SlotState>(),
                   std::make_unique<SlotState>()};
      Get(r, table, *c.before);
      Get(r, table, *c.after);
      // Slots count from 1. Input that ends before the slot number reads as slot 0 and is refused
      // here as well.
      if (c.slot < 1 || c.slot > kSlots) return false;
      change = std::move(c);
      return true;
    }
    case 1: {
      SampleCountChange c{};
      c.before = static_cast<uint8_t>(r.U8());
      c.after = static_cast<uint8_t>(r.U8());
      change = c;
      return (c.before == 15 || c.before == 31) && (c.after == 15 || c.after == 31);
    }
    case 2: {
      OrderChange c;
      GetPair(r, c.before, c.after);
      change = std::move(c);
      return true;
    }
    case 3: {
      SongNameChange c;
      GetPair(r, c.before, c.after);
      change = std::move(c);
      return true;
    }
    case 4: {
      PatternLooksChange c{static_cast<int>(r.U8()), nullptr, nullptr};
      GetPair(r, c.before, c.after);
      change = std::move(c);
      return true;
    }
    case 5: {
      // Braces evaluate their initialisers from left to right, so the pattern number is read
      // before the flag, as it was written.
      PatternPresence c{static_cast<int>(r.U8()), r.U8() != 0, nullptr};
      if (r.U8() != 0) {
        Pattern pattern;
        Get(r, pattern);
        c.content = std::make_unique<KeptPattern>(pattern);
      }
      change = std::move(c);
      return true;
    }
    default: return false;
  }
}

void PutImage(Writer& w, const SongImage& image) {
  w.Text(image.name);
  w.U8(image.sample_count);
  // Index 0 of the slot arrays is skipped, and the image's own `data` buffers are not written.
  for (int n = 1; n <= kSlots; ++n) {
    Put(w, image.samples[n]);
    w.Text(image.extract_files[n]);
  }
  Put(w, image.order);
  w.U32(static_cast<uint32_t>(image.patterns.size()));
  for (const Pattern& pattern : image.patterns) Put(w, pattern);
}

void GetImage(Reader& r, SongImage& image) {
  image.name = r.Text();
  image.sample_count = static_cast<uint8_t>(r.U8());
  for (int n = 1; n <= kSlots; ++n) {
    Get(r, image.samples[n]);
    image.extract_files[n] = r.Text();
  }
  Get(r, image.order);
  // The minimum counts only a pattern's cells at seven bytes each; its picture and name come on
  // top.
  const uint32_t count = r.Count(kRows * kTracks * 7);
  if (count > kMaxPatterns) r.Fail();
  image.patterns.assign(r.ok() ? count : 0, Pattern{});
  for (Pattern& pattern : image.patterns) Get(r, pattern);
}

}  // namespace

std::string HistoryToBytes(const History& history) {
  Writer w;
  w.out() += kTag;
  w.U32(static_cast<uint32_t>(history.done));
  w.U32(static_cast<uint32_t>(history.saved_at));
  PutImage(w, history.image);
  // The changes first into a record of their own: the sample bytes they name go before them.
  Writer changes;
  DataTable table;
  for (const Change& change : history.changes) PutChange(changes, table, change);
  w.U32(static_cast<uint32_t>(table.all.size()));
  for (const SampleBytes& data : table.all) w.Text(std::string(data->begin(), data->end()));
  w.U32(static_cast<uint32_t>(history.changes.size()));
  w.out() += changes.out();
  w.U32(static_cast<uint32_t>(history.cells.size()));
  for (const CellChange& cell : history.cells) {
    w.U8(cell.pattern);
    w.U8(cell.row);
    w.U8(cell.track);
    Put(w, cell.before);
    Put(w, cell.after);
  }
  w.U32(static_cast<uint32_t>(history.steps.size()));
  for (const Step& step : history.steps) {
    w.U32(step.first_cell);
    w.U32(step.cell_count);
    w.U32(step.first_change);
    w.U32(step.change_count);
    w.Text(step.name);
  }
  // out() returns a reference, so without the move the whole record would be copied.
  return std::move(w.out());
}

// Fills `history` as it reads, so after false it may be half filled and must not be used. Fields
// outside the record, such as `image_valid`, keep their values.
bool HistoryFromBytes(const std::string& bytes, History& history) {
  Reader r(bytes);
  if (!r.Skip(kTag)) return false;
  history.done = r.U32();
  // The cast through int32_t brings -1 back; where long has 64 bits, the plain value would be
  // 4294967295.
  history.saved_at = static_cast<int32_t>(r.U32());
  GetImage(r, history.image);
  std::vector<SampleBytes> table(r.Count(4));
  for (SampleBytes& data : table) {
    const std::string text = r.Text();
    // A sample of no bytes still gets a buffer, which keeps it distinct from number 0, no bytes
    // kept.
    data = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
  }
  history.changes.resize(r.Count(2));
  for (Change& change : history.changes) {
    if (!GetChange(r, table, change)) return false;
  }
  // 17 is three position bytes and two cells of seven.
  history.cells.resize(r.Count(17));
  for (CellChange& cell : history.cells) {
    cell.pattern = static_cast<uint8_t>(r.U8());
    cell.row = static_cast<uint8_t>(r.U8());
    cell.track = static_cast<uint8_t>(r.U8());
    Get(r, cell.before);
    Get(r, cell.after);
    if (cell.row >= kRows || cell.track >= kTracks) r.Fail();
  }
  // 20 is four numbers of four bytes and the name's length, with the name empty.
  history.steps.resize(r.Count(20));
  for (Step& step : history.steps) {
    step.first_cell = r.U32();
    step.cell_count = r.U32();
    step.first_change = r.U32();
    step.change_count = r.U32();
    step.name = r.Text();
    // Summed in 64 bits: a start of 4294967295 with a count of 2 would wrap to 1 in 32 bits and
    // pass.
    if (static_cast<uint64_t>(step.first_cell) + step.cell_count > history.cells.size() ||
        static_cast<uint64_t>(step.first_change) + step.change_count > history.changes.size()) {
      r.Fail();
    }
  }
  // `done` may equal the number of steps, when nothing is left to redo, but not exceed it.
  return r.done() && history.done <= history.steps.size();
}

}  // namespace history_internal
