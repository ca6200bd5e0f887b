// F1 on every screen, with the demo song loaded: the overlay lists every zone the screen waits
// on, each with what it does, and looks as its golden picture (TRAXEL_UPDATE_GOLDEN=1 writes
// the pictures anew after a change that is meant).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/input.h"
#include "platform/keys.h"
#include "screens/screens.h"
#include "tests/screens/editor_drives.h"
#include "ui/events.h"
#include "ui/help.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ScreenCase {
  const char* name;
  const char* enter;  // from the main screen with the song loaded
  const char* leave;  // and the quit, with its question when the visit left the song unsaved
};

class HelpOverlay : public EditorOnDrives, public testing::WithParamInterface<ScreenCase> {};

TEST_P(HelpOverlay, ListsEveryZoneOfTheScreen) {
  const ScreenCase& c = GetParam();
  fs::copy_file(fs::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod", root_ / "d" / "demo.mod");
  fs::permissions(root_ / "d" / "demo.mod", fs::perms::owner_write, fs::perm_options::add);
  const fs::path shot = root_ / "help.png";
  ASSERT_TRUE(input::LoadScriptText(std::string("dclick 250 152\n") + c.enter + "key F1\nshot " +
                                    shot.string() + "\nkey x\n" + c.leave));
  MouseAvailable = MouseDetect();
  DoubleClickCount = 200;
  MainFileScreen();
  EXPECT_EQ(input::RemainingScript(), "");

  const HotZoneList& zones = LastHelpZones();
  ASSERT_FALSE(zones.empty()) << "F1 showed nothing";
  for (const HotZone& zone : zones) {
    EXPECT_NE(zone.help, nullptr) << "a zone F1 cannot explain: key " << int{zone.key}
                                  << (zone.extended ? " (extended) " : " ")
                                  << keys::KeyName(zone.key, zone.extended != 0);
  }
  const fs::path golden = fs::path(TRAXEL_SOURCE_DIR) / "tests" / "screens" / "golden" /
                          (std::string("help-") + c.name + ".png");
  if (std::getenv("TRAXEL_UPDATE_GOLDEN") != nullptr) fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(Bytes(shot), Bytes(golden)) << "the overlay differs from " << golden;
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, HelpOverlay,
    testing::Values(ScreenCase{"main", "", "key Q\n"},
                    ScreenCase{"sample-manager", "key 1\n", "key Q\nkey Q\nkey Y\n"},
                    ScreenCase{"sample-editor", "key 1\nkey V\n", "key Esc\nkey Q\nkey Q\nkey Y\n"},
                    ScreenCase{"pattern-editor", "key 2\n", "key Q\nkey Q\nkey Y\n"},
                    ScreenCase{"sequence-editor", "key 3\n", "key Q\nkey Q\nkey Y\n"},
                    ScreenCase{"pattern-sheet", "key 5\n", "key Esc\nkey Q\n"}),
    [](const testing::TestParamInfo<ScreenCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) if (ch == '-') ch = '_';
      return name;
    });

}  // namespace
