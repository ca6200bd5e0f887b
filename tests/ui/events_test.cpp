// Event resolution over hot zones, driven by scripted clicks, holds and keys: which zone wins,
// how keys match, double clicks, held buttons, the two waits' rules for a key typed during the
// double-click wait, and the keyboard alone without a mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "ui/events.h"
#include "ui/widgets.h"

namespace {

enum class Wait { kWaitEvent, kPollEvent };

struct Expected {
  uint8_t key;
  bool extended = false;
  bool held = false;
  bool double_click = false;
};

struct EventCase {
  const char* name;
  Wait wait;
  const char* script;
  std::vector<Expected> events;  // one per call, in order
};

// A: (10,10)-(50,30) "A"; B overlaps A: (40,20)-(80,40) "B"; the up arrow's button (100,100)-
// (150,120) bound to extended 72; "Q" and "H" without a rectangle.
HotZoneList Zones() {
  HotZoneList zones;
  AddHotZone(zones, 10, 10, 50, 30, 0, 'A');
  AddHotZone(zones, 40, 20, 80, 40, 0, 'B');
  AddHotZone(zones, 100, 100, 150, 120, 1, 72);
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, 'Q');
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, 'H');
  return zones;
}

void StartScript(const std::string& script) {
  ASSERT_TRUE(gfx::RegisterDriver());
  ASSERT_TRUE(gfx::OpenScreen());
  ASSERT_TRUE(input::LoadScriptText(script));
  input::FlushKeyboard();
  MouseDetect();
  DoubleClickCount = 200;
}

class Events : public testing::TestWithParam<EventCase> {};

TEST_P(Events, ResolveToTheExpectedZones) {
  const EventCase& c = GetParam();
  StartScript(c.script);
  const HotZoneList zones = Zones();
  EventInfo info;
  for (size_t i = 0; i < c.events.size(); ++i) {
    const Expected& e = c.events[i];
    const uint8_t key = c.wait == Wait::kWaitEvent ? WaitEvent(zones, info) : PollEvent(zones, info);
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(key, e.key);
    EXPECT_EQ(info.extended, e.extended);
    EXPECT_EQ(info.held, e.held);
    EXPECT_EQ(info.double_click, e.double_click);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Events,
    testing::Values(
        EventCase{"ClickOnAZone", Wait::kWaitEvent, "click 20 15\n", {{'A'}}},
        EventCase{"CornersAreInside", Wait::kWaitEvent, "click 10 10\nclick 80 40\n", {{'A'}, {'B'}}},
        EventCase{"OverlapFirstAddedWins", Wait::kWaitEvent, "click 45 25\n", {{'A'}}},
        EventCase{"EveryButtonClicks", Wait::kWaitEvent, "click 70 35 right\nclick 20 15 middle\n",
                  {{'B'}, {'A'}}},
        EventCase{"ClickedArrowZoneIsExtended", Wait::kWaitEvent, "click 120 110\n", {{72, true}}},
        EventCase{"LowerCaseKeyMatches", Wait::kWaitEvent, "key q\n", {{'Q'}}},
        EventCase{"ExtendedUpIsNotH", Wait::kWaitEvent, "key Up\nkey h\n", {{72, true}, {'H'}}},
        EventCase{"UnboundKeyIsDropped", Wait::kWaitEvent, "key z\nkey Down\nkey q\n", {{'Q'}}},
        EventCase{"ClickOnNothingIsDropped", Wait::kWaitEvent, "click 300 300\nclick 999 999\nkey q\n",
                  {{'Q'}}},
        EventCase{"DoubleClick", Wait::kWaitEvent, "dclick 20 15\n", {{'A', false, false, true}}},
        EventCase{"DoubleClickOnNothing", Wait::kWaitEvent, "dclick 300 300\nkey q\n", {{'Q'}}},
        EventCase{"HeldButtonRepeats", Wait::kWaitEvent, "hold 20 15 3\nkey q\n",
                  {{'A'}, {'A', false, true}, {'A', false, true}, {'A', false, true}, {'Q'}}},
        EventCase{"HeldOnEmptySpaceWaitsOn", Wait::kWaitEvent, "hold 300 300 5\nkey q\n", {{'Q'}}},
        EventCase{"PollClickOnNothing", Wait::kPollEvent, "click 300 300\n", {{kNoKey}}},
        EventCase{"PollUnboundKey", Wait::kPollEvent, "key z\n", {{kNoKey}}},
        EventCase{"PollExtendedUpIsNotH", Wait::kPollEvent, "key Up\n", {{72, true}}},
        EventCase{"PollDoubleClick", Wait::kPollEvent, "dclick 120 110\n", {{72, true, false, true}}},
        EventCase{"PollHeld", Wait::kPollEvent, "hold 70 35 2\n", {{'B'}, {'B', false, true}, {'B', false, true}}},
        EventCase{"NoMouseKeysOnly", Wait::kWaitEvent, "mouse off\nkey q\nkey Up\nkey h\n",
                  {{'Q'}, {72, true}, {'H'}}}),
    [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// Commands delivered before the wait starts are what the user did while the program was busy:
// a press still counted by the driver and keys in the buffer. Both are then there during the
// double-click wait that follows the first press.
struct BusyCase {
  const char* name;
  Wait wait;
  const char* script;
  int commands;  // delivered before the wait
  Expected event;
};

class WhileBusy : public testing::TestWithParam<BusyCase> {};

TEST_P(WhileBusy, ResolvesTheFirstPress) {
  const BusyCase& c = GetParam();
  StartScript(c.script);
  for (int i = 0; i < c.commands; ++i) input::WaitForInput();
  const HotZoneList zones = Zones();
  EventInfo info;
  const uint8_t key = c.wait == Wait::kWaitEvent ? WaitEvent(zones, info) : PollEvent(zones, info);
  EXPECT_EQ(key, c.event.key);
  EXPECT_EQ(info.extended, c.event.extended);
  EXPECT_EQ(info.double_click, c.event.double_click);
  EXPECT_FALSE(info.held);
  EXPECT_FALSE(input::KeyWaiting());  // the key was taken either way
}

INSTANTIATE_TEST_SUITE_P(
    Table, WhileBusy,
    testing::Values(
        BusyCase{"WaitEventClickBeatsKey", Wait::kWaitEvent, "click 20 15\nkey q\n", 2, {'A'}},
        BusyCase{"PollEventKeyBeatsClick", Wait::kPollEvent, "click 20 15\nkey q\n", 2, {'Q'}},
        BusyCase{"PollEventUnboundKeyBeatsClick", Wait::kPollEvent, "click 20 15\nkey z\n", 2, {kNoKey}},
        BusyCase{"WaitEventClickOnNothingThenKey", Wait::kWaitEvent, "click 300 300\nkey q\n", 2, {'Q'}},
        BusyCase{"SecondPressOnAnotherZone", Wait::kWaitEvent, "click 20 15\nclick 70 35 right\n", 2, {'A'}},
        BusyCase{"SecondPressOnNothing", Wait::kWaitEvent, "click 20 15\nclick 300 300 right\n", 2, {'A'}},
        BusyCase{"SecondPressOnTheSameZone", Wait::kWaitEvent, "click 20 15\nclick 30 25 right\n", 2,
                 {'A', false, false, true}},
        BusyCase{"PollSecondPressOnAnotherZone", Wait::kPollEvent, "click 120 110\nclick 20 15 middle\n", 2,
                 {72, true}}),
    [](const testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

TEST(EventDetails, PollEventReportsPositionAndButtonAndKeepsThemForKeys) {
  StartScript("click 70 35 right\nkey q\n");
  const HotZoneList zones = Zones();
  EventInfo info;
  EXPECT_EQ(PollEvent(zones, info), 'B');
  EXPECT_EQ(info.x, 70);
  EXPECT_EQ(info.y, 35);
  EXPECT_EQ(info.button, 1);
  EXPECT_EQ(PollEvent(zones, info), 'Q');
  EXPECT_EQ(info.x, 70);
  EXPECT_EQ(info.y, 35);
  EXPECT_EQ(info.button, 3);
}

TEST(EventDetails, WithoutAMouseMouseOperationsDoNothing) {
  StartScript("mouse off\nkey q\n");
  EXPECT_FALSE(MouseAvailable);
  const bool visible = input::MousePointerVisible();
  MouseShow();
  MouseShow();
  EXPECT_EQ(input::MousePointerVisible(), visible);
  CalibrateDoubleClick(25);
  EXPECT_EQ(DoubleClickCount, 1);
  const HotZoneList zones = Zones();
  EventInfo info;
  EXPECT_EQ(WaitEvent(zones, info), 'Q');
}

TEST(EventDetails, CalibrationCountsPollsWithAMouse) {
  StartScript("key q\n");
  ASSERT_TRUE(MouseAvailable);
  DoubleClickCount = 0;
  CalibrateDoubleClick(25);
  EXPECT_GT(DoubleClickCount, 0);
}

TEST(EventDetails, ShowAndHideNest) {
  StartScript("key q\n");
  ASSERT_TRUE(MouseAvailable);
  MouseRestart();
  ASSERT_TRUE(input::MousePointerVisible());
  MouseHide();
  MouseHide();
  MouseShow();
  EXPECT_FALSE(input::MousePointerVisible());
  MouseShow();
  EXPECT_TRUE(input::MousePointerVisible());
}

TEST(EventDetails, FlushKeyboardDropsTypedAheadKeys) {
  StartScript("text abc\n");
  input::WaitForInput();
  ASSERT_TRUE(input::KeyWaiting());
  FlushKeyboard();
  EXPECT_FALSE(input::KeyWaiting());
}

}  // namespace
