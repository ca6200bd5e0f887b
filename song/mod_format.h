// The byte layout of a four-track module: the song header with 15 or 31 sample headers, the
// 4-byte cells of a pattern, the signature test and the pattern count rule. Pure functions on
// byte buffers; reading and writing files is left to module_load.cpp and module_save.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "song/song.h"

constexpr int kSongNameBytes = 20;
constexpr int kSampleNameBytes = 22;
constexpr int kSampleHeaderBytes = 30;
constexpr int kSignatureOffset = 1080;
constexpr int kSignatureBytes = 4;
constexpr int kCellBytes = 4;
constexpr int kPatternBytes = kRows * kTracks * kCellBytes;  // 1024

// One sample header as the file stores it; all values in words where the file has words.
struct SampleHeader {
  std::string name;  // the 22 bytes as stored
  uint16_t length_words = 0;
  uint8_t finetune = 0;
  uint8_t volume = 0;
  uint16_t loop_start_words = 0;
  uint16_t loop_length_words = 0;
};

// Bytes before the first pattern: 600 for 15 samples, 1084 for 31 (with the signature).
int HeaderBytes(int sample_count);

uint16_t ReadBigEndian16(const uint8_t* bytes);
void WriteBigEndian16(uint16_t value, uint8_t* bytes);

SampleHeader DecodeSampleHeader(const uint8_t* bytes);
void EncodeSampleHeader(const SampleHeader& header, uint8_t* bytes);

// Sample, period, effect and parameter of one cell; note and octave are left as they are.
void DecodeCell(const uint8_t* bytes, NoteCell& cell);
void EncodeCell(const NoteCell& cell, uint8_t* bytes);
void EncodePattern(const Pattern& pattern, uint8_t* bytes);  // kPatternBytes

// Leading and trailing NUL, blank and byte-255 characters removed, as names are read.
std::string TrimName(const std::string& name);
// The name cut or padded with NUL bytes to exactly width bytes.
std::string PadName(const std::string& name, int width);
// The bytes a name field is written with: the stored bytes it was loaded from while the name
// shown still reads the same, otherwise the shown name padded with NULs.
std::string NameBytes(const std::string& shown, const std::string& stored, int width);

// Fine-tune -8..+7 from the low four bits of the header byte, and back (upper bits 0).
int8_t FinetuneOfByte(uint8_t byte);
uint8_t FinetuneByte(int8_t finetune);
// The byte a fine-tune is written with: the stored byte while it still reads as that fine-tune.
uint8_t FinetuneByte(int8_t finetune, uint8_t stored);

// 31 when the 4 bytes at the signature offset equal a non-empty entry of the signature table
// (case counts), otherwise 15.
int SampleCountForSignature(const uint8_t* bytes);
// The track count the signatures of other trackers name: "6CHN", "10CH", "FLT8", "CD81",
// "OKTA", "TDZ6" and the like; 0 for a signature that names none (such as "M.K.").
int ChannelsOfSignature(const std::string& signature);
// Four characters that could be a signature: printable, as every tracker writes them.
bool IsPrintableSignature(const std::string& signature);
// The most patterns a module of this signature holds: "M!K!" marks one of more than 64.
int MaxPatternsOfSignature(const std::string& signature);
// The size a module of this header would have with patterns of `tracks` tracks: header,
// patterns and every sample's data. header holds at least HeaderBytes(sample_count) bytes.
int64_t ModuleBytesOfHeader(const uint8_t* header, int sample_count, int tracks);
// How many sample headers a module holds, by the first bytes of the file (up to the end of the
// signature) and its size: 31 for a signature of the table, 15 for a file without one whose
// header fits its size; 0 for a module refused, with the reason for the user in problem (more
// than four tracks, a signature the table lacks, no MOD module at all).
int ProbeSampleCount(const uint8_t* head, std::size_t head_bytes, int64_t file_size,
                     std::string& problem);
// The first bytes of a module of another tracker's format (read as 15 samples, its header
// is no MOD header): the format's name, or "" when the bytes name none.
std::string OtherFormatOf(const uint8_t* bytes, std::size_t count);

// One more than the highest of all 128 order entries, whatever the song length; a module
// whose result is above kMaxPatterns cannot be read.
int PatternCountOfOrder(const std::array<uint8_t, kOrderPositions>& entries);

// The order entries as a module stores them. Readers count the patterns from the order list,
// so when patterns after the highest one named would be stored, the last unplayed position
// (past the song length; preferably one holding 0) names the last pattern instead.
std::array<uint8_t, kOrderPositions> StoredOrderEntries(const OrderList& order, int pattern_count);
// How many patterns a module of the song holds: as many as readers count from the stored
// order. Patterns the song lacks are stored empty; unused ones that no position can name
// (a song length of 128) are left out.
int StoredPatternCount(const OrderList& order, int pattern_count);
