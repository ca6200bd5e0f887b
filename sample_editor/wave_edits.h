// The sample editor's operations on a sample's bytes and its loop: pure functions that change
// the sample or refuse with the reason, leaving it as it was. Loop points follow the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wave {

// 65535 words, the most a module's sample header holds.
constexpr int32_t kMaxBytes = 131070;

struct Wave {
  std::vector<int8_t> bytes;
  // In bytes, even; the loop is bytes loop_start .. loop_end - 1, and a loop of less than one
  // word is none.
  int32_t loop_start = 0;
  int32_t loop_end = 0;
  bool Looped() const { return loop_end - loop_start > 2; }
  int32_t Size() const { return static_cast<int32_t>(bytes.size()); }
};

// Bytes begin .. end - 1; an empty range stands for the whole sample.
struct Range {
  int32_t begin = 0;
  int32_t end = 0;
  bool Empty() const { return end <= begin; }
  int32_t Length() const { return end - begin; }
};

// The range an operation works on: the selection, or the whole sample without one.
Range Target(const Wave& wave, Range selection);

// Each returns empty when done, else the refusal (the wave unchanged).
std::string Cut(Wave& wave, Range selection, std::vector<int8_t>& clipboard);
void Copy(const Wave& wave, Range selection, std::vector<int8_t>& clipboard);
std::string Paste(Wave& wave, int32_t cursor, const std::vector<int8_t>& clipboard);
std::string Silence(Wave& wave, Range selection);
std::string Crop(Wave& wave, Range selection);
std::string Reverse(Wave& wave, Range selection);
std::string Normalise(Wave& wave, Range selection);
std::string FadeIn(Wave& wave, Range selection);
std::string FadeOut(Wave& wave, Range selection);
enum class Step { kUp, kDown };
std::string Volume(Wave& wave, Range selection, Step step);
// Every second byte: an octave up at the same note.
std::string HalveRate(Wave& wave, Range selection);
// A byte between each two, their mean: an octave down at the same note.
std::string DoubleRate(Wave& wave, Range selection);
// The selection becomes the loop (rounded out to whole words within the sample).
std::string LoopSelection(Wave& wave, Range selection);
void ClearLoop(Wave& wave);

extern const char* const kTooLong;
extern const char* const kTooShort;

}  // namespace wave
