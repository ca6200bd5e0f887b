// The module byte layout: cells, sample headers, header sizes, name trimming, the signature
// rule and the pattern count rule.
#include <gtest/gtest.h>

#include <array>

#include "song/mod_format.h"

namespace {

// Period 428 is 0x1AC, so it straddles two bytes: its top digit 1 joins the sample's high digit 1
// in byte 0 (0x11), and 0xAC fills byte 1. The sample's low digit F sits above effect C in byte 2
// (0xFC).
TEST(Cells, EncodeAndDecodeTheDocumentedExample) {
  NoteCell cell;
  cell.sample = 0x1F;
  cell.period = 428;
  cell.effect = 0xC;
  cell.parameter = 0x40;
  uint8_t bytes[4];
  EncodeCell(cell, bytes);
  EXPECT_EQ(bytes[0], 0x11);
  EXPECT_EQ(bytes[1], 0xAC);
  EXPECT_EQ(bytes[2], 0xFC);
  EXPECT_EQ(bytes[3], 0x40);
  NoteCell back;
  DecodeCell(bytes, back);
  EXPECT_EQ(back.sample, 0x1F);
  EXPECT_EQ(back.period, 428);
  EXPECT_EQ(back.effect, 0xC);
  EXPECT_EQ(back.parameter, 0x40);
}

// The values reach the limits of the fields: 8 bits of sample number, 12 of period, 4 of effect.
// The parameter mixes two of them, cut to a byte: 0x1F ^ 856 is 0x347, stored as 0x47.
TEST(Cells, EveryFieldValueSurvivesARoundTrip) {
  for (int sample : {0, 1, 0x0F, 0x10, 0x1F, 0xFF}) {
    for (int period : {0, 1, 113, 856, 0xFFF}) {
      for (int effect : {0, 7, 15}) {
        NoteCell cell;
        cell.sample = static_cast<uint8_t>(sample);
        cell.period = static_cast<uint16_t>(period);
        cell.effect = static_cast<uint8_t>(effect);
        cell.parameter = static_cast<uint8_t>(sample ^ period);
        uint8_t bytes[4];
        EncodeCell(cell, bytes);
        NoteCell back;
        DecodeCell(bytes, back);
        EXPECT_EQ(back.sample, cell.sample);
        EXPECT_EQ(back.period, cell.period);
        EXPECT_EQ(back.effect, cell.effect);
        EXPECT_EQ(back.parameter, cell.parameter);
      }
    }
  }
}

// 20 name bytes, 15 sample headers of 30, length and restart, and 128 order entries make 600.
// Sixteen more sample headers and the 4-byte signature make 1084. A pattern is 64 rows of 4 cells
// of 4 bytes.
TEST(Header, SizesOfTheTwoLayouts) {
  EXPECT_EQ(HeaderBytes(15), 600);
  EXPECT_EQ(HeaderBytes(31), 1084);
  EXPECT_EQ(kPatternBytes, 1024);
}

TEST(Header, SampleHeaderFieldsAreBigEndianWords) {
  SampleHeader header;
  header.name = "Bass";
  header.length_words = 300;
  header.volume = 64;
  header.loop_start_words = 0x1234;
  // The top bit is set, so a decoder that read the word as signed would not give this value back.
  header.loop_length_words = 0xFEDC;
  uint8_t bytes[kSampleHeaderBytes];
  EncodeSampleHeader(header, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 22), std::string("Bass") + std::string(18, '\0'));
  EXPECT_EQ(bytes[22], 0x01);
  EXPECT_EQ(bytes[23], 0x2C);
  EXPECT_EQ(bytes[24], 0);
  EXPECT_EQ(bytes[26], 0x12);
  EXPECT_EQ(bytes[29], 0xDC);
  const SampleHeader back = DecodeSampleHeader(bytes);
  EXPECT_EQ(back.length_words, 300);
  EXPECT_EQ(back.loop_start_words, 0x1234);
  EXPECT_EQ(back.loop_length_words, 0xFEDC);
}

struct TrimCase {
  std::string stored;
  std::string trimmed;
};

class TrimNames : public testing::TestWithParam<TrimCase> {};

// Trimming stops at the first other character from each end, so a NUL between two letters stays.
TEST_P(TrimNames, DropsNulBlankAnd255AtBothEnds) {
  EXPECT_EQ(TrimName(GetParam().stored), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrimNames,
    testing::Values(TrimCase{std::string("abc") + std::string(17, '\0'), "abc"},
                    TrimCase{"  piano  ", "piano"},
                    TrimCase{"\xFF\xFFname\xFF", "name"},
                    TrimCase{std::string("a\0b", 3), std::string("a\0b", 3)},
                    TrimCase{std::string(22, '\0'), ""},
                    TrimCase{" \0\xFF", ""}));

TEST(Signatures, TableEntriesMatchByteForByte) {
  InitialiseSignatureTable();
  const auto count = [](const char* bytes) {
    return SampleCountForSignature(reinterpret_cast<const uint8_t*>(bytes));
  };
  EXPECT_EQ(count("M.K."), 31);
  EXPECT_EQ(count("m.k."), 15);
  EXPECT_EQ(count("FLT4"), 31);
  EXPECT_EQ(count("BRWK"), 31);
  EXPECT_EQ(count("M!K!"), 31);
  EXPECT_EQ(count("TDZ4"), 15);
  EXPECT_EQ(count(std::string(4, '\0').c_str()), 15);  // empty entries never match
  // The same four bytes counted as 15 samples above, the answer for a signature the table lacks;
  // adding the entry turns it into 31.
  AddSignature("TDZ4");
  EXPECT_EQ(count("TDZ4"), 31);
  // The table is shared by the whole process, so the added entry must go before another test reads
  // it.
  InitialiseSignatureTable();
}

TEST(PatternCount, HighestOfAll128EntriesPlusOne) {
  std::array<uint8_t, kOrderPositions> order{};
  EXPECT_EQ(PatternCountOfOrder(order), 1);
  order[0] = 0;
  order[1] = 5;
  order[2] = 2;
  EXPECT_EQ(PatternCountOfOrder(order), 6);
  order[127] = 63;
  EXPECT_EQ(PatternCountOfOrder(order), 64);
  // The count itself has no limit at 64 patterns; refusing such a module is left to the loader.
  order[50] = 64;
  EXPECT_EQ(PatternCountOfOrder(order), 65);
}

TEST(Names, PadCutsOrFillsWithNul) {
  EXPECT_EQ(PadName("abc", 5), std::string("abc\0\0", 5));
  EXPECT_EQ(PadName("abcdefg", 4), "abcd");
}

}  // namespace
