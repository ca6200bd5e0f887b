// The byte work of the sample editor. Each operation maps the old byte positions to new ones
// and moves the loop points the same way; a loop left shorter than a word is cleared.
#include "sample_editor/wave_edits.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace wave {

// Edits signed 8-bit samples held in memory, together with their loop. A selection is first
// resolved to a real range by Target; cutting, pasting and doubling then ask Fits about the new
// size before anything changes, so a refusal leaves the sample intact. Edits that change the
// length hand FollowLoop a map from old to new positions once the bytes are in place, while those
// that only change levels go through Scale, which works on a copy.
const char* const kTooLong = "Refused: a sample holds at most 131,070 bytes.";
const char* const kTooShort = "Refused: a sample keeps at least one byte.";

namespace {

using Bytes = std::vector<int8_t>;
using PointMap = std::function<int32_t(int32_t)>;

std::vector<int8_t>::iterator At(Bytes& bytes, int32_t position) {
  return bytes.begin() + position;
}

// Moves the loop as the bytes moved: the start by where its first byte went, the end by where
// the byte after its last went.
void FollowLoop(Wave& wave, const PointMap& start_map, const PointMap& end_map) {
  if (!wave.Looped()) return;
  // The limit comes from the new size, so the bytes must be changed before this is called.
  // Clearing the lowest bit keeps both points on whole words: with 9 bytes left, a loop ends at 8
  // at most.
  const int32_t limit = wave.Size() & ~1;
  const int32_t start = std::min(start_map(wave.loop_start) & ~1, limit);
  const int32_t end = std::min(end_map(wave.loop_end) & ~1, limit);
  if (end - start > 2) {
    wave.loop_start = start;
    wave.loop_end = end;
  } else {
    ClearLoop(wave);
  }
}

void FollowLoop(Wave& wave, const PointMap& map) { FollowLoop(wave, map, map); }

// The bytes begin .. end - 1 replaced by `with`; loop points inside the range go by `inside`.
void Replace(Wave& wave, Range range, const Bytes& with, const PointMap& inside) {
  // Negative when the range shrinks. With 6 .. 8 replaced by nothing it is -2, so a loop 4 .. 12
  // becomes 4 .. 10.
  const int32_t grown = static_cast<int32_t>(with.size()) - range.Length();
  Bytes& bytes = wave.bytes;
  bytes.erase(At(bytes, range.begin), At(bytes, range.end));
  bytes.insert(At(bytes, range.begin), with.begin(), with.end());
  FollowLoop(wave, [&](int32_t p) {
    if (p < range.begin) return p;
    if (p >= range.end) return p + grown;
    return inside(p);
  });
}

std::string Fits(const Wave& wave, int32_t grown) {
  // Summed in 64 bits so that a huge clipboard cannot overflow the total before it is compared.
  const int64_t size = int64_t{wave.Size()} + grown;
  if (size > kMaxBytes) return kTooLong;
  if (size < 1) return kTooShort;
  return "";
}

// Each byte of the range scaled by gain(k, n) for its place k of n, rounded; refused when a
// byte would leave -128..127.
bool Scale(Wave& wave, Range range, const std::function<double(int32_t, int32_t)>& gain) {
  // The scaled bytes are built apart and copied back only when the whole range fits, so a refusal
  // halfway changes nothing.
  Bytes scaled(At(wave.bytes, range.begin), At(wave.bytes, range.end));
  for (int32_t k = 0; k < range.Length(); ++k) {
    const double value = std::nearbyint(scaled[k] * gain(k, range.Length()));
    // Tested after rounding and before the cast: 127.4 passes as 127, 127.6 is refused.
    if (value > 127 || value < -128) return false;
    scaled[k] = static_cast<int8_t>(value);
  }
  std::copy(scaled.begin(), scaled.end(), At(wave.bytes, range.begin));
  return true;
}

// Runs from 0 to 1 with both ends included: five bytes get 0, 0.25, 0.5, 0.75 and 1. A single byte
// gets 1, which avoids dividing by zero.
double Ramp(int32_t k, int32_t n) { return n > 1 ? static_cast<double>(k) / (n - 1) : 1.0; }

}  // namespace

Range Target(const Wave& wave, Range selection) {
  selection.begin = std::clamp(selection.begin, 0, wave.Size());
  selection.end = std::clamp(selection.end, 0, wave.Size());
  // Tested after clamping, so a reversed selection, or one wholly past the end, also means the
  // whole sample.
  if (selection.Empty()) return {0, wave.Size()};
  return selection;
}

void ClearLoop(Wave& wave) {
  wave.loop_start = 0;
  wave.loop_end = 0;
}

void Copy(const Wave& wave, Range selection, Bytes& clipboard) {
  const Range range = Target(wave, selection);
  clipboard.assign(wave.bytes.begin() + range.begin, wave.bytes.begin() + range.end);
}

std::string Cut(Wave& wave, Range selection, Bytes& clipboard) {
  const Range range = Target(wave, selection);
  if (std::string refusal = Fits(wave, -range.Length()); !refusal.empty()) return refusal;
  // Must come before Replace, which erases these bytes. The refusal above it leaves the clipboard
  // as it was.
  Copy(wave, range, clipboard);
  Replace(wave, range, {}, [&](int32_t) { return range.begin; });
  return "";
}

std::string Paste(Wave& wave, int32_t cursor, const Bytes& clipboard) {
  if (clipboard.empty()) return "Nothing to paste: cut or copy first.";
  const auto grown = static_cast<int32_t>(clipboard.size());
  if (std::string refusal = Fits(wave, grown); !refusal.empty()) return refusal;
  cursor = std::clamp(cursor, 0, wave.Size());
  wave.bytes.insert(At(wave.bytes, cursor), clipboard.begin(), clipboard.end());
  // A loop starting at the cursor starts after what came in; one ending there keeps its end.
  FollowLoop(wave, [&](int32_t p) { return p >= cursor ? p + grown : p; },
             [&](int32_t p) { return p > cursor ? p + grown : p; });
  return "";
}

std::string Silence(Wave& wave, Range selection) {
  const Range range = Target(wave, selection);
  std::fill(At(wave.bytes, range.begin), At(wave.bytes, range.end), int8_t{0});
  return "";
}

std::string Crop(Wave& wave, Range selection) {
  const Range range = Target(wave, selection);
  // The tail goes first: erasing the head would shift the bytes that range.end counts to.
  wave.bytes.erase(At(wave.bytes, range.end), wave.bytes.end());
  wave.bytes.erase(wave.bytes.begin(), At(wave.bytes, range.begin));
  FollowLoop(wave, [&](int32_t p) { return std::clamp(p - range.begin, 0, range.Length()); });
  return "";
}

std::string Reverse(Wave& wave, Range selection) {
  const Range range = Target(wave, selection);
  std::reverse(At(wave.bytes, range.begin), At(wave.bytes, range.end));
  return "";
}

std::string Normalise(Wave& wave, Range selection) {
  const Range range = Target(wave, selection);
  int highest = 0;
  int lowest = 0;
  for (int32_t k = range.begin; k < range.end; ++k) {
    highest = std::max<int>(highest, wave.bytes[k]);
    lowest = std::min<int>(lowest, wave.bytes[k]);
  }
  if (highest == 0 && lowest == 0) return "The selection is silent.";
  // Larger than either quotient can be (128 at most), so the first peak found replaces it. The
  // smaller gain wins: peaks of 100 and -50 allow 1.27 and 2.56, and 1.27 is used.
  double gain = 1e9;
  if (highest > 0) gain = std::min(gain, 127.0 / highest);
  if (lowest < 0) gain = std::min(gain, -128.0 / lowest);
  if (gain <= 1.0) return "The selection is at full scale already.";
  Scale(wave, range, [&](int32_t, int32_t) { return gain; });
  return "";
}

std::string FadeIn(Wave& wave, Range selection) {
  Scale(wave, Target(wave, selection), Ramp);
  return "";
}

std::string FadeOut(Wave& wave, Range selection) {
  // The ramp read backwards, so the last byte gets 0.
  Scale(wave, Target(wave, selection), [](int32_t k, int32_t n) { return Ramp(n - 1 - k, n); });
  return "";
}

std::string Volume(Wave& wave, Range selection, Step step) {
  // One decibel is a factor of about 1.122 up or 0.891 down. Going up, 113 becomes 127, but 114
  // would round to 128 and is refused.
  const double gain = std::pow(10.0, (step == Step::kUp ? 1.0 : -1.0) / 20.0);
  if (!Scale(wave, Target(wave, selection), [&](int32_t, int32_t) { return gain; })) {
    return "Refused: 1 dB louder would clip the sample.";
  }
  return "";
}

std::string HalveRate(Wave& wave, Range selection) {
  const Range range = Target(wave, selection);
  Bytes kept;
  for (int32_t k = range.begin; k < range.end; k += 2) kept.push_back(wave.bytes[k]);
  // Rounds up to the next byte kept: in a range from 10, old position 13 maps to 12, where old
  // byte 14 now lies.
  Replace(wave, range, kept, [&](int32_t p) { return range.begin + (p - range.begin + 1) / 2; });
  return "";
}

std::string DoubleRate(Wave& wave, Range selection) {
  const Range range = Target(wave, selection);
  if (std::string refusal = Fits(wave, range.Length()); !refusal.empty()) return refusal;
  Bytes doubled;
  for (int32_t k = range.begin; k < range.end; ++k) {
    // The last byte meets the byte after the range, or itself at the sample's end.
    const int next = k + 1 < wave.Size() ? wave.bytes[k + 1] : wave.bytes[k];
    doubled.push_back(wave.bytes[k]);
    // Floor rounds down for negative sums too: -3 and 0 give -2. A mean of two bytes always fits a
    // byte.
    doubled.push_back(static_cast<int8_t>(std::floor((wave.bytes[k] + next) / 2.0)));
  }
  Replace(wave, range, doubled, [&](int32_t p) { return range.begin + 2 * (p - range.begin); });
  return "";
}

std::string LoopSelection(Wave& wave, Range selection) {
  // Asked before Target, which would turn an empty selection into the whole sample.
  if (selection.Empty()) return "Select the part to loop first.";
  const Range range = Target(wave, selection);
  const int32_t start = range.begin & ~1;
  // 3 .. 9 widens to 2 .. 10, but in a 9-byte sample the end falls back to 8.
  const int32_t end = std::min((range.end + 1) & ~1, wave.Size() & ~1);
  if (end - start <= 2) return "A loop is at least two words long.";
  wave.loop_start = start;
  wave.loop_end = end;
  return "";
}

}  // namespace wave
