// The commands of the sample and info panels, one at a time: prompt answers, the step forms of
// the right and middle buttons, the sample-number and picture answers, the loop limits, and
// that a slot command without an allocated sample does nothing at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor_test_support.h"
#include "pictures/pictures.h"
#include "song/periods.h"

namespace {

using editor_test::Allocate;
using editor_test::Cell;
using editor_test::MakeSong;
using editor_test::SetClick;
using editor_test::StartVisit;

// The current cell: track 1, row 0 of pattern 0, G in octave 1 with a period just off the table.
NoteCell& SetUpCell() {
  // MakeSong frees all patterns before it adds new ones, so the reference is taken after it. A
  // test may hold on to the returned cell only until the song is built again.
  MakeSong(1);
  NoteCell& cell = Cell();
  cell.note = 'G';
  cell.octave = 1;
  // The tables below expect G, octave 1 and 570 wherever an answer or a step is refused, so
  // changing these values means changing those rows too.
  cell.period = 570;
  return cell;
}

// The script must hold every key the prompt and any message box will take. The cell and slots are
// set before this call, because StartVisit resets the editor state but the commands work on the
// song. The event has no button, so the command runs in its keyboard form.
void RunCommand(uint8_t key, const std::string& script) {
  StartVisit(script);
  HandleCommandKey(key);
}

// Called between StartVisit and the command, so that any flag seen afterwards was set by the
// command and is not left from the set-up.
void ClearRedraws() {
  g_editor.redraw_panels = false;
  g_editor.redraw_zoom = false;
  g_editor.strip_redraw = 0;
}

// The script is the whole key sequence and not just the answer, so that a case can end in Esc
// instead of Enter.
struct NoteAnswer {
  const char* name;
  std::string script;
  // Sharps have letter codes of their own: H is C sharp, I D sharp, J F sharp, K G sharp and L A
  // sharp. Naturals keep their letter.
  uint8_t expected_note;
  uint16_t expected_period;
};

class NotePrompt : public testing::TestWithParam<NoteAnswer> {};

TEST_P(NotePrompt, StoresTheNoteAndItsTablePeriod) {
  NoteCell& cell = SetUpCell();
  RunCommand(kKeyNote, GetParam().script);
  EXPECT_EQ(cell.note, GetParam().expected_note);
  EXPECT_EQ(cell.period, GetParam().expected_period);
  EXPECT_EQ(cell.octave, 1);
}

// A plus or # raises the note and a minus lowers it, so c# and D- both give H with period 808. The
// first letter may be small, but b is no flat sign. A refused answer leaves both the note and the
// period, here G and 570.
INSTANTIATE_TEST_SUITE_P(
    Table, NotePrompt,
    testing::Values(NoteAnswer{"LowerSharp", "text c#\nkey Enter", 'H', 808},
                    NoteAnswer{"Flat", "text D-\nkey Enter", 'H', 808},
                    NoteAnswer{"Plus", "text a+\nkey Enter", 'L', 480},
                    NoteAnswer{"Natural", "text a\nkey Enter", 'A', 508},
                    NoteAnswer{"SecondCharacterKeepsItsCase", "text Cb\nkey Enter", 'G', 570},
                    NoteAnswer{"ESharpIsNoNote", "text E#\nkey Enter", 'G', 570},
                    NoteAnswer{"CodeLetterIsNoNote", "text H\nkey Enter", 'G', 570},
                    NoteAnswer{"EscKeepsThePeriod", "text a\nkey Esc", 'G', 570}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoteStep {
  const char* name;
  uint8_t note;
  uint8_t button;
  // The x position picks the direction: 488 still steps down and 489 already steps up. Both values
  // are in the table to pin the boundary.
  uint16_t x;
  uint8_t expected_note;
  // Also tells whether the command acted at all: when false, the period must be untouched as well.
  bool expected_redraw;
};

class NoteSteps : public testing::TestWithParam<NoteStep> {};

TEST_P(NoteSteps, StepOneSemitoneWithinTheOctave) {
  const NoteStep& c = GetParam();
  NoteCell& cell = SetUpCell();
  cell.note = c.note;
  StartVisit();
  // The click has to follow StartVisit, which sets up the event of a key press; set earlier, it
  // would be lost and the command would prompt instead of stepping.
  SetClick(c.button, c.x, 210);
  ClearRedraws();
  HandleCommandKey(kKeyNote);
  EXPECT_EQ(cell.note, c.expected_note);
  EXPECT_EQ(g_editor.redraw_panels, c.expected_redraw);
  // A refused step must leave 570 even where it does not fit the note. BUpDoesNothing starts with
  // note B and period 570 and must end with both, so a command that recalculated the period
  // without stepping would fail here.
  const uint16_t expected_period =
      c.expected_redraw ? PeriodOfNote(static_cast<char>(c.expected_note), 1) : 570;
  EXPECT_EQ(cell.period, expected_period);
}

// Steps run through the semitones and not the letter codes: H down is C, and L up is B. The ends
// do not wrap into the next octave, so B up and C down change nothing. An unknown note keeps its
// letter but still gets a period and a redraw.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteSteps,
    testing::Values(NoteStep{"GUpIsGSharp", 'G', 1, 500, 'K', true},
                    NoteStep{"MiddleButtonSteps", 'G', 2, 489, 'K', true},
                    NoteStep{"LeftHalfSteps Down", 'H', 1, 488, 'C', true},
                    NoteStep{"ASharpUpIsB", 'L', 1, 519, 'B', true},
                    NoteStep{"BUpDoesNothing", 'B', 1, 500, 'B', false},
                    NoteStep{"CDownDoesNothing", 'C', 1, 456, 'C', false},
                    NoteStep{"UnknownStaysButGetsAPeriod", '?', 1, 500, '?', true}),
    [](const auto& info) {
      // googletest accepts only letters, digits and underscores in a parameter name, so the blank
      // in "LeftHalfSteps Down" has to go.
      std::string name = info.param.name;
      std::erase(name, ' ');
      return name;
    });

// The table is built before any song exists, so a row cannot refer to a cell or slot directly. It
// names the field, and Read looks it up after the command has run.
enum class Field { kOctave, kEffect, kParameter, kPeriod, kVolume, kName };

struct NumberAnswer {
  const char* name;
  uint8_t key;
  Field field;
  std::string script;
  long expected;
};

long Read(Field field, const NoteCell& cell, const SampleSlot& slot) {
  switch (field) {
    case Field::kOctave: return cell.octave;
    case Field::kEffect: return cell.effect;
    case Field::kParameter: return cell.parameter;
    case Field::kPeriod: return cell.period;
    case Field::kVolume: return slot.volume;
    // The name is compared by its length: "Kick drum" gives 9, while the "Slot2" set by Allocate
    // gives 5.
    case Field::kName: return static_cast<long>(slot.name.size());
  }
  // Reached only by a value outside the enum; no row expects -1, so such a case would fail.
  return -1;
}

class NumberPrompts : public testing::TestWithParam<NumberAnswer> {};

TEST_P(NumberPrompts, TakeValuesInRangeOnly) {
  const NumberAnswer& c = GetParam();
  NoteCell& cell = SetUpCell();
  // The starting values differ from the numbers typed, so a refused answer can be told from one
  // that was stored.
  cell.effect = 3;
  cell.parameter = 7;
  cell.sample = 2;
  // The volume and name commands reach the slot through the cell's sample number, so this slot
  // must be the one the cell names.
  SampleSlot& slot = Allocate(2, 1000, 10);
  RunCommand(c.key, c.script);
  EXPECT_EQ(Read(c.field, cell, slot), c.expected);
}

// Upper limits are tested on both sides: 15 is taken and 16 ignored for the effect, 4095 and 4096
// for the frequency, 64 and 65 for the volume. A value out of range is dropped and not clamped. A
// letter typed for the octave or volume counts as 0 and is stored. The octave takes a single
// character, so "52" gives 5.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberPrompts,
    testing::Values(
        NumberAnswer{"OctaveNine", kKeyOctave, Field::kOctave, "text 9\nkey Enter", 9},
        NumberAnswer{"OctaveTakesOneCharacter", kKeyOctave, Field::kOctave, "text 52\nkey Enter", 5},
        NumberAnswer{"OctaveLetterIsZero", kKeyOctave, Field::kOctave, "text x\nkey Enter", 0},
        NumberAnswer{"EffectSixteenIgnored", kKeyEffect, Field::kEffect, "text 16\nkey Enter", 3},
        NumberAnswer{"EffectFifteen", kKeyEffect, Field::kEffect, "text 15\nkey Enter", 15},
        NumberAnswer{"EffectEsc", kKeyEffect, Field::kEffect, "text 15\nkey Esc", 3},
        NumberAnswer{"ParameterIsDecimal", kKeyParameter, Field::kParameter, "text 255\nkey Enter", 255},
        NumberAnswer{"Parameter256Ignored", kKeyParameter, Field::kParameter, "text 256\nkey Enter", 7},
        NumberAnswer{"ParameterNegativeIgnored", kKeyParameter, Field::kParameter, "text -1\nkey Enter", 7},
        NumberAnswer{"Frequency4096Ignored", kKeyFrequency, Field::kPeriod, "text 4096\nkey Enter", 570},
        NumberAnswer{"Frequency4095", kKeyFrequency, Field::kPeriod, "text 4095\nkey Enter", 4095},
        NumberAnswer{"Volume64", kKeyVolume, Field::kVolume, "text 64\nkey Enter", 64},
        NumberAnswer{"Volume65Ignored", kKeyVolume, Field::kVolume, "text 65\nkey Enter", 10},
        NumberAnswer{"VolumeLetterIsZero", kKeyVolume, Field::kVolume, "text v\nkey Enter", 0},
        NumberAnswer{"NameAsTyped", kKeyName, Field::kName, "text Kick drum\nkey Enter", 9},
        NumberAnswer{"NameEmptyKeepsIt", kKeyName, Field::kName, "key Enter", 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The effect has no step form: the same button and x that step a note up open the prompt here, and
// the typed 4 is stored.
TEST(CellCommands, RightClickOnEffectPrompts) {
  NoteCell& cell = SetUpCell();
  StartVisit("text 4\nkey Enter");
  SetClick(1, 500, 240);
  HandleCommandKey(kKeyEffect);
  EXPECT_EQ(cell.effect, 4);
}

TEST(CellCommands, FrequencySetsTheNoteFromThePeriod) {
  NoteCell& cell = SetUpCell();
  // The reverse of the note command: 428 is half of 856, the period of C in octave 1, so the cell
  // becomes C in octave 2.
  RunCommand(kKeyFrequency, "text 428\nkey Enter");
  EXPECT_EQ(cell.period, 428);
  EXPECT_EQ(cell.note, 'C');
  EXPECT_EQ(cell.octave, 2);
}

// An empty cell reads as octave 9 (the name of period 0); a note typed into it takes the
// octave notes are typed in instead, 1 unless the sheet changed it.
TEST(CellCommands, NoteTypedIntoAnEmptyCellTakesTheTypingOctave) {
  MakeSong(1);
  SetTypingOctave(1);
  editor_test::RunEditor("key Alt+T\ntext C\nkey Enter");
  EXPECT_EQ(Cell().period, 856);
  EXPECT_EQ(Cell().octave, 1);
  SetTypingOctave(2);
  // Emptied again, because a cell that already holds a note would keep its octave 1 and ignore the
  // new typing octave.
  Cell() = NoteCell{};
  editor_test::RunEditor("key Alt+T\ntext C\nkey Enter");
  EXPECT_EQ(Cell().period, 428);
  // The typing octave outlives the song and the visit, so it is put back to 1 for later tests. It
  // also differs from the 3 expected below, which must therefore come from the period 214.
  SetTypingOctave(1);
  Cell().period = 214;  // C-3: a cell with a note keeps its octave
  editor_test::RunEditor("key Alt+T\ntext D\nkey Enter");
  EXPECT_EQ(Cell().period, PeriodOfNote('D', 3));
}

TEST(CellCommands, OctaveStepsStopAtTheEndsAndSetThePeriod) {
  NoteCell& cell = SetUpCell();
  StartVisit();
  SetClick(1, 500);
  HandleCommandKey(kKeyOctave);
  EXPECT_EQ(cell.octave, 2);
  // One octave up halves the period: 570 becomes 285.
  EXPECT_EQ(cell.period, 285);
  cell.octave = 9;
  // The click set above is still in the editor state, so the same upward step is repeated, now
  // from the top octave.
  HandleCommandKey(kKeyOctave);
  EXPECT_EQ(cell.octave, 9);
  SetClick(2, 400);
  cell.octave = 0;
  HandleCommandKey(kKeyOctave);
  EXPECT_EQ(cell.octave, 0);
}

struct SampleAnswer {
  const char* name;
  std::string answer;  // typed before Enter
  uint8_t expected_sample;
  bool expected_message;  // "You Can't Allocate Samples Here", answered by one more key
};

class SamplePrompt : public testing::TestWithParam<SampleAnswer> {};

TEST_P(SamplePrompt, TakesOnlyStarForms) {
  const SampleAnswer& c = GetParam();
  NoteCell& cell = SetUpCell();
  cell.sample = 5;
  cell.effect = 3;
  Allocate(5);
  const std::string typed = c.answer.empty() ? "" : "text " + c.answer + "\n";
  // The final Esc is there for the message box. If the box opens, it takes the key and the script
  // ends empty; if not, the key is left over. That is how the last check tells whether the message
  // appeared.
  RunCommand(kKeyFileCode, typed + "key Enter\nkey Esc");
  EXPECT_EQ(cell.sample, c.expected_sample);
  // A star with a number changes the sample alone; only the bare star clears the rest of the cell.
  EXPECT_EQ(cell.effect, 3);
  EXPECT_EQ(input::RemainingScript().empty(), c.expected_message);
}

// Star numbers run from 1 to 31. Outside that they are ignored without a message, while an answer
// lacking the star is refused with one. Slot 12 is not allocated here, which does not matter to
// this form.
INSTANTIATE_TEST_SUITE_P(
    Table, SamplePrompt,
    testing::Values(SampleAnswer{"StarTwelveEvenIfEmpty", "*12", 12, false},
                    SampleAnswer{"StarZeroIgnored", "*0", 5, false},
                    SampleAnswer{"Star32Ignored", "*32", 5, false},
                    SampleAnswer{"PlainNumberRefused", "12", 5, true},
                    SampleAnswer{"EmptyRefused", "", 5, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellCommands, StarClearsTheWholeCell) {
  NoteCell& cell = SetUpCell();
  cell.sample = 5;
  cell.effect = 3;
  cell.parameter = 9;
  RunCommand(kKeyFileCode, "text *\nkey Enter");
  const NoteCell fresh;
  EXPECT_EQ(cell.note, fresh.note);
  EXPECT_EQ(cell.octave, 0);
  EXPECT_EQ(cell.effect, 0);
  EXPECT_EQ(cell.parameter, 0);
  EXPECT_EQ(cell.sample, 0);
  EXPECT_EQ(cell.period, 0);
}

struct SampleStep {
  const char* name;
  uint8_t start;
  std::vector<int> empty_slots;  // of slots 1..15, all others allocated
  uint16_t x;
  uint8_t expected;
};

class SampleSteps : public testing::TestWithParam<SampleStep> {};

TEST_P(SampleSteps, GoToTheNextAllocatedSlotOnly) {
  const SampleStep& c = GetParam();
  NoteCell& cell = SetUpCell();
  g_song.sample_count = 15;
  // With the slots above 15 allocated too, an upward step from 15 can be stopped only by the
  // sample count and not by an empty slot.
  for (int slot = 1; slot <= kSlots; ++slot) Allocate(slot);  // 16..31 lie beyond the count
  for (int slot : c.empty_slots) g_song.samples[slot].allocated = false;
  cell.sample = c.start;
  StartVisit();
  SetClick(1, c.x, 70);
  HandleCommandKey(kKeyFileCode);
  EXPECT_EQ(cell.sample, c.expected);
}

// A step looks at the direct neighbour and does not search past a gap: from 3 with slot 4 empty it
// stays at 3, although 5 is allocated. Stepping down stops at 1, so it cannot remove the sample
// from the cell. Number 40 has no slot, and neither has its neighbour 39, so it stays.
INSTANTIATE_TEST_SUITE_P(
    Table, SampleSteps,
    testing::Values(SampleStep{"UpStopsAtTheSampleCount", 15, {}, 500, 15},
                    SampleStep{"UpIntoAGapDoesNothing", 3, {4}, 500, 3},
                    SampleStep{"UpFromNoSample", 0, {}, 500, 1},
                    SampleStep{"UpFromNoSampleWithSlot1Empty", 0, {1}, 500, 0},
                    SampleStep{"DownNeverReachesZero", 1, {}, 470, 1},
                    SampleStep{"DownIntoAGapDoesNothing", 5, {4}, 470, 5},
                    SampleStep{"Down", 5, {}, 470, 4},
                    SampleStep{"NumberFromAFileStays", 40, {}, 470, 40}),
    [](const auto& info) { return std::string(info.param.name); });

struct LoopAnswer {
  const char* name;
  uint8_t key;
  std::string answer;
  int32_t expected_start;
  int32_t expected_end;
};

class LoopPrompts : public testing::TestWithParam<LoopAnswer> {};

// A sample of 1000 bytes is 500 words; its loop runs from word 100 to word 200.
TEST_P(LoopPrompts, KeepTheLoopInsideTheSample) {
  const LoopAnswer& c = GetParam();
  NoteCell& cell = SetUpCell();
  SampleSlot& slot = Allocate(1, 1000);
  slot.loop_start = 100;
  slot.loop_end = 200;
  cell.sample = 1;
  RunCommand(c.key, "text " + c.answer + "\nkey Enter");
  EXPECT_EQ(slot.loop_start, c.expected_start);
  EXPECT_EQ(slot.loop_end, c.expected_end);
}

// The rule is 0 <= start <= end <= 500, with both ends allowed. A length is checked as start plus
// length: 100 + 400 = 500 fits, 100 + 401 = 501 does not. A refused answer leaves both values as
// they were. Start and end may be equal, which gives a loop of length 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LoopPrompts,
    testing::Values(LoopAnswer{"LengthUpToTheEnd", kKeyLoopLength, "400", 100, 500},
                    LoopAnswer{"LengthPastTheEnd", kKeyLoopLength, "401", 100, 200},
                    LoopAnswer{"LengthZero", kKeyLoopLength, "0", 100, 100},
                    LoopAnswer{"EndAtTheStart", kKeyLoopEnd, "100", 100, 100},
                    LoopAnswer{"EndBeforeTheStart", kKeyLoopEnd, "99", 100, 200},
                    LoopAnswer{"EndAtTheSampleEnd", kKeyLoopEnd, "500", 100, 500},
                    LoopAnswer{"EndPastTheSample", kKeyLoopEnd, "501", 100, 200},
                    LoopAnswer{"StartAtTheEnd", kKeyLoopStart, "200", 200, 200},
                    LoopAnswer{"StartPastTheEnd", kKeyLoopStart, "201", 100, 200},
                    LoopAnswer{"StartZero", kKeyLoopStart, "0", 0, 200},
                    LoopAnswer{"StartNegative", kKeyLoopStart, "-1", 100, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// Without an allocated sample the slot commands neither prompt nor redraw.
TEST(CellCommands, SlotCommandsNeedAnAllocatedSample) {
  // Three ways to have no usable slot: no sample in the cell, a slot that is not allocated, and a
  // number beyond the slot table.
  for (uint8_t sample : {0, 3, 40}) {
    for (uint8_t key : {kKeyPicture, kKeyName, kKeyVolume, kKeyLoopStart, kKeyLoopLength,
                        kKeyLoopEnd}) {
      SetUpCell().sample = sample;
      StartVisit("key Esc\nkey Esc");
      ClearRedraws();
      HandleCommandKey(key);
      EXPECT_FALSE(g_editor.redraw_panels) << int(key) << " with sample " << int(sample);
      EXPECT_EQ(g_editor.strip_redraw, 0);
      EXPECT_FALSE(input::RemainingScript().empty());
    }
  }
}

class Pictures : public testing::Test {
 protected:
  void SetUp() override {
    editor_test::WritePictureFile(std::filesystem::path(drive_.Host()) / "drum.txp",
                                  gfx::kLightGreen);
    g_settings.paths[kPicturesDir] = drive_.Dos();
    InitPictureStore();
    // SetUpCell resets the sample table, so the slot is allocated after it. A test of this fixture
    // that built the song again would lose the slot's set-up.
    SetUpCell().sample = 1;
    slot_ = &Allocate(1);
  }
  // The picture store is shared by the whole program; without this a picture loaded here would
  // still count in later tests.
  void TearDown() override { InitPictureStore(); }
  TempDrive drive_;
  SampleSlot* slot_ = nullptr;
};

// A slot's picture is -1 for none, 0, or the number of a loaded picture from 1 up. The step goes
// from -1 straight to 1 and then stays there, so 0 and -1 are reached by the answers *0 and *
// instead. A typed number is checked against the pictures loaded, which is why *1 is refused.
TEST_F(Pictures, StepsAndStarAnswers) {
  StartVisit();
  SetClick(1, 470);
  HandleCommandKey(kKeyPicture);
  EXPECT_EQ(slot_->picture, 1);  // from none to 1, with no picture loaded
  HandleCommandKey(kKeyPicture);
  EXPECT_EQ(slot_->picture, 1);
  RunCommand(kKeyPicture, "text *0\nkey Enter");
  EXPECT_EQ(slot_->picture, 0);
  RunCommand(kKeyPicture, "text *\nkey Enter");
  EXPECT_EQ(slot_->picture, -1);
  slot_->picture = 0;
  RunCommand(kKeyPicture, "text *1\nkey Enter");
  EXPECT_EQ(slot_->picture, 0);  // only 0 pictures are loaded
}

// An answer without a star is a file name, given without its extension. A file that is not found
// leaves the slot's picture alone. One that loads becomes the newest picture and is assigned at
// once, here as number 1; after that *2 and a step up are both refused, since only one is loaded.
TEST_F(Pictures, FileNamesLoadTheirPicture) {
  RunCommand(kKeyPicture, "text nothere\nkey Enter\nkey Enter");  // its message box takes a key
  EXPECT_EQ(slot_->picture, -1);
  EXPECT_TRUE(input::RemainingScript().empty());
  RunCommand(kKeyPicture, "text drum\nkey Enter");
  EXPECT_EQ(slot_->picture, 1);
  EXPECT_EQ(PictureCount, 1);
  RunCommand(kKeyPicture, "text *2\nkey Enter");
  EXPECT_EQ(slot_->picture, 1);
  StartVisit();
  SetClick(2, 500);
  HandleCommandKey(kKeyPicture);
  EXPECT_EQ(slot_->picture, 1);  // the last picture
}

// Calls the parser directly, without screen or prompt; 0 means no note. C- and B+ give 0 because
// they would leave the octave, and E# gives 0 although it would sound as F. Anything after the
// second character, as in c#x, spoils the answer.
TEST(CellCommands, NoteAnswerSpellings) {
  const std::vector<std::pair<std::string, char>> cases = {
      {"C", 'C'},  {"c", 'C'},  {"C#", 'H'}, {"C+", 'H'}, {"D-", 'H'}, {"D#", 'I'},
      {"E-", 'I'}, {"F+", 'J'}, {"G-", 'J'}, {"g#", 'K'}, {"A-", 'K'}, {"B-", 'L'},
      {"A#", 'L'}, {"E#", 0},   {"Cb", 0},   {"H", 0},    {"c#x", 0},  {"", 0},
      {"d-", 'H'}, {"C-", 0},   {"B+", 0},
  };
  for (const auto& [answer, note] : cases) EXPECT_EQ(NoteOfAnswer(answer), note) << answer;
}

}  // namespace
