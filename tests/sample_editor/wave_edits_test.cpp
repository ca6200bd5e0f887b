// The sample editor's operations on bytes and loop points.
#include "sample_editor/wave_edits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<int8_t>;
using wave::Range;
using wave::Wave;

// Eight bytes looped over bytes 2..5.
Wave Looped() { return Wave{{10, 20, 30, 40, 50, 60, 70, 80}, 2, 6}; }

// One edit of the Looped() sample and the state it must leave behind. The operation returns an
// error text, empty on success. The loop end is exclusive, and 0, 0 stands for no loop. The name
// becomes part of the test's name, so it must be unique and free of spaces and dashes.
struct Case {
  const char* name;
  std::function<std::string(Wave&)> operation;
  Bytes bytes;
  int32_t loop_start;
  int32_t loop_end;
};

class WaveEdit : public testing::TestWithParam<Case> {};

// Each case edits a fresh copy of the sample, so the order in which the cases run does not matter.
TEST_P(WaveEdit, ChangesTheBytesAndMovesTheLoop) {
  Wave wave = Looped();
  EXPECT_EQ(GetParam().operation(wave), "");
  EXPECT_EQ(wave.bytes, GetParam().bytes);
  EXPECT_EQ(wave.loop_start, GetParam().loop_start);
  EXPECT_EQ(wave.loop_end, GetParam().loop_end);
}

// Receives what the cut cases take out; no case reads it, since the paste cases bring their own
// bytes.
Bytes clip;
std::string CutOf(Wave& w, Range r) { return wave::Cut(w, r, clip); }
// The position decides what the loop does with two new bytes: at its start, 2, the whole loop
// moves to 4..8; at 4 only the end moves, to 8; at its end, 6, nothing moves.
std::string PasteAt(Wave& w, int32_t at, Bytes bytes) { return wave::Paste(w, at, bytes); }

// An empty range stands for the whole sample. Normalise scales the peak of 80 to 127, so 50
// becomes 79.4 and rounds to 79. The fade in over five bytes multiplies by 0, 1/4, 2/4, 3/4 and 1.
// Halving keeps the first byte of each pair; the loop 2..6 would shrink to two bytes, less than
// the two-word minimum, so it is cleared. Doubling puts midpoints between neighbours: the last one
// for 0..2 is 25, halfway from 20 to the 30 after the range, while the sample's very last byte is
// repeated.
INSTANTIATE_TEST_SUITE_P(
    Operations, WaveEdit,
    testing::Values(
        Case{"CutBeforeTheLoop", [](Wave& w) { return CutOf(w, {0, 2}); },
             {30, 40, 50, 60, 70, 80}, 0, 4},
        Case{"CutAfterTheLoop", [](Wave& w) { return CutOf(w, {6, 8}); },
             {10, 20, 30, 40, 50, 60}, 2, 6},
        Case{"CutIntoTheLoopStart", [](Wave& w) { return CutOf(w, {1, 3}); },
             {10, 40, 50, 60, 70, 80}, 0, 4},
        Case{"CutTheLoopAway", [](Wave& w) { return CutOf(w, {2, 6}); },
             {10, 20, 70, 80}, 0, 0},
        Case{"PasteAtTheLoopStartMovesIt", [](Wave& w) { return PasteAt(w, 2, {1, 2}); },
             {10, 20, 1, 2, 30, 40, 50, 60, 70, 80}, 4, 8},
        Case{"PasteAtTheLoopEndKeepsIt", [](Wave& w) { return PasteAt(w, 6, {1, 2}); },
             {10, 20, 30, 40, 50, 60, 1, 2, 70, 80}, 2, 6},
        Case{"PasteInsideTheLoopGrowsIt", [](Wave& w) { return PasteAt(w, 4, {1, 2}); },
             {10, 20, 30, 40, 1, 2, 50, 60, 70, 80}, 2, 8},
        Case{"PasteAtTheEnd", [](Wave& w) { return PasteAt(w, 8, {1}); },
             {10, 20, 30, 40, 50, 60, 70, 80, 1}, 2, 6},
        Case{"SilenceTheEnds", [](Wave& w) { return wave::Silence(w, {0, 1}); },
             {0, 20, 30, 40, 50, 60, 70, 80}, 2, 6},
        Case{"CropToTheMiddle", [](Wave& w) { return wave::Crop(w, {1, 7}); },
             {20, 30, 40, 50, 60, 70}, 0, 4},
        Case{"CropLeavingTheLoopOut", [](Wave& w) { return wave::Crop(w, {6, 8}); },
             {70, 80}, 0, 0},
        Case{"ReverseTheWhole", [](Wave& w) { return wave::Reverse(w, {}); },
             {80, 70, 60, 50, 40, 30, 20, 10}, 2, 6},
        Case{"ReverseASelection", [](Wave& w) { return wave::Reverse(w, {5, 8}); },
             {10, 20, 30, 40, 50, 80, 70, 60}, 2, 6},
        Case{"NormaliseTheWhole", [](Wave& w) { return wave::Normalise(w, {}); },
             {16, 32, 48, 64, 79, 95, 111, 127}, 2, 6},
        Case{"FadeInFromSilence", [](Wave& w) { return wave::FadeIn(w, {0, 5}); },
             {0, 5, 15, 30, 50, 60, 70, 80}, 2, 6},
        Case{"FadeOutToSilence", [](Wave& w) { return wave::FadeOut(w, {}); },
             {10, 17, 21, 23, 21, 17, 10, 0}, 2, 6},
        Case{"OneDecibelUp", [](Wave& w) { return wave::Volume(w, {0, 2}, wave::Step::kUp); },
             {11, 22, 30, 40, 50, 60, 70, 80}, 2, 6},
        Case{"OneDecibelDown", [](Wave& w) { return wave::Volume(w, {}, wave::Step::kDown); },
             {9, 18, 27, 36, 45, 53, 62, 71}, 2, 6},
        Case{"HalveTheWhole", [](Wave& w) { return wave::HalveRate(w, {}); },
             {10, 30, 50, 70}, 0, 0},
        Case{"HalveAfterTheLoop", [](Wave& w) { return wave::HalveRate(w, {6, 8}); },
             {10, 20, 30, 40, 50, 60, 70}, 2, 6},
        Case{"DoubleTheWhole", [](Wave& w) { return wave::DoubleRate(w, {}); },
             {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 80}, 4, 12},
        Case{"DoubleBeforeTheLoop", [](Wave& w) { return wave::DoubleRate(w, {0, 2}); },
             {10, 15, 20, 25, 30, 40, 50, 60, 70, 80}, 4, 8},
        Case{"LoopTheSelectionInWholeWords", [](Wave& w) { return wave::LoopSelection(w, {1, 7}); },
             {10, 20, 30, 40, 50, 60, 70, 80}, 0, 8},
        Case{"ClearTheLoop", [](Wave& w) { wave::ClearLoop(w); return std::string(); },
             {10, 20, 30, 40, 50, 60, 70, 80}, 0, 0}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Cutting 2..4 takes 30 and 40, and pasting them at 2 restores the byte order. The copy with an
// empty range then takes the whole sample.
TEST(WaveEdits, CutKeepsWhatItTookAndPasteGivesItBack) {
  Wave wave = Looped();
  Bytes clipboard;
  ASSERT_EQ(wave::Cut(wave, {2, 4}, clipboard), "");
  EXPECT_EQ(clipboard, (Bytes{30, 40}));
  ASSERT_EQ(wave::Paste(wave, 2, clipboard), "");
  EXPECT_EQ(wave.bytes, Looped().bytes);
  Bytes copied;
  wave::Copy(wave, {}, copied);
  EXPECT_EQ(copied, Looped().bytes);
}

// Whatever is refused leaves the sample exactly as it was.
TEST(WaveEdits, RefusalsLeaveTheSample) {
  Bytes clipboard;
  // Exactly at the size limit, so that pasting a single byte is already too much.
  const Bytes full(wave::kMaxBytes, 1);
  struct Refused {
    Wave wave;
    std::function<std::string(Wave&)> operation;
    std::string reason;
  };
  // The two doubling cases sit either side of the limit: 65536 bytes would become 131072 and are
  // refused, while 65535 become 131070 and pass, hence that empty reason. One decibel is a factor
  // of about 1.12, which takes 127 to 142 and -120 to -135, both outside a signed byte. A peak of
  // -128 leaves Normalise nothing to raise.
  const Refused cases[] = {
      {Wave{full, 0, 0}, [&](Wave& w) { return wave::Paste(w, 0, {1}); }, wave::kTooLong},
      {Wave{Bytes(65536, 1), 0, 0}, [](Wave& w) { return wave::DoubleRate(w, {}); },
       wave::kTooLong},
      {Wave{Bytes(65535, 1), 0, 0}, [](Wave& w) { return wave::DoubleRate(w, {}); }, ""},
      {Looped(), [&](Wave& w) { return wave::Cut(w, {}, clipboard); }, wave::kTooShort},
      {Looped(), [](Wave& w) { return wave::Paste(w, 0, {}); },
       "Nothing to paste: cut or copy first."},
      {Wave{{127, 0}, 0, 0}, [](Wave& w) { return wave::Volume(w, {}, wave::Step::kUp); },
       "Refused: 1 dB louder would clip the sample."},
      {Wave{{-120, 10}, 0, 0}, [](Wave& w) { return wave::Volume(w, {}, wave::Step::kUp); },
       "Refused: 1 dB louder would clip the sample."},
      {Wave{{0, 0}, 0, 0}, [](Wave& w) { return wave::Normalise(w, {}); },
       "The selection is silent."},
      {Wave{{-128, 5}, 0, 0}, [](Wave& w) { return wave::Normalise(w, {}); },
       "The selection is at full scale already."},
      {Looped(), [](Wave& w) { return wave::LoopSelection(w, {}); },
       "Select the part to loop first."},
      {Looped(), [](Wave& w) { return wave::LoopSelection(w, {3, 4}); },
       "A loop is at least two words long."},
  };
  for (const Refused& c : cases) {
    // The edit works on a copy, which keeps the case's own sample as the reference for the
    // comparison below.
    Wave wave = c.wave;
    EXPECT_EQ(c.operation(wave), c.reason);
    // An empty reason marks an edit that is meant to succeed and change the bytes, so only
    // refusals are compared with the original.
    if (!c.reason.empty()) {
      EXPECT_EQ(wave.bytes, c.wave.bytes) << c.reason;
      EXPECT_EQ(wave.loop_end, c.wave.loop_end) << c.reason;
    }
  }
}

// Rounding the end 7 up to a whole word would give 8, one past the seven bytes, so the loop has to
// stop at 6 instead.
TEST(WaveEdits, ALoopEndingPastAnOddLengthStaysInsideTheSample) {
  Wave wave{{1, 2, 3, 4, 5, 6, 7}, 0, 0};
  ASSERT_EQ(wave::LoopSelection(wave, {2, 7}), "");
  EXPECT_EQ(wave.loop_start, 2);
  EXPECT_EQ(wave.loop_end, 6);
}

// The empty range yields the end of the whole sample, 8. The range 3..100 keeps its begin and has
// its end clipped to 8.
TEST(WaveEdits, TheTargetIsTheSelectionInsideTheSampleOrTheWhole) {
  const Wave wave = Looped();
  EXPECT_EQ(wave::Target(wave, {}).end, 8);
  EXPECT_EQ(wave::Target(wave, {3, 100}).end, 8);
  EXPECT_EQ(wave::Target(wave, {3, 100}).begin, 3);
}

}  // namespace
