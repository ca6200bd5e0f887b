// The strips and the zoom panel of a real module as drawn, against golden pictures checked in
// beside this file, and the gauges' end pixels worked out by hand from the module's numbers.
// TRAXEL_UPDATE_GOLDEN=1 rewrites the golden pictures after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editor_test_support.h"
#include "tests/support/golden.h"
#include "tests/support/module_bytes.h"

namespace {

namespace fs = std::filesystem;

std::string Picture(int x1, int y1, int x2, int y2) {
  return testing_screen::PictureRuns(x1, y1, x2, y2);
}

void ExpectGolden(const std::string& name, const std::string& actual) {
  testing_screen::ExpectGolden("pattern_editor", name, actual);
}

// Row 0 of a song made in ProTracker 3.10: sample 1 with a speed command on track 1, and on
// track 2 sample 2, long and looped near its end.
std::string FinetuneSong() {
  TestModule m;
  m.name = "MOD Set Finetune";
  m.samples = {{"", SampleData(128), 64, 0, 64, 8},
               {"PT 3.10 Output", SampleData(131056), 64, 64690, 830, 14}};
  std::string pattern(1024, '\0');
  pattern.replace(0, 8, Cell(1, 151, 0xF, 0x0A) + Cell(2, 160, 0, 0));
  m.pattern_bytes = {pattern};
  return ModuleBytes(m);
}

class Golden : public testing::Test {
 protected:
  void SetUp() override {
    g_settings.notes_at_load = true;
    ASSERT_TRUE(editor_test::LoadModuleFile("finetune.mod", FinetuneSong(), drive_));
    editor_test::StartVisit();
    gfx::ClearScreen();
    g_editor.current_track = 2;
    DrawTrackStrips(kAllStrips);
    DrawZoomPanel(0, 0, 2);
  }
  TempDrive drive_;
};

// Row 0, track 2 calls sample 2: 131,056 bytes, volume 64, loop words 64,690 to 65,520, at
// period 160 (F in octave 3). The box's length line is 70 x 131056 x 3936 / 2^29 = 67.26
// pixels; the loop covers 129380/131056 to 131040/131056 of it, 66.40 to 67.25.
TEST_F(Golden, CellBoxGauges) {
  const int x = 149 - 10;
  const int y = 165;
  EXPECT_EQ(gfx::GetPixel(x + 67, y + 46), gfx::kGreen);
  EXPECT_EQ(gfx::GetPixel(x + 68, y + 46), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(x + 65, y + 49), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(x + 66, y + 49), gfx::kRed);
  EXPECT_EQ(gfx::GetPixel(x + 67, y + 49), gfx::kRed);
  EXPECT_EQ(gfx::GetPixel(x + 68, y + 49), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(x, y), gfx::kYellow);  // full volume reaches the box top
  EXPECT_EQ(gfx::GetPixel(x, y - 1), gfx::kBlack);
  // Period 160 of 4096 over 40 pixels is 1.56, so the bar is 2 pixels above the foot.
  EXPECT_EQ(gfx::GetPixel(149 + 58, y + 38), gfx::kLightMagenta);
  EXPECT_NE(gfx::GetPixel(149 + 58, y + 37), gfx::kLightMagenta);
  ExpectGolden("finetune_track2.txt", Picture(139, 165, 469, 214));
}

// The same at 150 pixels: 144.13 long, loop 142.28 to 144.11; period 3 pixels (2.73), the
// note F (6 of 12) 35, octave 3 of 9 23 (23.3).
TEST_F(Golden, ZoomPanelGauges) {
  EXPECT_EQ(gfx::GetPixel(465 + 144, 442), gfx::kGreen);
  EXPECT_EQ(gfx::GetPixel(465 + 145, 442), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(465 + 141, 462), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(465 + 142, 462), gfx::kRed);
  EXPECT_EQ(gfx::GetPixel(465 + 144, 462), gfx::kRed);
  EXPECT_EQ(gfx::GetPixel(465 + 145, 462), gfx::kBlack);
  const struct {
    int x;
    uint8_t colour;
    int top;
  } uprights[] = {{467, gfx::kYellow, 350},
                  {613, gfx::kLightMagenta, 417},
                  {603, gfx::kLightRed, 385},
                  {593, gfx::kLightCyan, 397}};
  for (const auto& upright : uprights) {
    EXPECT_EQ(gfx::GetPixel(upright.x, upright.top), upright.colour) << upright.x;
    EXPECT_EQ(gfx::GetPixel(upright.x, upright.top - 1), gfx::kBlack) << upright.x;
    EXPECT_EQ(gfx::GetPixel(upright.x, 420), upright.colour) << upright.x;
  }
  ExpectGolden("finetune_zoom.txt", Picture(453, 313, 627, 473));
}

}  // namespace
