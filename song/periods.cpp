// The period table and the conversions between a period and a note letter with its octave.
// Octaves 1 to 3 hold the periods every MOD player and tracker expects (fine-tune 0); the
// octaves around them follow the rounded series.
// Naming a period uses windows between the midpoints of neighbouring entries, computed on
// 16-bit values with the remainder dropped, so that equal neighbours behave as the editor
// always has (the first of two equal entries never matches).
#include "song/periods.h"

const char kNoteCodes[12] = {'C', 'H', 'D', 'I', 'E', 'F', 'J', 'G', 'K', 'A', 'L', 'B'};

namespace {

const uint16_t kPeriodTable[kPeriodEntries] = {
    1712, 1616, 1525, 1440, 1359, 1283, 1211, 1143, 1078, 1018, 961, 907,
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,
    107,  101,  95,   90,   85,   80,   76,   71,   67,   64,   60,  57,
    53,   50,   48,   45,   42,   40,   38,   36,   34,   32,   30,  28,
    27,   25,   24,   22,   21,   20,   19,   18,   17,   16,   15,  14,
    13,   13,   12,   11,   11,   10,   9,    9,    8,    8,    7,   7,
    7,    6,    6,    6,    5,    5,    5,    4,    4,    4,    4,   3,
    3,    3,    3,    3,    3,    2,    2,    2,    2,    2,    2,   1,
};

uint16_t Midpoint(int n) {  // between entries n and n + 1
  return static_cast<uint16_t>((PeriodOfEntry(n) + PeriodOfEntry(n + 1)) / 2);
}

int SemitoneOfCode(char code) {
  for (int i = 0; i < 12; ++i) {
    if (kNoteCodes[i] == code) return i + 1;
  }
  return 1;  // "?" (and anything else) counts as C
}

}  // namespace

uint16_t PeriodOfEntry(int n) {
  if (n < 1 || n > kPeriodEntries) return 0;
  return kPeriodTable[n - 1];
}

int OctaveOfEntry(int n) { return (n - 1) / 12; }

char CodeOfEntry(int n) { return kNoteCodes[(n - 1) % 12]; }

int NearestEntry(uint16_t period) {
  if (period == 0) return 0;
  for (int k = 2; k <= kPeriodEntries - 1; ++k) {
    if (Midpoint(k - 1) >= period && Midpoint(k) < period) return k;
  }
  return period > Midpoint(1) ? 1 : kPeriodEntries;
}

// Period 0 reads as the last entry, and periods far below C-0 as no note, as they always have.
void NoteOfPeriod(uint16_t period, char& code, uint8_t& octave) {
  const int entry = period == 0 ? kPeriodEntries : period >= 1744 ? 0 : NearestEntry(period);
  if (entry == 0) {
    code = '?';
    octave = 0;
    return;
  }
  code = CodeOfEntry(entry);
  octave = static_cast<uint8_t>(OctaveOfEntry(entry));
}

uint16_t PeriodOfNote(char code, uint8_t octave) {
  if (octave > 9) return 0;
  return PeriodOfEntry(octave * 12 + SemitoneOfCode(code));
}

namespace {
uint8_t g_typing_octave = 1;
}

uint8_t TypingOctave() { return g_typing_octave; }

void SetTypingOctave(uint8_t octave) { g_typing_octave = octave; }
