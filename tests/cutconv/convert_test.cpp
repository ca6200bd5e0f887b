// Converting CUT pictures to TXP files: the default extensions, the packet rules, the captured
// rectangle, the file errors, and agreement with ImageMagick on real and home-made pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cut_files.h"
#include "cutconv/cutconv.h"
#include "pictures/pictures.h"
#include "tests/support/corpus.h"

namespace fs = std::filesystem;
using cut_test::EncodeCut;
using cut_test::RawCut;

namespace {

// Only the last part of the name counts, after drive and folder: PICS.DIR\PIC still gets .CUT,
// while the bare dot of PIC. already passes for an extension. A name without a file part stays as
// it is, and the extension may come with or without its own dot.
TEST(AddDefaultExtension, AddsOnlyWhereTheFileNameHasNone) {
  struct Case {
    const char* name;
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {"PIC", "CUT", "PIC.CUT"},
      {"PIC.", "CUT", "PIC."},
      {"PICS.DIR\\PIC", "CUT", "PICS.DIR\\PIC.CUT"},
      {"PICS\\PIC.X", "CUT", "PICS\\PIC.X"},
      {"pic", "TXP", "pic.TXP"},  // not upper-cased
      {"OUT", ".TXP", "OUT.TXP"},
      {"C:PIC", "CUT", "C:PIC.CUT"},
      {"", "CUT", ""},
      {"C:", "CUT", "C:"},
      {"C:\\PICS\\", "CUT", "C:\\PICS\\"},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    AddDefaultExtension(name, c.extension);
    EXPECT_EQ(name, c.expected) << "'" << c.name << "' with " << c.extension;
  }
}

// A new fixture is built for each test, with its own drive and an opened screen. A test that
// converts several times in one body shares both between the rounds and has to reset them itself.
class Convert : public cut_test::DriveAndScreen {
 protected:
  // Converts bytes written as T:\IN.CUT into T:\OUT.TXP.
  ConvertResult Run(const std::vector<uint8_t>& cut) {
    cut_test::WriteHostFile(Host("in.cut"), cut);
    return ConvertCutPicture("T:\\IN.CUT", "T:\\OUT.TXP");
  }
  std::vector<uint8_t> Output() { return cut_test::ReadHostFile(Host("out.txp")); }
  // The TXP written must hold the expected colour of every pixel.
  void ExpectPicture(const std::vector<uint8_t>& txp, uint8_t (*colour_at)(int x, int y)) {
    // The size is settled before any byte is indexed, because a file that cannot be opened reads
    // back as an empty vector. A failed ASSERT leaves only this helper, so the calling test still
    // goes on. Bytes 0 and 2 hold the width 36 and the height 24, each less one.
    ASSERT_EQ(txp.size(), 486u);
    EXPECT_EQ(txp[0], 35);
    EXPECT_EQ(txp[2], 23);
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x)
        ASSERT_EQ(PicturePixel(txp, x, y), colour_at(x, y)) << x << "," << y;
  }
};

// Inside the square the colours run from 1 to 15 and never reach 0, so a drawn pixel cannot be
// taken for the black around it. The factor 2 tells rows from columns: (1, 0) gives 2, (0, 1)
// gives 3, and (9, 9) gives 1 + 27 % 15 = 13.
uint8_t TenByTen(int x, int y) { return static_cast<uint8_t>(x < 10 && y < 10 ? 1 + (x + 2 * y) % 15 : 0); }

TEST_F(Convert, ASmallPictureLeavesTheRestOfTheRectangleBlack) {
  std::vector<uint8_t> values;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) values.push_back(TenByTen(x, y));
  ConvertResult result = Run(EncodeCut(10, 10, values));
  EXPECT_EQ(result.exit_code, 0) << result.report;
  ExpectPicture(Output(), TenByTen);
  EXPECT_EQ(Screen(100, 100), TenByTen(0, 0)) << "the picture lands at (100, 100)";
}

TEST_F(Convert, PacketRules) {
  struct Case {
    const char* what;
    std::vector<uint8_t> row;
    std::vector<uint8_t> pixels;  // expected from x = 100 on
  };
  // Bit 7 of the count byte marks a run and the low seven bits are the count, so 0x83 0x05 is
  // three pixels of 5. A count of 0 passes over one pixel; in 0x80 0x09 the value byte is still
  // used up, or 9 would be read as the next count. Colours keep four bits: 17 becomes 1.
  const Case cases[] = {
      {"run", {0x83, 0x05}, {5, 5, 5, 0}},
      {"literal", {0x03, 1, 2, 3}, {1, 2, 3, 0}},
      {"count 0 moves on by one", {0x00, 0x82, 0x06, 0x00, 0x01, 0x07}, {0, 6, 6, 0, 7, 0}},
      {"run and literal of count 0 alike", {0x80, 0x09, 0x81, 0x04}, {0, 4, 0}},
      {"value 17 is blue", {0x81, 17, 0x02, 0x1F, 0x10}, {1, 15, 0, 0}},
      {"long run", {0xFF, 0x0E, 0x81, 0x03}, std::vector<uint8_t>(127, 14)},
  };
  for (const Case& c : cases) {
    // The screen outlives a round of the loop, so it is blacked to keep pixels of the case before
    // from standing in for this one's.
    gfx::ClearScreen();
    ConvertResult result = Run(RawCut(320, {c.row}));
    ASSERT_EQ(result.exit_code, 0) << c.what << ": " << result.report;
    for (size_t i = 0; i < c.pixels.size(); ++i)
      EXPECT_EQ(Screen(100 + static_cast<int>(i), 100), c.pixels[i]) << c.what << ", pixel " << i;
  }
  // This reads what the last case left on the screen, so the long run must stay last in the table:
  // 100 + 127 = 227.
  EXPECT_EQ(Screen(227, 100), 3) << "the long run's next packet starts at x = 227";
}

TEST_F(Convert, NoRowsGivesABlackPictureWhateverTheWidth) {
  // With a height of 0 there is no row for the width to apply to, so even 5000 must not count as
  // an error.
  ConvertResult result = Run(RawCut(5000, {}));
  EXPECT_EQ(result.exit_code, 0) << result.report;
  std::vector<uint8_t> txp = Output();
  ASSERT_EQ(txp.size(), 486u);
  EXPECT_EQ(txp, EncodePicture(std::vector<uint8_t>(kPictureWidth * kPictureHeight, 0)));
}

TEST_F(Convert, PixelsOutsideTheRectangleAreDrawnButNotKept) {
  std::vector<uint8_t> values(60 * 40, 2);
  // Index 30 * 60 + 50 is x = 50, y = 30 of the picture. The kept rectangle ends at (135, 123) on
  // the screen, so this pixel lies outside it both ways.
  values[30 * 60 + 50] = 12;  // at (150, 130) on the screen
  ASSERT_EQ(Run(EncodeCut(60, 40, values)).exit_code, 0);
  EXPECT_EQ(Screen(150, 130), 12);
  // The return type is spelled out because the helper takes a plain function pointer; a lambda
  // returning int would not convert to it.
  ExpectPicture(Output(), [](int, int) -> uint8_t { return 2; });
}

TEST_F(Convert, RowsWiderThanTheScreenAreClipped) {
  std::vector<uint8_t> row;
  for (int i = 0; i < 20; ++i) row.insert(row.end(), {0xFF, 0x0A});  // 2540 pixels
  row.push_back(0);
  ConvertResult result = Run(RawCut(2540, {row, row}));
  EXPECT_EQ(result.exit_code, 0) << result.report;
  EXPECT_EQ(Screen(639, 101), 10);
  EXPECT_EQ(Screen(0, 102), 0) << "nothing wraps round to the next line";
}

TEST_F(Convert, ReadErrorsEndWithoutTouchingTheOutput) {
  const std::vector<uint8_t> old_output(486, 0x5A);
  std::vector<uint8_t> complete = RawCut(4, {{0x84, 0x03, 0x00}});
  std::vector<uint8_t> too_few_rows = complete;
  // Byte 2 is the low byte of the height word, which follows the width.
  too_few_rows[2] = 2;  // the height says two rows
  // The run takes two bytes of a one-byte row: decoding never meets the row's end again and
  // reads on through the next row until the file ends.
  std::vector<uint8_t> overrun = RawCut(4, {{0x81, 0x03}, {0x84, 0x03, 0x00}});
  // Three header words take bytes 0 to 5, so byte 6 is the low byte of the first row's byte count,
  // lowered here from 2 to 1.
  overrun[6] = 1;
  struct Case {
    const char* what;
    std::vector<uint8_t> cut;
  };
  const Case cases[] = {
      {"row overruns its byte count", overrun},
      {"file ends in a row", std::vector<uint8_t>(complete.begin(), complete.end() - 1)},
      {"fewer rows than the height", too_few_rows},
      {"header cut short", {0x24, 0x00, 0x18}},
      {"empty file", {}},
  };
  for (const Case& c : cases) {
    // The old file is put back before each case, so that a case which did overwrite it cannot
    // affect the next one.
    cut_test::WriteHostFile(Host("out.txp"), old_output);
    ConvertResult result = Run(c.cut);
    EXPECT_EQ(result.exit_code, 100) << c.what;
    EXPECT_NE(result.report.find("T:\\IN.CUT"), std::string::npos) << c.what << ": " << result.report;
    EXPECT_EQ(result.report.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(Output(), old_output) << c.what;
  }
}

TEST_F(Convert, FileErrorsGiveTheirOwnExitCodes) {
  std::vector<uint8_t> cut = RawCut(4, {{0x84, 0x03, 0x00}});
  cut_test::WriteHostFile(Host("in.cut"), cut);

  ConvertResult missing = ConvertCutPicture("T:\\NOPE.CUT", "T:\\OUT.TXP");
  // The exit codes are the DOS error numbers: 2 for file not found, 3 for path not found, 5 for
  // access denied.
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.report.find("T:\\NOPE.CUT"), std::string::npos) << missing.report;
  EXPECT_FALSE(fs::exists(Host("out.txp")));

  ConvertResult no_folder = ConvertCutPicture("T:\\IN.CUT", "T:\\NODIR\\OUT.TXP");
  EXPECT_EQ(no_folder.exit_code, 3) << no_folder.report;

  cut_test::WriteHostFile(Host("locked.txp"), std::vector<uint8_t>(10, 1));
  fs::permissions(Host("locked.txp"), fs::perms::owner_read | fs::perms::group_read);
  ConvertResult locked = ConvertCutPicture("T:\\IN.CUT", "T:\\LOCKED.TXP");
  EXPECT_EQ(locked.exit_code, 5) << locked.report;
  // A refused output keeps its 10 bytes: it must not be emptied before the refusal is noticed.
  EXPECT_EQ(cut_test::ReadHostFile(Host("locked.txp")).size(), 10u);
}

TEST_F(Convert, AReadOnlyInputConverts) {
  cut_test::WriteHostFile(Host("in.cut"), RawCut(4, {{0x84, 0x03, 0x00}}));
  // The input has to be opened for reading alone; asking for write access as well would fail on
  // this file.
  fs::permissions(Host("in.cut"), fs::perms::owner_read | fs::perms::group_read);
  ConvertResult result = ConvertCutPicture("T:\\IN.CUT", "T:\\OUT.TXP");
  EXPECT_EQ(result.exit_code, 0) << result.report;
  EXPECT_EQ(PicturePixel(Output(), 3, 0), 3);
}

// The TXP must hold the low four bits of what ImageMagick decodes at the top-left 36 x 24.
void ExpectSameAsImageMagick(const fs::path& cut, const fs::path& scratch,
                             const std::vector<uint8_t>& txp) {
  std::vector<uint8_t> cut_bytes = cut_test::ReadHostFile(cut);
  ASSERT_GE(cut_bytes.size(), 6u);
  int width = cut_bytes[0] | (cut_bytes[1] << 8);
  int height = cut_bytes[2] | (cut_bytes[3] << 8);
  std::vector<uint8_t> reference = cut_test::ImageMagickValues(cut, scratch);
  // The skip marks the running test but returns only from this helper, so a caller that loops goes
  // on to its next picture.
  if (reference.empty()) GTEST_SKIP() << "ImageMagick's convert is not available";
  ASSERT_EQ(reference.size(), static_cast<size_t>(width * height)) << cut;
  ASSERT_EQ(txp.size(), 486u);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      // The reference is indexed by the picture's own width, not by 36. Where the picture is
      // smaller than the rectangle, black is expected; elsewhere a value such as 200 becomes 200 &
      // 15 = 8.
      uint8_t expected = x < width && y < height ? reference[y * width + x] & 15 : 0;
      ASSERT_EQ(PicturePixel(txp, x, y), expected) << cut.filename() << " at " << x << "," << y;
    }
}

// Every real CUT picture of the corpus converts to what ImageMagick decodes.
class CorpusPictures : public Convert, public testing::WithParamInterface<std::string> {};

TEST_P(CorpusPictures, AgreeWithImageMagick) {
  SKIP_WITHOUT_CORPUS();
  const fs::path picture = corpus::Folder() / "cut" / GetParam();
  fs::copy_file(picture, Host("picture.cut"));
  // The copy takes over the permissions of the corpus file, which may be read-only, so the owner's
  // rights are set afresh.
  fs::permissions(Host("picture.cut"), fs::perms::owner_all);
  ConvertResult result = ConvertCutPicture("T:\\PICTURE.CUT", "T:\\PICTURE.TXP");
  ASSERT_EQ(result.exit_code, 0) << result.report;
  ExpectSameAsImageMagick(picture, Scratch(), cut_test::ReadHostFile(Host("picture.txp")));
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPictures, testing::ValuesIn(corpus::Pictures()), corpus::TestName);

TEST_F(Convert, HomeMadePicturesAgreeWithImageMagick) {
  struct Case {
    int width;
    int height;
  };
  // The sizes lie around the 36 x 24 rectangle: smaller both ways, one pixel larger both ways,
  // wide but low, and narrow but tall.
  for (Case c : {Case{10, 10}, Case{37, 25}, Case{300, 3}, Case{1, 30}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    std::vector<uint8_t> values;
    // Stretches of five equal values alternate with changing ones, so the encoder emits both
    // packet kinds: in row 0, x = 0 to 4 hold 200 and x = 5 starts at 155.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        values.push_back(static_cast<uint8_t>((x / 5 + y) % 3 == 0 ? 200 : (x * 31 + y * 17) % 251));
    // Without this, the 300 x 3 picture could find rows 3 to 23 of the rectangle still filled by
    // the 37 x 25 one.
    gfx::ClearScreen();
    ASSERT_EQ(Run(EncodeCut(c.width, c.height, values)).exit_code, 0);
    ExpectSameAsImageMagick(Host("in.cut"), Scratch(), Output());
  }
}

}  // namespace
