// The picture store: loading from the PICTURES directory with its three failure reports,
// sharing by name, the full store, long names, drawing and naming by number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pictures/pictures.h"
#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "tests/support/temp_drive.h"
#include "ui/settings.h"

namespace fs = std::filesystem;

namespace {

// A picture whose every pixel has one colour: easy to tell apart on the screen.
std::vector<uint8_t> Plain(uint8_t colour) {
  return EncodePicture(std::vector<uint8_t>(kPictureWidth * kPictureHeight, colour));
}

// Gives each test an empty store with room for ten pictures and a drive P: of its own. The store,
// the settings and the memory budget are global, so they are set again before each test.
class PictureStore : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drive_.MakeHostDirectory("pics/sub"));
    machine::InitMemory();
    SetDefaultSettings();
    g_settings.paths[kPicturesDir] = "P:\\PICS";
    InitPictureStore();
    PictureCapacity = 10;
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early, so the screen may still be open here. The store is
    // emptied too, as its pictures would outlast the fixture.
    if (gfx::ScreenOpen()) gfx::CloseScreen();
    InitPictureStore();
  }

  void Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::ofstream out(fs::path(drive_.HostPath("pics")) / relative, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void Remove(const std::string& relative) { fs::remove(fs::path(drive_.HostPath("pics")) / relative); }
  // Reads the screen memory directly, row by row, so the graphics screen has to be open.
  uint8_t Screen(int x, int y) { return gfx::Pixels()[y * gfx::kWidth + x]; }

  TempDrive drive_{'P'};
};

TEST_F(PictureStore, LoadsFromThePicturesDirectoryWithTheDefaultExtension) {
  Write("drum.txp", Plain(4));
  // The file has no write bit, so loading must get by with opening it for reading.
  fs::permissions(fs::path(drive_.HostPath("pics")) / "drum.txp", fs::perms::owner_read);
  int32_t free_before = machine::MemoryFree();
  EXPECT_EQ(LoadPicture("drum"), 1);
  EXPECT_EQ(PictureCount, 1);
  EXPECT_EQ(PictureName(1), "DRUM.TXP");
  // A picture of 486 bytes is charged to the memory budget as 512.
  EXPECT_EQ(machine::MemoryFree(), free_before - 512);
}

TEST_F(PictureStore, FileSizeMustBeExactly486Bytes) {
  struct Case {
    size_t size;
    int16_t result;
  };
  for (Case c : {Case{485, -1}, Case{487, -1}, Case{0, -1}, Case{486, 1}}) {
    // Empties the store on each pass, so that the count below speaks for this size alone and the
    // name "odd" is not found as already loaded.
    InitPictureStore();
    std::vector<uint8_t> bytes(c.size, 0xA5);  // any content is accepted at the right size
    Write("odd.txp", bytes);
    EXPECT_EQ(LoadPicture("odd"), c.result) << c.size << " bytes";
    EXPECT_EQ(PictureCount, c.result == 1 ? 1 : 0) << c.size << " bytes";
  }
}

TEST_F(PictureStore, FailuresAreReportedOnRow23BeforeTheGraphicsScreen) {
  Write("short.txp", std::vector<uint8_t>(100, 0));
  int32_t free_before = machine::MemoryFree();

  EXPECT_EQ(LoadPicture("short"), -1);
  std::string line = "  Invalid File Format: P:\\PICS\\SHORT.TXP";
  // The comparison covers all 80 columns: the blanks show that a message also wipes what an
  // earlier one left to its right.
  EXPECT_EQ(textscreen::RowText(23), line + std::string(80 - line.size(), ' '));

  EXPECT_EQ(LoadPicture("missing"), -1);
  line = "  ERROR:  Unable to Find File P:\\PICS\\MISSING.TXP";
  EXPECT_EQ(textscreen::RowText(23), line + std::string(80 - line.size(), ' '));

  // The path shown in the not-found line is cut to 30 characters.
  g_settings.paths[kPicturesDir] = "P:\\PICS\\SUB\\DEEPER\\STILL";
  EXPECT_EQ(LoadPicture("nothere"), -1);
  // "P:\PICS\SUB\DEEPER\STILL\" has 25 characters, so 5 of the file name still fit.
  line = "  ERROR:  Unable to Find File P:\\PICS\\SUB\\DEEPER\\STILL\\NOTHE";
  EXPECT_EQ(textscreen::RowText(23), line + std::string(80 - line.size(), ' '));

  EXPECT_EQ(PictureCount, 0);
  // A load that fails hands back whatever it took from the budget.
  EXPECT_EQ(machine::MemoryFree(), free_before);
}

TEST_F(PictureStore, FailuresOnTheGraphicsScreenWaitForAKeyAndLeaveTheScreen) {
  ASSERT_TRUE(gfx::RegisterDriver());
  ASSERT_TRUE(gfx::OpenScreen());
  // Fills the screen with one colour, so any trace of a message that is not restored stands out in
  // the pixel loop at the end.
  gfx::SetFillColour(2);
  gfx::Bar(0, 0, 639, 479);
  Write("short.txp", std::vector<uint8_t>(485, 0));
  ASSERT_TRUE(input::LoadScriptText("key x\nkey y\n"));
  // With the graphics screen open, failures must not go to the text screen; the dashes on row 23
  // would show it.
  textscreen::GotoXY(1, 23);
  textscreen::Write(std::string(80, '-'));

  EXPECT_EQ(LoadPicture("missing"), -1);
  EXPECT_EQ(LoadPicture("short"), -1);

  EXPECT_EQ(input::RemainingScript(), "") << "each failure should have waited for one key";
  EXPECT_EQ(textscreen::RowText(23), std::string(80, '-'));
  for (int y = 90; y < 130; ++y)
    for (int x = 90; x < 450; ++x) ASSERT_EQ(Screen(x, y), 2) << x << "," << y;
  EXPECT_EQ(PictureCount, 0);
}

TEST_F(PictureStore, ANameLoadedTwiceIsShared) {
  Write("drum.txp", Plain(4));
  ASSERT_EQ(LoadPicture("drum"), 1);
  Remove("drum.txp");  // the second request must not read the file
  // The name is put in upper case and given its extension before the store is searched, so all
  // three spellings lead to the same entry. FindPicture does none of this and takes the text as it
  // stands.
  EXPECT_EQ(LoadPicture("DRUM.TXP"), 1);
  EXPECT_EQ(LoadPicture("Drum"), 1);
  EXPECT_EQ(PictureCount, 1);
  EXPECT_EQ(FindPicture("DRUM.TXP"), 1);
  EXPECT_EQ(FindPicture("drum.txp"), 0) << "find compares the texts exactly";
}

TEST_F(PictureStore, StarGivesNoneEvenWhenFull) {
  Write("star.txp", Plain(1));  // a file of that name must not matter
  EXPECT_EQ(LoadPicture("*"), -1);
  // "*" must give -1 both with room and without, and it prints no message about a missing file.
  PictureCapacity = 0;
  EXPECT_EQ(LoadPicture("*"), -1);
  EXPECT_EQ(PictureCount, 0);
}

TEST_F(PictureStore, LongNamesAreCutAndLoadedAgainEachTime) {
  Write("sub/bass.txp", Plain(3));
  EXPECT_EQ(LoadPicture("P:\\PICS\\SUB\\BASS"), 1);
  // The store keeps 12 characters of a name, here just the directory part. The full name never
  // equals that cut text, so the second request reads the file again and takes a second place.
  EXPECT_EQ(PictureName(1), "P:\\PICS\\SUB\\");
  EXPECT_EQ(LoadPicture("p:\\pics\\sub\\bass.txp"), 2);
  EXPECT_EQ(PictureCount, 2);
}

TEST_F(PictureStore, AFullStoreRefusesSilentlyBeforeLookingByName) {
  Write("a.txp", Plain(1));
  Write("b.txp", Plain(2));
  PictureCapacity = 1;
  textscreen::GotoXY(1, 23);
  textscreen::Write(std::string(80, '-'));
  ASSERT_EQ(LoadPicture("a"), 1);
  // Even a picture already in the store is refused, since the check for room comes before the
  // search by name. No message is shown, which the dashes on row 23 prove.
  EXPECT_EQ(LoadPicture("a"), -1);
  EXPECT_EQ(LoadPicture("b"), -1);
  EXPECT_EQ(PictureCount, 1);
  EXPECT_EQ(textscreen::RowText(23), std::string(80, '-'));
  // Too little memory at start gives a negative capacity: nothing fits at all.
  InitPictureStore();
  PictureCapacity = -3;
  EXPECT_EQ(LoadPicture("a"), -1);
}

TEST_F(PictureStore, DrawsByNumberClampedToTheStore) {
  ASSERT_TRUE(gfx::RegisterDriver());
  ASSERT_TRUE(gfx::OpenScreen());
  DrawPicture(10, 10, 1);  // nothing loaded: nothing drawn
  EXPECT_EQ(Screen(10, 10), 0);

  Write("one.txp", Plain(9));
  Write("two.txp", Plain(12));
  Write("three.txp", Plain(14));
  ASSERT_EQ(LoadPicture("one"), 1);
  ASSERT_EQ(LoadPicture("two"), 2);
  ASSERT_EQ(LoadPicture("three"), 3);
  struct Case {
    int16_t n;
    uint8_t colour;
  };
  // Numbers below 1 draw the first picture and numbers above the count draw the last: 0 gives
  // colour 9, while 4 and 999 give 14.
  for (Case c : {Case{0, 9}, Case{1, 9}, Case{2, 12}, Case{3, 14}, Case{4, 14}, Case{999, 14}}) {
    gfx::ClearScreen();
    DrawPicture(50, 60, c.n);
    EXPECT_EQ(Screen(50, 60), c.colour) << "picture " << c.n;
    // 50 + 35 and 60 + 23 are the last column and row of the picture; the next two checks look one
    // pixel past each.
    EXPECT_EQ(Screen(85, 83), c.colour) << "picture " << c.n;
    EXPECT_EQ(Screen(86, 83), 0) << "picture " << c.n;
    EXPECT_EQ(Screen(85, 84), 0) << "picture " << c.n;
  }
}

TEST_F(PictureStore, NamesByNumber) {
  EXPECT_EQ(PictureName(-1), "[None]");
  EXPECT_EQ(PictureName(0), "");
  EXPECT_EQ(PictureName(1), "");
  Write("one.txp", Plain(9));
  Write("two.txp", Plain(12));
  ASSERT_EQ(LoadPicture("one"), 1);
  ASSERT_EQ(LoadPicture("two.txp"), 2);
  struct Case {
    int16_t n;
    const char* name;
  };
  // Low numbers are clamped as in drawing, apart from -1, the result of a failed load, which has
  // its own text. A number past the last picture is not clamped and gives an empty name. With an
  // empty store 0 has nothing to be clamped to.
  for (Case c : {Case{-1, "[None]"}, Case{0, "ONE.TXP"}, Case{1, "ONE.TXP"}, Case{2, "TWO.TXP"},
                 Case{3, ""}}) {
    EXPECT_EQ(PictureName(c.n), c.name) << c.n;
  }
}

TEST_F(PictureStore, MemoryTheBudgetCannotGiveIsLikeAFullStore) {
  Write("one.txp", Plain(9));
  // Leaves 100 bytes, less than the 512 one picture is charged.
  ASSERT_TRUE(machine::ChargeMemory(machine::MemoryFree() - 100));
  EXPECT_EQ(LoadPicture("one"), -1);
  EXPECT_EQ(PictureCount, 0);
}

}  // namespace
