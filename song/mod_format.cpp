// Module byte layout: big-endian words, NUL-padded names, the packed 4-byte cell.
#include "song/mod_format.h"

#include <algorithm>

int HeaderBytes(int sample_count) {
  // The 2 counts the song length and restart bytes, which sit between the sample headers and the
  // order entries. For 31 samples 20 + 930 + 2 + 128 gives 1080, which is kSignatureOffset, so the
  // signature directly follows the order list.
  const int bytes = kSongNameBytes + kSampleHeaderBytes * sample_count + 2 + kOrderPositions;
  return sample_count == 31 ? bytes + kSignatureBytes : bytes;
}

uint16_t ReadBigEndian16(const uint8_t* bytes) {
  return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

void WriteBigEndian16(uint16_t value, uint8_t* bytes) {
  bytes[0] = static_cast<uint8_t>(value >> 8);
  bytes[1] = static_cast<uint8_t>(value & 0xFF);
}

SampleHeader DecodeSampleHeader(const uint8_t* bytes) {
  SampleHeader header;
  header.name.assign(reinterpret_cast<const char*>(bytes), kSampleNameBytes);
  header.length_words = ReadBigEndian16(bytes + 22);
  // Fine-tune and volume stay raw here; ReadSampleHeaders turns the nibble into a signed value and
  // limits the volume to 64.
  header.finetune = bytes[24];
  header.volume = bytes[25];
  header.loop_start_words = ReadBigEndian16(bytes + 26);
  header.loop_length_words = ReadBigEndian16(bytes + 28);
  return header;
}

void EncodeSampleHeader(const SampleHeader& header, uint8_t* bytes) {
  const std::string name = PadName(header.name, kSampleNameBytes);
  std::copy(name.begin(), name.end(), bytes);
  WriteBigEndian16(header.length_words, bytes + 22);
  bytes[24] = header.finetune;
  bytes[25] = header.volume;
  WriteBigEndian16(header.loop_start_words, bytes + 26);
  WriteBigEndian16(header.loop_length_words, bytes + 28);
}

void DecodeCell(const uint8_t* bytes, NoteCell& cell) {
  // The sample number is split: its high nibble shares byte 0 with the period, its low nibble
  // shares byte 2 with the effect. Bytes 11 AC 2C 20 (hex) give sample 18, period 428, effect 12
  // and parameter 32.
  cell.sample = static_cast<uint8_t>((bytes[0] & 0xF0) | (bytes[2] >> 4));
  cell.period = static_cast<uint16_t>((bytes[0] & 0x0F) * 256 + bytes[1]);
  cell.effect = bytes[2] & 0x0F;
  cell.parameter = bytes[3];
}

void EncodeCell(const NoteCell& cell, uint8_t* bytes) {
  // A period above 4095 loses its upper bits here rather than changing the sample number.
  bytes[0] = static_cast<uint8_t>((cell.sample & 0xF0) + ((cell.period >> 8) & 0x0F));
  bytes[1] = static_cast<uint8_t>(cell.period & 0xFF);
  // The effect is 0..15 by definition; masking keeps a stray value out of the sample bits.
  bytes[2] = static_cast<uint8_t>((cell.sample & 0x0F) * 16 + (cell.effect & 0x0F));
  bytes[3] = cell.parameter;
}

void EncodePattern(const Pattern& pattern, uint8_t* bytes) {
  for (int row = 0; row < kRows; ++row) {
    for (int track = 0; track < kTracks; ++track) {
      EncodeCell(pattern.cells[row][track], bytes + (row * kTracks + track) * kCellBytes);
    }
  }
}

namespace {

// Where char is signed, byte 255 reads as -1, so the comparison needs the cast.
bool IsNamePadding(char c) { return c == '\0' || c == ' ' || static_cast<uint8_t>(c) == 255; }

}  // namespace

std::string TrimName(const std::string& name) {
  std::size_t first = 0;
  std::size_t last = name.size();
  while (first < last && IsNamePadding(name[first])) ++first;
  while (last > first && IsNamePadding(name[last - 1])) --last;
  return name.substr(first, last - first);
}

std::string PadName(const std::string& name, int width) {
  std::string padded = name.substr(0, static_cast<std::size_t>(width));
  padded.resize(static_cast<std::size_t>(width), '\0');
  return padded;
}

std::string NameBytes(const std::string& shown, const std::string& stored, int width) {
  // Comparing trimmed names lets stored blanks or 255 bytes around an unchanged name survive a
  // save. A cleared stored name fails the size test and falls through to padding.
  if (stored.size() == static_cast<std::size_t>(width) && TrimName(stored) == TrimName(shown)) {
    return stored;
  }
  return PadName(shown, width);
}

int8_t FinetuneOfByte(uint8_t byte) {
  const int nibble = byte & 0x0F;
  // The nibble is a 4-bit two's complement number: 7 stays 7, 8 becomes -8 and 15 becomes -1.
  return static_cast<int8_t>(nibble < 8 ? nibble : nibble - 16);
}

uint8_t FinetuneByte(int8_t finetune) { return static_cast<uint8_t>(finetune & 0x0F); }

int SampleCountForSignature(const uint8_t* bytes) {
  const std::string found(reinterpret_cast<const char*>(bytes), kSignatureBytes);
  for (int i = 1; i <= kSignatureEntries; ++i) {
    if (!g_signatures[i].empty() && g_signatures[i] == found) return 31;
  }
  // In a 15-sample module the tested offset lies inside the first pattern, so the bytes there are
  // note data.
  return 15;
}

int PatternCountOfOrder(const std::array<uint8_t, kOrderPositions>& entries) {
  // The result is at least 1, even for an order list of zeros.
  return *std::max_element(entries.begin(), entries.end()) + 1;
}

std::array<uint8_t, kOrderPositions> StoredOrderEntries(const OrderList& order,
                                                        int pattern_count) {
  std::array<uint8_t, kOrderPositions> entries = order.entries;
  if (PatternCountOfOrder(entries) >= pattern_count || order.length >= kOrderPositions) {
    return entries;
  }
  // The search runs down from the last position to order.length, the first unplayed one. With
  // length 10, 6 patterns, highest entry 3 and a 0 in position 127, that position becomes 5.
  int position = kOrderPositions - 1;
  while (position > order.length && entries[static_cast<std::size_t>(position)] != 0) --position;
  // No unplayed position held 0, so the last one is overwritten.
  if (entries[static_cast<std::size_t>(position)] != 0) position = kOrderPositions - 1;
  entries[static_cast<std::size_t>(position)] = static_cast<uint8_t>(pattern_count - 1);
  return entries;
}

int StoredPatternCount(const OrderList& order, int pattern_count) {
  // With 6 patterns, a highest entry of 9 gives 10; a highest entry of 3 gives 6, or 4 when the
  // song length is 128.
  return PatternCountOfOrder(StoredOrderEntries(order, pattern_count));
}
