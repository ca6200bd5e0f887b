// Naming periods as notes (the window rule) and the period of a note.
#include <gtest/gtest.h>

#include "song/periods.h"

namespace {

struct NoteCase {
  uint16_t period;
  char code;
  int octave;
};

class NotesOfPeriods : public testing::TestWithParam<NoteCase> {};

TEST_P(NotesOfPeriods, NearestEntryHalfWayToTheHigherPitch) {
  char code = 0;
  uint8_t octave = 99;
  NoteOfPeriod(GetParam().period, code, octave);
  EXPECT_EQ(code, GetParam().code) << GetParam().period;
  EXPECT_EQ(octave, GetParam().octave) << GetParam().period;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotesOfPeriods,
    testing::Values(NoteCase{856, 'C', 1}, NoteCase{428, 'C', 2}, NoteCase{113, 'B', 3},
                    NoteCase{700, 'I', 1}, NoteCase{741, 'I', 1}, NoteCase{742, 'D', 1},
                    NoteCase{699, 'E', 1}, NoteCase{1665, 'C', 0}, NoteCase{1743, 'C', 0},
                    NoteCase{1664, 'H', 0}, NoteCase{1744, '?', 0}, NoteCase{0xFFF, '?', 0},
                    NoteCase{0, 'B', 9}, NoteCase{1, 'B', 9}, NoteCase{2, 'L', 9},
                    NoteCase{14, 'B', 6}, NoteCase{13, 'H', 7}));

struct PeriodCase {
  char code;
  uint8_t octave;
  uint16_t period;
};

class PeriodsOfNotes : public testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodsOfNotes, TableEntryOfOctaveAndSemitone) {
  EXPECT_EQ(PeriodOfNote(GetParam().code, GetParam().octave), GetParam().period);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PeriodsOfNotes,
    testing::Values(PeriodCase{'?', 2, 428}, PeriodCase{'C', 2, 428}, PeriodCase{'I', 1, 720},
                    PeriodCase{'C', 0, 1712}, PeriodCase{'B', 9, 1}, PeriodCase{'L', 7, 7},
                    PeriodCase{'K', 3, 135}, PeriodCase{'J', 1, 604}, PeriodCase{'B', 0, 907},
                    PeriodCase{'C', 4, 107}));

// Octaves 1 to 3 give the periods every MOD player expects; the periods the editor entered
// before (one off in 15 places) still name the same notes, so old songs read as they did.
TEST(Periods, UsualOctavesAreTheStandardTable) {
  const uint16_t standard[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  const uint16_t earlier[36] = {856, 808, 763, 720, 679, 641, 605, 571, 539, 509, 480, 453,
                                429, 404, 381, 360, 340, 321, 303, 286, 270, 254, 240, 227,
                                214, 202, 191, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  for (int i = 0; i < 36; ++i) {
    const int n = 13 + i;
    EXPECT_EQ(PeriodOfEntry(n), standard[i]) << n;
    for (uint16_t period : {standard[i], earlier[i]}) {
      char code = 0;
      uint8_t octave = 0;
      NoteOfPeriod(period, code, octave);
      EXPECT_EQ(code, CodeOfEntry(n)) << period;
      EXPECT_EQ(octave, OctaveOfEntry(n)) << period;
    }
  }
}

// Every entry names its own period, except the first of two equal neighbours, whose window
// is empty and whose period goes to the second.
TEST(Periods, EveryTablePeriodNamesItsEntry) {
  for (int n = 1; n <= kPeriodEntries; ++n) {
    int expected = n;
    while (expected < kPeriodEntries && PeriodOfEntry(expected + 1) == PeriodOfEntry(n)) ++expected;
    char code = 0;
    uint8_t octave = 0;
    NoteOfPeriod(PeriodOfEntry(n), code, octave);
    EXPECT_EQ(code, CodeOfEntry(expected)) << n;
    EXPECT_EQ(octave, OctaveOfEntry(expected)) << n;
    EXPECT_EQ(PeriodOfNote(CodeOfEntry(n), static_cast<uint8_t>(OctaveOfEntry(n))),
              PeriodOfEntry(n));
  }
}

}  // namespace
