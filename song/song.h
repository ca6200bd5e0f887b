// The one song in memory: name, 31 sample slots, the list of patterns, the order list, the
// loaded and saved flags, the extract files and the accepted module signatures. Sample data
// never lives here: each slot names the file on disk that holds it, and the bytes the song
// keeps of it while it is loaded are sample_files.h's.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "ui/text.h"

struct NoteCell {
  uint8_t note = 'A';   // one of the twelve note letters, or '?'
  uint8_t octave = 0;   // 0..9
  uint8_t effect = 0;   // 0..15
  uint8_t parameter = 0;
  uint8_t sample = 0;   // 1..31, 0 for none; larger values from a file are kept
  uint16_t period = 0;  // 12 bits used, 0 for no note
  bool operator==(const NoteCell&) const = default;
};

constexpr int kRows = 64;
constexpr int kTracks = 4;
constexpr int kMaxPatterns = 64;
constexpr int kSlots = 31;
constexpr int kOrderPositions = 128;
constexpr int kSignatureEntries = 100;
// What one pattern record is reckoned to take of the free memory.
constexpr int32_t kPatternMemoryBytes = 1821;

struct Pattern {
  NoteCell cells[kRows][kTracks];
  int16_t picture = -1;
  Text<22> name;
  bool operator==(const Pattern&) const = default;
};

struct SampleSlot {
  int32_t length = 0;      // bytes
  uint8_t volume = 0;      // 0..64
  int32_t loop_start = 0;  // words
  int32_t loop_end = 0;    // words: loop start + loop length
  Text<79> file_name;      // a user-owned sample file; empty when the data is in the extract file
  int16_t picture = -1;
  Text<22> name;
  bool allocated = false;
  std::vector<uint8_t>* data = nullptr;  // set only while loading copies the sample
  int8_t finetune = 0;  // -8..+7 eighths of a semitone, as the module stores it
  // The fine-tune byte as loaded: players ignore its upper bits (0xFF plays as 0), so it is
  // written back whole while the fine-tune reads the same.
  uint8_t finetune_byte = 0;
  // The 22 name bytes as loaded (padding and bytes after the name's end included); saving
  // writes them back while the name shown is unchanged. Empty for a name of the editor's own.
  std::string stored_name;
  bool operator==(const SampleSlot&) const = default;
};

struct OrderList {
  std::array<uint8_t, kOrderPositions> entries{};
  uint8_t length = 0;
  uint8_t restart = 0;
  bool operator==(const OrderList&) const = default;
};

struct Song {
  Text<20> name;
  uint8_t sample_count = 31;
  SampleSlot samples[kSlots + 1];  // numbered 1..31; index 0 unused
  // Patterns in pattern-number order; std::list keeps each record separately allocated.
  std::list<Pattern> patterns;
  int current_pattern = -1;  // number of the current pattern, -1 when the list is empty
  OrderList order;
  bool loaded = false;
  bool saved = false;
  Text<79> extract_files[kSlots + 1];  // per slot; "*" when the data lies in the slot's file
  // The 20 title bytes as loaded, written back while the title shown is unchanged.
  std::string stored_name;
  // The signature a 31-sample module was loaded with; empty: saving writes signature entry 1.
  Text<4> signature;
  // The song's own file: the module file on disk it was loaded from or last saved as (its
  // host path, device, inode, size and time). The main screen opens on it and Save writes
  // it back; Alt+W names the WAV after it ("My Song.mod" -> "My Song.wav"). Empty for a new
  // song and after a failed load.
  dos::FileIdentity file;
  int pattern_count() const { return static_cast<int>(patterns.size()); }
};

extern Song g_song;

// Signatures 1..100 accepted for 31-sample modules; 1..6 are "M.K.", "FLT4", "BRWK", "M!K!",
// "M&K!" and "4CHN", the four-track signatures of the modules in the wild.
extern Text<4> g_signatures[101];

void InitialiseSongState();
// Everything of the song as at start-up: extract files, signatures, state, order, samples.
void InitialiseSong();
void ClearOrderList();
// A new song position at `position` (at most one past the song's end) holding the same pattern
// number as the entry there; the entries after it, those past the song length too, move one
// on and the last one is lost. False when the song has 128 positions.
bool InsertPosition(int position);
// Takes the position out; the entries after it move one back and the last becomes 0. False
// when the song has one position, or `position` is past its end.
bool DeletePosition(int position);
void ResetSampleTable();
void ClearExtractFileTable();
void InitialiseSignatureTable();
// Appends a signature into the first empty entry; false when the table is full.
bool AddSignature(const std::string& signature);
void SelectPattern(int n);
void AddEmptyPattern();
void FreeAllPatterns();
// Takes pattern n out of the list (later patterns move down one number); the current pattern
// stays on the same number, or the last pattern when that number is gone.
void RemovePattern(int n);
// Puts a pattern back as number n (later patterns move up one number); the current pattern
// stays on the same number.
void InsertPatternAt(int n, const Pattern& pattern);
Pattern* CurrentPattern();
Pattern* PatternAt(int n);  // nullptr past the end
void NewSong();
void RenameSong();
