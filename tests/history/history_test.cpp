// The edit history on a song built in the test: each kind of change undone to the song as it
// was and redone to the song as edited, held presses as one step, the saved flag, the ends of
// the history, what the history line says, and what happens between actions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "history/history.h"
#include "history/records.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/keys.h"
#include "song/periods.h"
#include "song/song.h"
#include "tests/support/screen_text.h"

namespace {

// Everything editing can change, to compare whole songs.
struct SongState {
  std::string name;
  int sample_count;
  // The song's fixed array is copied into a vector, so a state owns its slots and can be kept in a
  // list.
  std::vector<SampleSlot> samples;
  OrderList order;
  std::vector<Pattern> patterns;
  // The comparison goes member by member. A new song field that editing can change must be added
  // both here and in Now(), or the tests will not notice when undo fails to restore it.
  bool operator==(const SongState&) const = default;
};

// The values follow the order in which SongState declares its members. Patterns are copied by
// content, so later edits leave a state alone, and a pattern brought back at another address still
// compares equal.
SongState Now() {
  return {g_song.name.str(), g_song.sample_count,
          std::vector<SampleSlot>(std::begin(g_song.samples), std::end(g_song.samples)),
          g_song.order, std::vector<Pattern>(g_song.patterns.begin(), g_song.patterns.end())};
}

// Three patterns told apart by the parameter of row 0, track 4.
void MakeSong() {
  InitialiseSong();
  // A new pattern goes in after the selected one, so the three end up in order with the parameters
  // 10, 11 and 12. Cell index 3 is what the messages call track 4.
  for (int i = 0; i < 3; ++i) {
    SelectPattern(i);
    AddEmptyPattern();
    PatternAt(i)->cells[0][3].parameter = static_cast<uint8_t>(10 + i);
  }
  // The expected undo lines quote these starting values, such as "back to 15", "back to 2" and
  // "back to 40", so a change here must be carried into those texts.
  g_song.sample_count = 15;
  g_song.order.length = 2;
  g_song.order.entries[1] = 2;
  g_song.name = "Tune";
  g_song.samples[1].allocated = true;
  g_song.samples[1].length = 2000;
  g_song.samples[1].volume = 40;
  g_song.samples[1].name = "Bass";
  g_song.loaded = true;
  g_song.saved = true;
}

// Edits write straight into g_song without telling the history, which has to find the changes
// between the two calls. Undo and redo run inside an action too, and must not be recorded as edits
// of their own.
void Act(const std::function<void()>& edit, bool continues_press = false) {
  BeginAction(continues_press);
  edit();
  EndAction();
}

class History : public testing::Test {
 protected:
  // Memory comes first because patterns are taken from it. The history is cleared only after the
  // song is built, so that building it leaves no steps to undo.
  void SetUp() override {
    machine::InitMemory();
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
    ASSERT_TRUE(input::LoadScriptText(""));
    MakeSong();
    ClearHistory();
    Act([] {});  // the history takes in the song as loaded
  }
};

struct EditCase {
  const char* what;
  // Run once between the start and the end of an action, so whatever it changes has to become a
  // single step.
  std::function<void()> edit;
  const char* undo_line;  // what the song is after the undo: back as it was
  const char* redo_line;
};

TEST_F(History, EveryKindOfEditIsUndoneToTheSongAsItWasAndRedone) {
  const std::vector<EditCase> cases = {
      {"note", [] {
         // The lines count tracks from 1 but patterns and rows from 0, so cells[12][2] is reported
         // as track 3, row 12.
         NoteCell& cell = PatternAt(1)->cells[12][2];
         cell.note = 'C';
         cell.octave = 2;
         cell.period = 428;
         cell.sample = 1;
       }, "Undo: cell empty again in pattern 1, track 3, row 12",
       "Redo: note C-2 in pattern 1, track 3, row 12"},
      {"sharp over a note", [] {
         // The note code H stands for C sharp and is shown as C#. This cell already holds
         // parameter 10, so undoing brings the note back to none instead of calling the cell
         // empty.
         NoteCell& cell = PatternAt(0)->cells[0][3];
         cell.note = 'H';
         cell.octave = 1;
         cell.period = 808;
       }, "Undo: note back to none in pattern 0, track 4, row 0",
       "Redo: note C#1 in pattern 0, track 4, row 0"},
      {"effect", [] { PatternAt(0)->cells[0][3].effect = 12; },
       "Undo: effect back to 0 in pattern 0, track 4, row 0",
       "Redo: effect 12 in pattern 0, track 4, row 0"},
      {"a place too long for \"back to\"", [] { PatternAt(2)->cells[0][3].parameter = 200; },
       "Undo: parameter 12 in pattern 2, track 4, row 0",
       "Redo: parameter 200 in pattern 2, track 4, row 0"},
      {"cleared cell", [] { PatternAt(0)->cells[0][3] = NoteCell{}; },
       "Undo: parameter 10 in pattern 0, track 4, row 0",  // "back to" would cut the row
       "Redo: cell cleared in pattern 0, track 4, row 0"},
      {"several cells", [] {
         // Several cells changed in one action are summed up by their number, without naming a
         // track or row.
         for (int row = 0; row < 8; ++row) PatternAt(2)->cells[row][0].sample = 1;
       }, "Undo: 8 cells back in pattern 2", "Redo: 8 cells in pattern 2"},
      {"sample name", [] { g_song.samples[1].name = "Lead"; },
       "Undo: sample 1 name back to Bass", "Redo: sample 1 name Lead"},
      {"volume", [] { g_song.samples[1].volume = 12; },
       "Undo: sample 1 volume back to 40", "Redo: sample 1 volume 12"},
      {"loop", [] { g_song.samples[1].loop_end = 500; },
       "Undo: sample 1 loop back to 0 to 0", "Redo: sample 1 loop 0 to 500"},
      {"picture", [] { g_song.samples[1].picture = 2; },
       "Undo: sample 1 picture back to none", "Redo: sample 1 picture 2"},
      {"fine-tune", [] { g_song.samples[1].finetune = -3; },
       "Undo: sample 1 fine-tune back to 0", "Redo: sample 1 fine-tune -3"},
      {"slot count", [] { g_song.sample_count = 31; },
       "Undo: sample slots back to 15", "Redo: sample slots 31"},
      {"slots moved", [] { std::swap(g_song.samples[1], g_song.samples[4]); },
       "Undo: sample 1 back: Bass", "Redo: sample 1 wiped"},
      {"sequence entry", [] { g_song.order.entries[0] = 2; },
       "Undo: sequence 0 back to pattern 0", "Redo: sequence 0 pattern 2"},
      {"song length", [] { g_song.order.length = 9; },
       "Undo: song length back to 2", "Redo: song length 9"},
      {"song name", [] { g_song.name = "Other"; },
       "Undo: song name back to Tune", "Redo: song name Other"},
      {"pattern name", [] { PatternAt(2)->name = "Verse"; },
       "Undo: pattern 2 name back to ", "Redo: pattern 2 name Verse"},
      {"pattern inserted", [] {
         // Pattern 0 is selected and the new one goes in behind it, so the line speaks of pattern
         // 1.
         SelectPattern(0);
         AddEmptyPattern();
       }, "Undo: pattern 1 taken out again", "Redo: pattern 1 inserted"},
      {"last pattern inserted", [] {
         SelectPattern(2);
         AddEmptyPattern();
       }, "Undo: pattern 3 taken out again", "Redo: pattern 3 inserted"},
      {"pattern deleted", [] { RemovePattern(1); },
       "Undo: pattern 1 back", "Redo: pattern 1 deleted"},
      {"first pattern deleted", [] { RemovePattern(0); },
       "Undo: pattern 0 back", "Redo: pattern 0 deleted"},
      {"deleted and a cell", [] {
         // After the removal, index 1 is the former pattern 2. Undo has to put both changes right,
         // though the line names only the deleted pattern.
         RemovePattern(0);
         PatternAt(1)->cells[3][1].effect = 4;
       }, "Undo: pattern 0 back", "Redo: pattern 0 deleted"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a rebuilt song and an empty history, so the step count of 1 and the
    // quoted old values do not depend on the cases before it.
    MakeSong();
    ClearHistory();
    Act([] {});
    const SongState before = Now();
    Act(c.edit);
    const SongState after = Now();
    // Guards the table itself: an edit that changed nothing would make the comparisons after undo
    // and redo pass without proving anything.
    ASSERT_NE(before, after);
    EXPECT_EQ(UndoableSteps(), 1);
    Act([] { EXPECT_TRUE(Undo()); });
    EXPECT_EQ(HistoryLine(), c.undo_line);
    // The whole song is compared, not just the edited field, so damage done elsewhere by the undo
    // shows up as well.
    EXPECT_TRUE(Now() == before);
    Act([] { EXPECT_TRUE(Redo()); });
    EXPECT_TRUE(Now() == after);
    EXPECT_EQ(HistoryLine(), c.redo_line);
  }
}

// Deleted patterns are kept packed: every way the song names its notes comes back exactly.
TEST_F(History, DeletedPatternsComeBackCellForCell) {
  const std::vector<std::function<void(NoteCell&, int)>> fills = {  // the first two: 1 KB
      [](NoteCell& cell, int k) {  // named from the period, as the editor names them
        cell.period = static_cast<uint16_t>(113 + k * 3);
        char code = '?';
        // The function writes the name through its arguments. It needs a char where the cell
        // stores an unsigned byte, hence the detour through code.
        NoteOfPeriod(cell.period, code, cell.octave);
        cell.note = static_cast<uint8_t>(code);
      },
      [](NoteCell& cell, int k) {  // loaded without names, some samples above 31
        // The remainders keep the fields within what the packed form has to hold: k % 16 fits four
        // bits and the period stays below 4096, which is twelve bits.
        cell = NoteCell{'?', 0, static_cast<uint8_t>(k % 16), static_cast<uint8_t>(k),
                        static_cast<uint8_t>(k % 200), static_cast<uint16_t>(k * 15 % 4096)};
      },
      [](NoteCell& cell, int k) {  // names that no period gives
        // The period is left as it was, so these letters and octaves cannot be worked out from it
        // again and must be stored themselves.
        cell.note = static_cast<uint8_t>("CDEFGAB?"[k % 8]);
        cell.octave = static_cast<uint8_t>(k % 10);
      },
  };
  for (size_t f = 0; f < fills.size(); ++f) {
    SCOPED_TRACE(f);
    MakeSong();
    // One counter walks the pattern row by row: with four tracks, k = 6 is row 1, track index 2.
    for (int k = 0; k < kRows * kTracks; ++k) fills[f](PatternAt(1)->cells[k / kTracks][k % kTracks], k);
    PatternAt(1)->name = "A pattern name of 22 c";
    ClearHistory();
    Act([] {});
    const SongState before = Now();
    Act([] { RemovePattern(1); });
    // Only the first two fills have a size limit. The third has names that do not follow from the
    // periods and so may take more room.
    if (f < 2) {
      EXPECT_LT(HistoryBytes(), 1300u);  // its kilobyte, not the 2 KB of the song's record
    }
    Act([] { Undo(); });
    EXPECT_TRUE(Now() == before);
  }
}

TEST_F(History, StepsAreUndoneInOrderAndRedoneInOrder) {
  // states[i] is the song after i steps, with the starting song at 0, so the loops below can check
  // each stop on the way back and forth.
  std::vector<SongState> states = {Now()};
  Act([] { PatternAt(0)->cells[1][0].effect = 3; });
  states.push_back(Now());
  Act([] { RemovePattern(0); });
  states.push_back(Now());
  Act([] { PatternAt(0)->cells[1][0].effect = 7; });  // the former pattern 1
  states.push_back(Now());
  Act([] { g_song.order.length = 5; });
  states.push_back(Now());
  for (int i = 3; i >= 0; --i) {
    Act([] { Undo(); });
    EXPECT_TRUE(Now() == states[i]) << "after undoing to " << i;
  }
  // All four steps are undone by now. A fifth undo must return false, say so in the line and leave
  // the song alone.
  Act([] { EXPECT_FALSE(Undo()); });
  EXPECT_EQ(HistoryLine(), "Nothing to undo");
  EXPECT_TRUE(Now() == states[0]);
  for (int i = 1; i <= 4; ++i) {
    Act([] { Redo(); });
    EXPECT_TRUE(Now() == states[i]) << "after redoing to " << i;
  }
  Act([] { EXPECT_FALSE(Redo()); });
  EXPECT_EQ(HistoryLine(), "Nothing to redo");
  // The song began with three patterns, and the redone steps include one removal.
  EXPECT_EQ(g_song.pattern_count(), 2);
}

TEST_F(History, TheLastUndoOrRedoSaysWhereItChangedTheSong) {
  Act([] { PatternAt(1)->cells[12][2].effect = 3; });
  Act([] { RemovePattern(2); });
  Act([] { g_song.order.entries[7] = 1; });
  Act([] { g_song.name = "Other"; });
  const auto place = [] {
    // A field that does not apply to the change is -1. Pattern, row and position count from 0 but
    // the track from 1, so cell index 2 comes out as track 3.
    const HistoryPlace p = LastHistoryPlace();
    return std::vector<int>{p.pattern, p.row, p.track, p.position};
  };
  Act([] { Undo(); });
  // The steps come back in reverse order, starting with the song name, which has no place in a
  // pattern or in the sequence.
  EXPECT_EQ(place(), (std::vector<int>{-1, -1, -1, -1}));
  Act([] { Undo(); });
  EXPECT_EQ(place(), (std::vector<int>{-1, -1, -1, 7}));
  Act([] { Undo(); });
  EXPECT_EQ(place(), (std::vector<int>{2, -1, -1, -1}));
  Act([] { Undo(); });
  EXPECT_EQ(place(), (std::vector<int>{1, 12, 3, -1}));
  // An undo that finds nothing must also clear the place, or the one from the undo before would
  // still be reported.
  Act([] { Undo(); });  // nothing left
  EXPECT_EQ(place(), (std::vector<int>{-1, -1, -1, -1}));
}

TEST_F(History, AHeldPressIsOneStepAndTheNextPressAnother) {
  const SongState start = Now();
  Act([] { g_song.samples[1].volume = 41; });
  // Forty more actions alternate between a sample and a cell. They all join the first step, which
  // shows that joining depends on the held press and not on what is changed.
  for (int i = 0; i < 20; ++i) {
    Act([] { ++g_song.samples[1].volume; }, true);
    Act([] { ++PatternAt(0)->cells[4][1].octave; }, true);  // a drag over two gauges
  }
  EXPECT_EQ(UndoableSteps(), 1);
  const SongState held = Now();
  // This action does not continue the press, so it opens a second step, and the held change after
  // it joins that one.
  Act([] { g_song.order.entries[0] = 1; });
  Act([] { g_song.order.entries[0] = 2; }, true);
  EXPECT_EQ(UndoableSteps(), 2);
  Act([] { Undo(); });
  Act([] { Undo(); });
  EXPECT_TRUE(Now() == start);
  Act([] { Redo(); });
  // Redo goes straight to the end of the hold, with volume 61 and octave 20, not to any value in
  // between.
  EXPECT_TRUE(Now() == held);
}

TEST_F(History, AHeldButtonThatChangedNothingAtFirstJoinsNoEarlierStep) {
  Act([] { g_song.name = "First"; });
  Act([] {});                                         // the press: nothing yet
  Act([] { g_song.samples[1].volume = 1; }, true);  // then the hold changes something
  // Had the hold joined the name change, there would be one step here, and the undo below would
  // take back the name too.
  EXPECT_EQ(UndoableSteps(), 2);
  Act([] { Undo(); });
  EXPECT_EQ(g_song.name, "First");
}

TEST_F(History, ANewEditDropsWhatRedoWouldHaveDone) {
  Act([] { g_song.name = "One"; });
  Act([] { g_song.name = "Two"; });
  Act([] { Undo(); });
  // Undo went back to "One", so this edit takes the place of "Two", which redo can then no longer
  // reach.
  Act([] { g_song.samples[1].volume = 3; });
  EXPECT_EQ(RedoableSteps(), 0);
  Act([] { EXPECT_FALSE(Redo()); });
  EXPECT_EQ(g_song.name, "One");
  Act([] { Undo(); });
  EXPECT_EQ(HistoryLine(), "Undo: sample 1 volume back to 40");
}

TEST_F(History, TheSavedFlagFollowsTheStepReached) {
  Act([] { g_song.name = "One"; });
  // Recording a save marks the step reached as the saved one but adds no step, as the count below
  // shows.
  Act([] { NoteSave(true); });
  EXPECT_EQ(UndoableSteps(), 1);
  Act([] { g_song.name = "Two"; });
  // Cleared by hand, so that the true expected next can only come from the undo.
  g_song.saved = false;
  Act([] { Undo(); });
  EXPECT_TRUE(g_song.saved);
  Act([] { Undo(); });
  EXPECT_FALSE(g_song.saved);
  Act([] { Redo(); });
  EXPECT_TRUE(g_song.saved);
  Act([] { Redo(); });
  EXPECT_FALSE(g_song.saved);
  // Undo past the saved state, then edit: that state cannot come back by undo or redo.
  Act([] { Undo(); });
  Act([] { Undo(); });
  // Both steps are undone here, so this edit drops "One", the state that was saved. The undo after
  // it reaches "Tune", which was marked saved at the start but stopped being so when "One" was
  // saved.
  Act([] { g_song.name = "Three"; });
  Act([] { Undo(); });
  EXPECT_FALSE(g_song.saved);
}

TEST_F(History, ALoadStartsAfreshAndCountsAsSaved) {
  Act([] { g_song.name = "One"; });
  // The action is opened by hand because the history is cleared in the middle of it. Ending it
  // must take the new song as the starting point and not record the load as a step.
  BeginAction(false);
  MakeSong();  // what a load does to the song
  ClearHistory();
  EndAction();
  EXPECT_EQ(UndoableSteps(), 0);
  Act([] { g_song.name = "Two"; });
  g_song.saved = false;
  Act([] { Undo(); });
  EXPECT_TRUE(g_song.saved);
  EXPECT_EQ(g_song.name, "Tune");
}

TEST_F(History, ChangesBetweenActionsAreNoSteps) {
  PatternAt(0)->cells[2][0].note = 'C';  // the editor names a note as it draws it
  // Only the effect belongs to this step. The note was written before the action began, so undo
  // must leave it in place.
  Act([] { PatternAt(0)->cells[2][0].effect = 1; });
  EXPECT_EQ(UndoableSteps(), 1);
  Act([] { Undo(); });
  EXPECT_EQ(PatternAt(0)->cells[2][0].note, 'C');
  EXPECT_EQ(PatternAt(0)->cells[2][0].effect, 0);
}

TEST_F(History, UndoingAnInsertGivesBackThePatternsMemory) {
  // Patterns live in the machine's limited memory. An undone insert has to give back exactly what
  // it took, and the redo has to take it again.
  const int32_t free_before = machine::MemoryFree();
  Act([] {
    SelectPattern(2);
    AddEmptyPattern();
  });
  EXPECT_LT(machine::MemoryFree(), free_before);
  Act([] { Undo(); });
  EXPECT_EQ(machine::MemoryFree(), free_before);
  Act([] { Redo(); });
  EXPECT_LT(machine::MemoryFree(), free_before);
}

TEST_F(History, TheKeysAreCtrlZAndCtrlYOrCtrlShiftZAndTheLineIsDrawn) {
  HotZoneList zones;
  AddHistoryZones(zones);
  Act([] { g_song.name = "One"; });
  EventInfo key;
  EXPECT_FALSE(HandleHistoryKey('Z', key));
  key.extended = true;
  EXPECT_FALSE(HandleHistoryKey(kUndoKey, key));  // Alt+P shares the code
  // With the flag set, the same code means another key, so it has to be cleared before the undo
  // key is accepted.
  key.extended = false;
  Act([&] { EXPECT_TRUE(HandleHistoryKey(kUndoKey, key)); });
  EXPECT_EQ(g_song.name, "Tune");
  EXPECT_TRUE(testing_screen::TextShown(10, kFootOfScreen, "Undo: song name back to Tune",
                                       gfx::kLightCyan));
  Act([&] { EXPECT_TRUE(HandleHistoryKey(kRedoKey, key)); });
  EXPECT_EQ(g_song.name, "One");
  // Undone once more so that the second redo key has a step to bring back. That key arrives as an
  // extended one, unlike the other two.
  Act([&] { HandleHistoryKey(kUndoKey, key); });
  key.extended = true;
  Act([&] { EXPECT_TRUE(HandleHistoryKey(keys::kCtrlShiftZ, key)); });
  EXPECT_EQ(g_song.name, "One");
  FreeHotZones(zones);
}

}  // namespace

namespace {

// The history written for a restart reads back as it was, every kind of change included, and
// bytes cut short or changed are refused rather than half read.
TEST_F(History, ItsBytesReadBackWholeAndRefuseDamage) {
  Act([] { PatternAt(1)->cells[12][2].effect = 3; });
  Act([] { RemovePattern(2); });
  Act([] { SelectPattern(0); AddEmptyPattern(); });
  Act([] { g_song.order.entries[7] = 1; });
  Act([] { g_song.name = "Other"; });
  Act([] { g_song.sample_count = 31; });
  // Two slots change in one action, so this still counts as a single step.
  Act([] { g_song.samples[1].volume = 3; g_song.samples[2] = g_song.samples[1]; });
  Act([] { PatternAt(0)->name = "Verse"; });
  Act([] {
    NameAction("named");
    g_song.order.length = 5;
  });
  // One of the nine steps is undone before writing, so the bytes must also carry the redoable
  // part: 8 done out of 9.
  Act([] { Undo(); });
  const std::string bytes = history_internal::HistoryToBytes(history_internal::g_history);
  history_internal::History back;
  ASSERT_TRUE(history_internal::HistoryFromBytes(bytes, back));
  EXPECT_EQ(back.done, 8u);
  EXPECT_EQ(back.steps.size(), 9u);
  // Writing the restored history again and comparing the bytes covers everything the format holds,
  // without a comparison field by field.
  EXPECT_EQ(history_internal::HistoryToBytes(back), bytes);
  for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t{3}}) {
    history_internal::History damaged;
    EXPECT_FALSE(history_internal::HistoryFromBytes(bytes.substr(0, cut), damaged)) << cut;
  }
  history_internal::History longer;
  // One byte too many is refused as well: the reader has to end exactly where the data does.
  EXPECT_FALSE(history_internal::HistoryFromBytes(bytes + "x", longer));
}

}  // namespace
