// One editing session through the real screens, headless with a script: load a 15-sample
// module, install a raw sample file into an empty slot with a typed name, switch to 31 slots
// and back, set the sequence length and two entries, save under a new name. libxmp then reads
// the saved file with the new sample's bytes, name and default volume and the new order list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "screens/screens.h"
#include "song/song.h"
#include "tests/screens/editor_drives.h"
#include "tests/support/module_bytes.h"
#include "tests/support/xmp_reader.h"
#include "ui/events.h"
#include "ui/settings.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string NoiseBytes() {
  std::string bytes(1000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37) & 0xFF);
  return bytes;
}

class SongEditing : public EditorOnDrives {
 protected:
  void SetUp() override {
    EditorOnDrives::SetUp();
    WriteFile("d/cant.mod", OldTrackerModule());
    std::ofstream(root_ / "e" / "noise.sam", std::ios::binary) << NoiseBytes();
  }
};

TEST_F(SongEditing, InstallSwitchSlotsEditSequenceSaveReadsBackInLibxmp) {
  std::string to_slot_15;
  for (int i = 0; i < 14; ++i) to_slot_15 += "key Down\n";
  std::string six_down;
  for (int i = 0; i < 6; ++i) six_down += "key Down\n";
  const std::string script =
      "dclick 250 152\n"                       // load CANT.MOD, the first row
      "key 1\n"                                // sample manager
      "key Tab\n" +                            // the slots have the arrow keys
      to_slot_15 +
      "key W\nkey y\n"                         // empty slot 15
      "key F\ntext NOISE\nkey Enter\n"         // install E:\NOISE.SAM there ...
      "key x\ntext Noise\nkey Enter\n"         // ... with a typed name
      "key M\n" +                             // 31 slots: the cursor can go to slot 20 ...
      six_down +
      "key Up\nkey L\n"                        // ... and back to 15, which moves it to 15
      "key N\ntext New Noise\nkey Enter\n"     // renamed: slot 14 had the switch failed
      "key Q\n"
      "key 3\n"                                // sequence editor
      "key T\ntext 20\nkey Enter\n"
      "key B\ntext 3\nkey Enter\n"
      "key .\nkey B\ntext 5\nkey Enter\n"
      "key Q\n"
      "click 250 152\n"                        // save over the row, renamed
      "key S\nkey x\nkey n\nkey r\ntext edited\nkey Enter\n"
      "key Q\n";
  ASSERT_TRUE(input::LoadScriptText(script));
  MouseAvailable = MouseDetect();
  DoubleClickCount = 200;
  MainFileScreen();
  EXPECT_EQ(input::RemainingScript(), "");
  ASSERT_TRUE(g_song.saved);
  ASSERT_TRUE(fs::exists(root_ / "d" / "edited.mod"));

  const XmpModule module = ReadWithXmp((root_ / "d" / "edited.mod").string());
  ASSERT_TRUE(module.loaded);
  ASSERT_EQ(module.samples.size(), 15u);
  EXPECT_EQ(module.length, 20);
  ASSERT_GE(module.order.size(), 2u);
  EXPECT_EQ(module.order[0], 3);
  EXPECT_EQ(module.order[1], 5);
  const XmpSample& noise = module.samples[14];
  EXPECT_EQ(noise.name, "New Noise");
  EXPECT_EQ(noise.volume, 64);
  EXPECT_EQ(noise.data, NoiseBytes());
  EXPECT_NE(module.samples[13].name, "New Noise");
  // The module as loaded stays untouched beside it.
  EXPECT_TRUE(ReadAll(root_ / "d" / "cant.mod") == OldTrackerModule());
}

}  // namespace
