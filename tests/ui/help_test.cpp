// The F1 lines: keys named as the keyboard types them, runs of zones that do the same read as
// one line, every zone listed.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "ui/help.h"

namespace {

TEST(KeyHelp, KeysAreNamedAsTheyAreTyped) {
  const struct {
    uint8_t code;
    // The flag separates two sets of codes: 82 is Ins when extended, but the letter R as a plain
    // character.
    bool extended;
    const char* name;
  } cases[] = {
      {13, false, "Enter"},     {27, false, "Esc"},          {'L', false, "L"},
      {';', false, ";"},        {' ', false, "Space"},       {26, false, "Ctrl+Z"},
      {17, true, "Alt+W"},      {15, true, "Shift+Tab"},     {63, true, "F5"},
      {89, true, "Shift+F6"},   {82, true, "Ins"},           {116, true, "Ctrl+Right"},
      {184, true, "Ctrl+Shift+1"}, {188, true, "Ctrl+Shift+Z"}, {153, true, "Alt+PgUp"},
      {200, false, ""},         {250, false, ""},  // list rows and buttons: a click only
  };
  for (const auto& c : cases) {
    // The code is turned into an int because a uint8_t would be printed as a character.
    EXPECT_EQ(keys::KeyName(c.code, c.extended), c.name) << int{c.code} << " " << c.extended;
  }
}

TEST(KeyHelp, RunsOfTheSameTextAreOneLine) {
  HotZoneList zones;
  // Codes 200 and 201 have no key name, so this run is listed as "click a row".
  AddHotZone(zones, 10, 10, 20, 20, 0, 200, "select");
  AddHotZone(zones, 10, 22, 20, 30, 0, 201, "select");
  AddHotZone(zones, 30, 10, 40, 20, 0, 'L', "load");
  // A zone off the screen can only be reached by its key, yet it joins the run before it: "L,
  // Enter".
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, 13, "load");
  for (uint8_t n = 0; n < 4; ++n) {
    AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1,
               static_cast<uint8_t>(keys::kCtrl1 + n), "mute");
  }
  // Only neighbouring zones are joined. The mute zones lie between this one and the first load
  // run, so L gets a second line.
  AddHotZone(zones, 30, 10, 40, 20, 0, 'L', "load");  // the same again: listed once
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1, keys::kDroppedFile, "take it");
  // A zone added without a text is still listed, with "?" in its place.
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, 'X');
  const std::vector<HelpLine> lines = HelpLines(zones);
  // The last three lines come from no zone; HelpLines adds them itself.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"click a row", "select"}, {"L, Enter", "load"},  {"Ctrl+1..4", "mute"},
      {"L", "load"},             {"drop a file", "take it"}, {"X", "?"},
      {"F1", "this list"},       {"F11, Alt+Enter", "full screen"}, {"F12", "screenshot (PNG)"},
  };
  // Stops before the loop could index past the end of expected.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].keys, expected[i].first) << i;
    EXPECT_EQ(lines[i].text, expected[i].second) << i;
  }
}

}  // namespace
