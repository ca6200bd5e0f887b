// Module byte layout: big-endian words, NUL-padded names, the packed 4-byte cell.
#include "song/mod_format.h"

#include <algorithm>

// Converts between the bytes of a module file and the editor's headers, cells and patterns, and
// decides from a file's first bytes how many samples its layout has. ProbeSampleCount makes that
// decision: it tries the signature, then a plausibility check of the header, and looks for another
// tracker's format only to word the refusal. The size sums build on HeaderBytes and on the highest
// order entry, because the pattern count is not stored in the file. Nothing here keeps state;
// g_signatures is only read. The encoders and decoders take bare pointers, so the caller must
// provide room for the whole field.
int HeaderBytes(int sample_count) {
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

// The name keeps its padding and the finetune its full byte, so that NameBytes and the
// two-argument FinetuneByte can later write unedited values back as they were.
SampleHeader DecodeSampleHeader(const uint8_t* bytes) {
  SampleHeader header;
  header.name.assign(reinterpret_cast<const char*>(bytes), kSampleNameBytes);
  header.length_words = ReadBigEndian16(bytes + 22);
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

// The sample number is split: its high nibble sits above the period in byte 0, its low nibble
// above the effect in byte 2. Bytes 11 AC 2C 40 (hex) give sample 0x12 = 18, period 256 + 172 =
// 428, effect 0x0C and parameter 0x40.
void DecodeCell(const uint8_t* bytes, NoteCell& cell) {
  cell.sample = static_cast<uint8_t>((bytes[0] & 0xF0) | (bytes[2] >> 4));
  cell.period = static_cast<uint16_t>((bytes[0] & 0x0F) * 256 + bytes[1]);
  cell.effect = bytes[2] & 0x0F;
  cell.parameter = bytes[3];
}

void EncodeCell(const NoteCell& cell, uint8_t* bytes) {
  // The period has 12 bits here; the mask drops anything above 4095 before it could reach the
  // sample's nibble.
  bytes[0] = static_cast<uint8_t>((cell.sample & 0xF0) + ((cell.period >> 8) & 0x0F));
  bytes[1] = static_cast<uint8_t>(cell.period & 0xFF);
  // The effect is 0..15 by definition; masking keeps a stray value out of the sample bits.
  bytes[2] = static_cast<uint8_t>((cell.sample & 0x0F) * 16 + (cell.effect & 0x0F));
  bytes[3] = cell.parameter;
}

void EncodePattern(const Pattern& pattern, uint8_t* bytes) {
  for (int row = 0; row < kRows; ++row) {
    for (int track = 0; track < kTracks; ++track) {
      // Cells run across the tracks before going down a row: with four tracks of 4 bytes, row 2,
      // track 1 starts at (2 * 4 + 1) * 4 = 36.
      EncodeCell(pattern.cells[row][track], bytes + (row * kTracks + track) * kCellBytes);
    }
  }
}

namespace {

// The cast matters where char is signed: byte 255 would compare as -1 and not match.
bool IsNamePadding(char c) { return c == '\0' || c == ' ' || static_cast<uint8_t>(c) == 255; }

}  // namespace

// Padding inside the name stays; a name of padding alone gives "".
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

// An unedited name goes back with its original padding: if "kick" was stored padded with blanks,
// those blanks are returned, not NULs. Once the trimmed text differs, the shown name is cut or
// NUL-padded to the width.
std::string NameBytes(const std::string& shown, const std::string& stored, int width) {
  if (stored.size() == static_cast<std::size_t>(width) && TrimName(stored) == TrimName(shown)) {
    return stored;
  }
  return PadName(shown, width);
}

// The low nibble is a signed 4-bit number: 7 stays 7, 8 becomes -8 and 15 becomes -1.
int8_t FinetuneOfByte(uint8_t byte) {
  const int nibble = byte & 0x0F;
  return static_cast<int8_t>(nibble < 8 ? nibble : nibble - 16);
}

uint8_t FinetuneByte(int8_t finetune) { return static_cast<uint8_t>(finetune & 0x0F); }

// Keeps the unused high nibble while the value is unchanged: stored 0xF3 with finetune 3 stays
// 0xF3, but with finetune 4 becomes 0x04.
uint8_t FinetuneByte(int8_t finetune, uint8_t stored) {
  return FinetuneOfByte(stored) == finetune ? stored : FinetuneByte(finetune);
}

int SampleCountForSignature(const uint8_t* bytes) {
  const std::string found(reinterpret_cast<const char*>(bytes), kSignatureBytes);
  for (int i = 1; i <= kSignatureEntries; ++i) {
    if (!g_signatures[i].empty() && g_signatures[i] == found) return 31;
  }
  // Also the answer for a signature that is not in the table, so 15 alone does not prove a
  // 15-sample file.
  return 15;
}

// "6CHN" gives 6 and "16CH" gives 16. 0 means the signature tells no channel count, which includes
// "M.K.": the table handles that one.
int ChannelsOfSignature(const std::string& signature) {
  if (signature.size() != 4) return 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const std::string tail = signature.substr(1);
  if (digit(signature[0]) && tail == "CHN") return signature[0] - '0';
  if (digit(signature[0]) && digit(signature[1]) && signature.substr(2) == "CH")
    return (signature[0] - '0') * 10 + (signature[1] - '0');
  if (signature == "FLT8" || signature == "CD81" || signature == "OKTA" || signature == "OCTA")
    return 8;
  if (signature.substr(0, 3) == "TDZ" && digit(signature[3])) return signature[3] - '0';
  return 0;
}

bool IsPrintableSignature(const std::string& signature) {
  return signature.size() == 4 && std::all_of(signature.begin(), signature.end(), [](char c) {
           return c >= 0x20 && c < 0x7F;
         });
}

int MaxPatternsOfSignature(const std::string& signature) {
  return signature == "M!K!" ? 100 : kMaxPatterns;
}

// Reads the full header, so the caller must hold at least HeaderBytes(sample_count) bytes.
int64_t ModuleBytesOfHeader(const uint8_t* header, int sample_count, int tracks) {
  int64_t sample_bytes = 0;
  for (int r = 0; r < sample_count; ++r) {
    // Sample lengths are stored in words, hence the doubling.
    sample_bytes += 2 * ReadBigEndian16(header + kSongNameBytes + r * kSampleHeaderBytes + 22);
  }
  std::array<uint8_t, kOrderPositions> order{};
  const uint8_t* entries = header + kSongNameBytes + sample_count * kSampleHeaderBytes + 2;
  std::copy(entries, entries + kOrderPositions, order.begin());
  const int64_t pattern_bytes = static_cast<int64_t>(kRows) * tracks * kCellBytes;
  return HeaderBytes(sample_count) + PatternCountOfOrder(order) * pattern_bytes + sample_bytes;
}

std::string OtherFormatOf(const uint8_t* bytes, std::size_t count) {
  const std::string start(reinterpret_cast<const char*>(bytes), std::min<std::size_t>(count, 48));
  auto starts = [&](const char* magic) { return start.rfind(magic, 0) == 0; };
  if (starts("MTM")) return "MultiTracker";
  if (starts("if") || starts("JN")) return "Composer 669";
  if (starts("MMD0") || starts("MMD1") || starts("MMD2") || starts("MMD3")) return "OctaMED";
  if (starts("Extended Module: ")) return "FastTracker 2";
  if (starts("IMPM")) return "Impulse Tracker";
  if (starts("OKTASONG")) return "Oktalyzer";
  // The size test must come first: compare throws when its start position lies beyond the end of
  // the string.
  if (start.size() >= 48 && start.compare(44, 4, "SCRM") == 0) return "Scream Tracker 3";
  return "";
}

namespace {

// A 15-sample file may hold this much after its last sample (what rippers and old tools left).
constexpr int64_t kSurplusBytes = 1024;

// A header that reads as a module of four tracks: its song length and order list are
// possible and the file holds every pattern it names (it may end inside the sample data, as
// many modules in the wild do). Without a signature the file must not hold more than a few
// bytes beyond its samples either.
bool PlausibleHeader(const uint8_t* head, std::size_t head_bytes, int sample_count,
                     int64_t size) {
  // Must precede the reads below, which rely on the whole header being present.
  if (head_bytes < static_cast<std::size_t>(HeaderBytes(sample_count))) return false;
  const uint8_t* order = head + kSongNameBytes + sample_count * kSampleHeaderBytes;
  if (order[0] > kOrderPositions) return false;
  // Skips the song length and the byte after it, then scans the full list, including entries
  // beyond the song's end.
  const uint8_t highest = *std::max_element(order + 2, order + 2 + kOrderPositions);
  if (highest >= (sample_count == 31 ? 100 : kMaxPatterns)) return false;
  const int64_t patterns_end = HeaderBytes(sample_count) + (highest + 1) * int64_t{kPatternBytes};
  if (size < patterns_end) return false;
  return sample_count == 31 ||
         size <= ModuleBytesOfHeader(head, sample_count, kTracks) + kSurplusBytes;
}

}  // namespace

int ProbeSampleCount(const uint8_t* head, std::size_t head_bytes, int64_t file_size,
                     std::string& problem) {
  problem.clear();
  if (head_bytes >= static_cast<std::size_t>(kSignatureOffset + kSignatureBytes)) {
    const uint8_t* bytes = head + kSignatureOffset;
    const std::string signature(reinterpret_cast<const char*>(bytes), kSignatureBytes);
    // Some 8-track modules carry "M.K."; only their size tells them apart.
    const bool eight_tracks = ModuleBytesOfHeader(head, 31, 8) == file_size &&
                              ModuleBytesOfHeader(head, 31, kTracks) != file_size;
    const int channels = SampleCountForSignature(bytes) == 31 ? (eight_tracks ? 8 : kTracks)
                                                               : ChannelsOfSignature(signature);
    if (channels != 0 && channels != kTracks) {
      problem = std::to_string(channels) + "-channel modules are not supported";
      return 0;
    }
    // A four-track signature counts only when the table lists it: an unlisted "4CHN" passes the
    // channel test but goes on to the "Unknown signature" message.
    if (channels == kTracks && SampleCountForSignature(bytes) == 31) return 31;
    // In a 15-sample file these four bytes are pattern data, so readable characters alone prove
    // nothing; the header must also make sense with 31 samples.
    if (IsPrintableSignature(signature) && PlausibleHeader(head, head_bytes, 31, file_size)) {
      problem = "Unknown signature " + signature +
                ": add it under [SIGNATURES] if the module has four tracks";
      return 0;
    }
  }
  if (PlausibleHeader(head, head_bytes, 15, file_size)) return 15;
  const std::string other = OtherFormatOf(head, head_bytes);
  problem = other.empty() ? "Not a MOD module" : "Not a MOD module (" + other + ")";
  return 0;
}

int PatternCountOfOrder(const std::array<uint8_t, kOrderPositions>& entries) {
  return *std::max_element(entries.begin(), entries.end()) + 1;
}

// Readers infer the pattern count from the highest order entry, so patterns above it would be
// lost. One position after the song's end is therefore set to the last pattern: with length 10,
// highest entry 3 and 6 patterns, a free position 127 gets 5, and the count reads as 6.
std::array<uint8_t, kOrderPositions> StoredOrderEntries(const OrderList& order,
                                                        int pattern_count) {
  std::array<uint8_t, kOrderPositions> entries = order.entries;
  if (PatternCountOfOrder(entries) >= pattern_count || order.length >= kOrderPositions) {
    return entries;
  }
  // Searches down from the end for a zero, so that other values kept after the song's end survive,
  // and stops at order.length because earlier positions are played.
  int position = kOrderPositions - 1;
  while (position > order.length && entries[static_cast<std::size_t>(position)] != 0) --position;
  // No zero was found, so the last position is overwritten; it is unplayed, since full-length
  // orders returned above.
  if (entries[static_cast<std::size_t>(position)] != 0) position = kOrderPositions - 1;
  entries[static_cast<std::size_t>(position)] = static_cast<uint8_t>(pattern_count - 1);
  return entries;
}

// Can differ from pattern_count: a full-length order has no room for the extra entry, and a higher
// entry already in the list raises the count.
int StoredPatternCount(const OrderList& order, int pattern_count) {
  return PatternCountOfOrder(StoredOrderEntries(order, pattern_count));
}
