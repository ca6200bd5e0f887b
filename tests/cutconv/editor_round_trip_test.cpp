// A TXP file the converter wrote is loaded by the editor's picture store and drawn pixel for
// pixel as the converter saw it.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "cut_files.h"
#include "cutconv/cutconv.h"
#include "pictures/pictures.h"
#include "platform/machine.h"
#include "ui/settings.h"

namespace fs = std::filesystem;

namespace {

// Converts a real picture, copies the captured rectangle off the screen, then loads the TXP
// through the editor's picture store and compares what it draws at another place. The copy has to
// be taken before ClearScreen, which wipes the converter's drawing.
class RoundTrip : public cut_test::DriveAndScreen {};

TEST_F(RoundTrip, TheEditorDrawsWhatTheConverterCaptured) {
  // Values 0..31 in bands and a diagonal, so that each of the 16 colours shows somewhere and
  // values above 15 are taken modulo 16.
  constexpr int kWidth = 60, kHeight = 40;
  std::vector<uint8_t> values(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) values[y * kWidth + x] = static_cast<uint8_t>(x == y ? 31 : (x / 3 + y) % 32);
  cut_test::WriteHostFile(Host("venus.cut"), cut_test::EncodeCut(kWidth, kHeight, values));
  ConvertResult result = ConvertCutPicture("T:\\VENUS.CUT", "T:\\VENUS.TXP");
  ASSERT_EQ(result.exit_code, 0) << result.report;
  std::vector<uint8_t> captured;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) captured.push_back(Screen(100 + x, 100 + y));

  machine::InitMemory();
  SetDefaultSettings();
  g_settings.paths[kPicturesDir] = "T:\\";
  InitPictureStore();
  ASSERT_EQ(LoadPicture("venus"), 1);
  gfx::ClearScreen();
  DrawPicture(401, 333, 1);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      ASSERT_EQ(Screen(401 + x, 333 + y), captured[y * kPictureWidth + x]) << x << "," << y;
  EXPECT_EQ(Screen(400, 333), 0);
  EXPECT_EQ(Screen(437, 333), 0);
  EXPECT_EQ(Screen(401, 357), 0);
  InitPictureStore();
}

}  // namespace
