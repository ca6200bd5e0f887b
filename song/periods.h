// Amiga periods of ten octaves of twelve semitones and the note letters that name them.
#pragma once

#include <cstdint>

constexpr int kPeriodEntries = 120;
// "C", "H", "D", "I", "E", "F", "J", "G", "K", "A", "L", "B": C, C#, D, D#, ... B.
extern const char kNoteCodes[12];

uint16_t PeriodOfEntry(int n);  // n 1..120
int OctaveOfEntry(int n);
char CodeOfEntry(int n);
// The entry nearest to a period (1 for periods below the table's lowest note), 0 for period 0.
int NearestEntry(uint16_t period);
void NoteOfPeriod(uint16_t period, char& code, uint8_t& octave);
uint16_t PeriodOfNote(char code, uint8_t octave);

// The octave a note typed on the keyboard is in, for the run (1 at start): the pattern sheet's
// F2 and F3 change it, and the pattern editor takes it for a note typed into an empty cell.
uint8_t TypingOctave();
void SetTypingOctave(uint8_t octave);
