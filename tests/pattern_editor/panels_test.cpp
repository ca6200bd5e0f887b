// The texts of the sample and info panels: effect names and parameter words, notes and octave
// endings, cut names and loop texts, the "Loaded" and "F Name" lines; and where they are drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_test_support.h"

namespace {

using editor_test::Allocate;
using editor_test::AnyPixel;
using editor_test::Cell;
using editor_test::MakeSong;
using editor_test::StartVisit;
using editor_test::TextAt;

// One row of the effect table: an effect number and its parameter byte go in, and the two exact
// strings the info panel shows for them come out.
struct ParameterCase {
  uint8_t effect;
  uint8_t parameter;
  const char* name;
  const char* text;
};

class Effects : public testing::TestWithParam<ParameterCase> {};

// Name and parameter text are checked apart because an effect can be known while its parameter is
// not: effect 12 with 65 keeps the name "Set Volume" but reads "Bad Value". For the unknown
// effects tried here, 5, 9, 14 and 16, both texts are "Bad Call".
TEST_P(Effects, NameAndParameterText) {
  const ParameterCase& c = GetParam();
  EXPECT_EQ(EffectName(c.effect), c.name);
  EXPECT_EQ(ParameterText(c.effect, c.parameter), c.text);
}

// Strings are compared to the letter, and no name here is longer than twelve characters.
// Arpeggiation and Vibrato split the byte into its two hex digits and print them in decimal, so
// 0xF1 gives "15 - 1". Volume Slide reads the high digit as up and the low one as down: 0x20 is
// "Up 2", 0x03 is "Down 3", 0x21 with both set is bad, and 0x00 counts as "Up 0". The pairs 64 and
// 65, and 31 and 32, sit on either side of the largest value accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, Effects,
    testing::Values(ParameterCase{0, 0x37, "Arpeggiation", "3 - 7"},
                    ParameterCase{1, 200, "Slide Up", "200"},
                    ParameterCase{2, 5, "Slide Down", "5"},
                    ParameterCase{3, 0, "Slde to Note", "0"},
                    ParameterCase{4, 0xF1, "Vibrato", "15 - 1"},
                    ParameterCase{5, 1, "Bad Call", "Bad Call"},
                    ParameterCase{9, 1, "Bad Call", "Bad Call"},
                    ParameterCase{10, 0x21, "Volume Slide", "Bad Value"},
                    ParameterCase{10, 0x20, "Volume Slide", "Up 2"},
                    ParameterCase{10, 0x03, "Volume Slide", "Down 3"},
                    ParameterCase{10, 0x00, "Volume Slide", "Up 0"},
                    ParameterCase{11, 127, "Postion Jump", "127"},
                    ParameterCase{12, 65, "Set Volume", "Bad Value"},
                    ParameterCase{12, 64, "Set Volume", "64"},
                    ParameterCase{13, 9, "Pattrn Break", "[None]"},
                    ParameterCase{14, 0x12, "Bad Call", "Bad Call"},
                    ParameterCase{15, 32, "Set Speed", "Bad Value"},
                    ParameterCase{15, 31, "Set Speed", "31"},
                    ParameterCase{16, 1, "Bad Call", "Bad Call"}));

TEST(InfoPanel, NotesAndOctaves) {
  // The letters H to L stand for the five sharps. A natural note is padded with a space so that
  // the texts are two characters wide, and a note that is not known, such as '?', passes through
  // with the same padding.
  const std::vector<std::pair<uint8_t, const char*>> notes = {
      {'C', "C "}, {'H', "C#"}, {'I', "D#"}, {'J', "F#"}, {'K', "G#"}, {'L', "A#"},
      {'B', "B "}, {'?', "? "}};
  for (const auto& [note, text] : notes) EXPECT_EQ(NoteText(note), text);
  // Endings stop at 9: from 10 up the bare number is shown, so 11 gives "11" and not "11th".
  const std::vector<std::pair<uint8_t, const char*>> octaves = {
      {0, "0th"}, {1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {9, "9th"},
      {10, "10"}, {11, "11"}, {255, "255"}};
  for (const auto& [octave, text] : octaves) EXPECT_EQ(OctaveText(octave), text);
}

TEST(InfoPanel, LinesForACell) {
  NoteCell cell;
  cell.note = 'L';
  cell.octave = 2;
  cell.effect = 12;
  cell.parameter = 40;
  cell.period = 240;
  // The order is note, octave, effect name, parameter and period, and the panel draws its lines in
  // this same order.
  EXPECT_EQ(InfoPanelLines(cell),
            (std::vector<std::string>{"A#", "2nd", "Set Volume", "40", "240"}));
}

TEST(InfoPanel, DrawnBesideItsLabels) {
  MakeSong(1);
  Cell(0, 3, 2).note = 'K';
  Cell(0, 3, 2).octave = 1;
  Cell(0, 3, 2).period = 539;
  // StartVisit comes before the clearing, so the texts found below can only come from
  // DrawInfoPanel. Effect and parameter are left unset, which reads as effect 0 with "0 - 0". The
  // lines stand 15 pixels apart from y 209.
  StartVisit();
  gfx::ClearScreen();
  DrawInfoPanel(0, 3, 2);
  EXPECT_TRUE(TextAt(530, 209, "G#", gfx::kWhite));
  EXPECT_TRUE(TextAt(530, 224, "1st", gfx::kWhite));
  EXPECT_TRUE(TextAt(530, 239, "Arpeggiation", gfx::kWhite));
  EXPECT_TRUE(TextAt(530, 254, "0 - 0", gfx::kWhite));
  EXPECT_TRUE(TextAt(530, 269, "539", gfx::kWhite));
}

TEST(SamplePanel, NoSampleShowsNoneAlone) {
  MakeSong(1);
  Allocate(1);
  StartVisit();
  // The panel area is painted white first, so the check below y 63 fails if the panel leaves old
  // lines standing when it has only "[None]" to show. Number 32 must give the same single line as
  // 0.
  gfx::SetFillColour(gfx::kWhite);
  gfx::Bar(530, 48, 627, 172);
  DrawSamplePanel(0);
  EXPECT_TRUE(TextAt(530, 54, "[None]", gfx::kWhite));
  EXPECT_FALSE(AnyPixel(530, 63, 627, 172, gfx::kWhite));
  EXPECT_EQ(SamplePanelLines(32), std::vector<std::string>{"[None]"});
}

TEST(SamplePanel, LinesOfAnAllocatedSlot) {
  MakeSong(1);
  SampleSlot& slot = Allocate(4, 1000, 48);
  slot.name = "Twenty-two characters";
  slot.loop_start = 100;
  slot.loop_end = 300;
  slot.file_name = "C:\\SAMPLES\\KICK.SAM";
  // The file name loses its directory, the sample name is cut to twelve characters, and the last
  // line is the loop length, 300 - 100 = 200.
  EXPECT_EQ(SamplePanelLines(4),
            (std::vector<std::string>{"No", "KICK.SAM", "[None]", "Twenty-two c", "1000", "48",
                                      "100-300", "200"}));
}

// The setup is a plain function pointer, so the lambdas in the table cannot capture anything and
// reach the song and the buffer as globals.
struct LineCase {
  const char* name;
  int line;  // index in the panel's lines
  void (*setup)(SampleSlot&);
  const char* expected;
};

class SampleLines : public testing::TestWithParam<LineCase> {};

TEST_P(SampleLines, ShowTheSlotAsItIs) {
  MakeSong(1);
  SampleSlot& slot = Allocate(2);
  // The setup runs after Allocate so that its change is laid over the filled slot. It must work on
  // slot 2, the one whose lines are read.
  GetParam().setup(slot);
  EXPECT_EQ(SamplePanelLines(2)[GetParam().line], GetParam().expected);
}

// Stays empty, since the test needs only an address to put in the slot's data. It lives outside
// the tests because the pointer is still in the slot when a test ends.
std::vector<uint8_t> g_buffer;

INSTANTIATE_TEST_SUITE_P(
    Table, SampleLines,
    testing::Values(
        LineCase{"NotAllocated", 0, [](SampleSlot& s) { s.allocated = false; }, "Not Allcd"},
        LineCase{"DataBeingCopied", 0, [](SampleSlot& s) { s.data = &g_buffer; }, "Yes"},
        LineCase{"ExtractFileWithComma", 1,
                 [](SampleSlot&) { g_song.extract_files[2] = "C:\\TMP\\BASS.SAM"; }, "BASS,SAM"},
        LineCase{"NoFileAtAll", 1, [](SampleSlot&) { g_song.extract_files[2] = ""; }, ""},
        LineCase{"TwelveCharacterNameWhole", 3, [](SampleSlot& s) { s.name = "Twelve chars"; },
                 "Twelve chars"},
        LineCase{"LoopOfTwelveCharactersWhole", 6,
                 [](SampleSlot& s) {
                   // "12345-123456" is 5 + 1 + 6 = 12 characters, the longest loop text shown
                   // whole.
                   s.loop_start = 12345;
                   s.loop_end = 123456;
                 },
                 "12345-123456"},
        LineCase{"LoopOfThirteenShowsTheStart", 6,
                 [](SampleSlot& s) {
                   // One more digit makes 13 characters, so the end is dropped and the start
                   // stands alone instead of a text cut in the middle.
                   s.loop_start = 12345;
                   s.loop_end = 1234567;
                 },
                 "12345"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
