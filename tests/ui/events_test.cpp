// Event resolution over hot zones, driven by scripted clicks, holds and keys: which zone wins,
// how keys match, clicks that act on the press and the double click as the second press's
// event, held buttons, the two waits' rules for a key waiting at a click, and the keyboard
// alone without a mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "ui/events.h"
#include "ui/widgets.h"

namespace {

// Runs WaitEvent and PollEvent against one fixed set of hot zones and compares the returned key
// and the EventInfo flags with tables. Events makes one call per expected event, WhileBusy
// delivers input before a single call, and Pairs feeds two presses with a chosen time between
// them; the remaining tests cover holds, calibration, pointer nesting and flushing. Input comes
// from a script or is fed directly with its own timestamps. StartScript has to run first in a
// test, since it resets the keyboard, the mouse and the global DoubleClickCount; a test that
// calibrates does so after it.
enum class Wait { kWaitEvent, kPollEvent };

// The flags default to false, so {'A'} is a plain click or key, {72, true} an extended key, and
// {'A', false, true} a repeat from a held button.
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
  // The order of these calls matters: (45, 25) lies in both A and B, and the zone added first must
  // win.
  AddHotZone(zones, 10, 10, 50, 30, 0, 'A');
  AddHotZone(zones, 40, 20, 80, 40, 0, 'B');
  // 72 is also the character code of 'H', so this zone and the 'H' zone below differ in their key
  // by the extended flag alone. The pair shows whether Up and the letter are kept apart.
  AddHotZone(zones, 100, 100, 150, 120, 1, 72);
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, 'Q');
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, 'H');
  return zones;
}

void StartScript(const std::string& script) {
  ASSERT_TRUE(gfx::RegisterDriver());
  ASSERT_TRUE(gfx::OpenScreen());
  ASSERT_TRUE(input::LoadScriptText(script));
  // Script lines are delivered later, as input is waited for, so this drops keys left in the
  // buffer by an earlier test and not those of the new script.
  input::FlushKeyboard();
  // Detection follows the loading of the script because a "mouse off" line has to count already:
  // the test without a mouse expects MouseAvailable to be false as soon as this helper returns.
  MouseDetect();
  // Calibration changes this global, so a fixed value keeps the tables independent of the tests
  // that ran before.
  DoubleClickCount = 200;
}

class Events : public testing::TestWithParam<EventCase> {};

TEST_P(Events, ResolveToTheExpectedZones) {
  const EventCase& c = GetParam();
  StartScript(c.script);
  const HotZoneList zones = Zones();
  // One info serves all the calls, so a flag that is not cleared shows up in the next event: after
  // "hold 20 15 3" the 'Q' must come back with held false.
  EventInfo info;
  // Input that WaitEvent drops has no entry of its own. "key z", "key Down", "key q" expects the
  // single event 'Q', because the wait goes on until something matches a zone; PollEvent answers
  // kNoKey for the same unbound key.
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

// A dclick line gives two events, the first plain and the second flagged as a double click. A hold
// line with count 3 gives the press and then three held repeats, unless it is on empty space,
// where nothing is reported.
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
        EventCase{"DoubleClick", Wait::kWaitEvent, "dclick 20 15\n", {{'A'}, {'A', false, false, true}}},
        EventCase{"ClicksAreNotADoubleClick", Wait::kWaitEvent, "click 20 15\nclick 20 15\n", {{'A'}, {'A'}}},
        EventCase{"KeyRightAfterAClickIsKept", Wait::kWaitEvent, "click 20 15\nkey q\n", {{'A'}, {'Q'}}},
        EventCase{"DoubleClickOnNothing", Wait::kWaitEvent, "dclick 300 300\nkey q\n", {{'Q'}}},
        EventCase{"HeldButtonRepeats", Wait::kWaitEvent, "hold 20 15 3\nkey q\n",
                  {{'A'}, {'A', false, true}, {'A', false, true}, {'A', false, true}, {'Q'}}},
        EventCase{"HeldOnEmptySpaceWaitsOn", Wait::kWaitEvent, "hold 300 300 5\nkey q\n", {{'Q'}}},
        EventCase{"PollClickOnNothing", Wait::kPollEvent, "click 300 300\n", {{kNoKey}}},
        EventCase{"PollUnboundKey", Wait::kPollEvent, "key z\n", {{kNoKey}}},
        EventCase{"PollExtendedUpIsNotH", Wait::kPollEvent, "key Up\n", {{72, true}}},
        EventCase{"PollDoubleClick", Wait::kPollEvent, "dclick 120 110\n",
                  {{72, true}, {72, true, false, true}}},
        EventCase{"PollHeld", Wait::kPollEvent, "hold 70 35 2\n", {{'B'}, {'B', false, true}, {'B', false, true}}},
        EventCase{"NoMouseKeysOnly", Wait::kWaitEvent, "mouse off\nkey q\nkey Up\nkey h\n",
                  {{'Q'}, {72, true}, {'H'}}}),
    [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// Commands delivered before the wait starts are what the user did while the program was busy:
// a press still counted by the driver and keys in the buffer, both there at the first press.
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
  // Each call delivers one script command. With two, the click and the key are both pending before
  // the event function looks at either, which is what makes their precedence visible.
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

// The two functions rank the same pending input differently: WaitEvent lets a click on a zone win
// over the key, while PollEvent looks at the key first, so even an unbound 'z' hides the click and
// gives kNoKey. A click on no zone does not win in WaitEvent, and the 'q' behind it is returned.
INSTANTIATE_TEST_SUITE_P(
    Table, WhileBusy,
    testing::Values(
        BusyCase{"WaitEventClickBeatsKey", Wait::kWaitEvent, "click 20 15\nkey q\n", 2, {'A'}},
        BusyCase{"PollEventKeyBeatsClick", Wait::kPollEvent, "click 20 15\nkey q\n", 2, {'Q'}},
        BusyCase{"PollEventUnboundKeyBeatsClick", Wait::kPollEvent, "click 20 15\nkey z\n", 2, {kNoKey}},
        BusyCase{"WaitEventClickOnNothingThenKey", Wait::kWaitEvent, "click 300 300\nkey q\n", 2, {'Q'}},
        BusyCase{"SecondPressOnAnotherZone", Wait::kWaitEvent, "click 20 15\nclick 70 35 right\n", 2, {'A'}},
        BusyCase{"SecondPressOnNothing", Wait::kWaitEvent, "click 20 15\nclick 300 300 right\n", 2, {'A'}},
        BusyCase{"FirstOfTwoPressesActsAlone", Wait::kWaitEvent, "click 20 15\nclick 30 25 right\n", 2,
                 {'A'}},
        BusyCase{"PollSecondPressOnAnotherZone", Wait::kPollEvent, "click 120 110\nclick 20 15 middle\n", 2,
                 {72, true}}),
    [](const testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

// Presses from the window, at the times they happened: the second press is a double click when
// it comes within the calibrated interval on the zone of the first.
struct PairCase {
  const char* name;
  uint8_t interval;  // hundredths, as calibrated
  double gap;        // between the presses, in intervals
  uint16_t second_x, second_y;
  bool double_click;
};

class Pairs : public testing::TestWithParam<PairCase> {};

TEST_P(Pairs, SecondPressIsADoubleClickWithinTheInterval) {
  const PairCase& c = GetParam();
  StartScript("");
  CalibrateDoubleClick(c.interval);
  const uint64_t t = machine::MonotonicMilliseconds();
  const HotZoneList zones = Zones();
  EventInfo info;
  input::FeedButton(0, true, 20, 15, t);
  input::FeedButton(0, false, 20, 15, t);
  // The first press is resolved before the second is fed, so it cannot know of a partner and must
  // come back as a plain click.
  EXPECT_EQ(WaitEvent(zones, info), 'A');
  EXPECT_FALSE(info.double_click);
  // Hundredths of a second times 10 are milliseconds. With interval 25 the limit is 250 ms: gap
  // 0.8 stamps the press 200 ms after the first and 1.2 stamps it 300 ms after. The test never has
  // to sleep for this.
  input::FeedButton(0, true, c.second_x, c.second_y, t + static_cast<uint64_t>(c.gap * c.interval * 10));
  input::FeedButton(0, false, c.second_x, c.second_y, t);
  // In this table x = 300 is the one point outside the zones, so x below 300 stands for "hits a
  // zone". A new row has to keep to that or change this check.
  EXPECT_EQ(PollEvent(zones, info) != kNoKey, c.second_x < 300);
  EXPECT_EQ(info.double_click, c.double_click);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pairs,
    testing::Values(PairCase{"QuarterSecondInside", 25, 0.8, 30, 25, true},
                    PairCase{"QuarterSecondOutside", 25, 1.2, 30, 25, false},
                    PairCase{"PatternEditorInside", 20, 0.8, 30, 25, true},
                    PairCase{"PatternEditorOutside", 20, 1.2, 30, 25, false},
                    PairCase{"OtherZone", 25, 0.1, 70, 35, false},
                    PairCase{"NoZone", 25, 0.1, 300, 300, false}),
    [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST(EventDetails, AThirdPressStartsAgainAndAKeyPartsTwoPresses) {
  StartScript("");
  CalibrateDoubleClick(25);
  const HotZoneList zones = Zones();
  EventInfo info;
  const uint64_t t = machine::MonotonicMilliseconds();
  // All clicks carry the same time, so the interval never separates them and the result depends on
  // their sequence alone.
  const auto click = [&] {
    input::FeedButton(0, true, 20, 15, t);
    input::FeedButton(0, false, 20, 15, t);
    return WaitEvent(zones, info);
  };
  // The second press completes a pair and uses it up, so the third counts as a first press again.
  for (bool expected : {false, true, false, true}) {
    EXPECT_EQ(click(), 'A');
    EXPECT_EQ(info.double_click, expected);
  }
  // This fifth click is the first half of a pair. The key read next breaks the pair, which is why
  // the following click is plain although its timestamp is the same.
  click();
  const uint8_t q = 'q';
  input::PushKey(&q, 1);
  EXPECT_EQ(WaitEvent(zones, info), 'Q');
  EXPECT_EQ(click(), 'A');
  EXPECT_FALSE(info.double_click);
}

// A button still down right after its click is not a hold yet (it may be half of a double
// click); once the interval has passed it is.
TEST(EventDetails, AButtonIsHeldOnlyOnceTheIntervalHasPassed) {
  StartScript("");
  CalibrateDoubleClick(25);
  const HotZoneList zones = Zones();
  EventInfo info;
  const uint8_t q = 'q';
  // The calibrated interval is 250 ms, so a press of age 0 is still inside it and one of age 500
  // is past it.
  for (const uint64_t age : {0, 500}) {
    SCOPED_TRACE(age);
    input::FeedButton(0, true, 20, 15, machine::MonotonicMilliseconds() - age);
    EXPECT_EQ(WaitEvent(zones, info), 'A');
    EXPECT_FALSE(info.held);
    // Gives the second call something to return when the button does not count as held yet;
    // otherwise it would wait on. At age 500 the hold is reported ahead of this key.
    input::PushKey(&q, 1);
    EXPECT_EQ(WaitEvent(zones, info), age == 0 ? 'Q' : 'A');
    EXPECT_EQ(info.held, age != 0);
    // Ends the round with the button up and the buffer empty, since at age 500 the 'q' was not the
    // event returned.
    input::FeedButton(0, false, 20, 15);
    input::FlushKeyboard();
  }
}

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
  // A key leaves x and y as the last click set them, but button changes from 1, the right button,
  // to 3.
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
  // StartScript had set 200, so the 1 shows that calibration wrote a fixed value without a mouse
  // to poll.
  EXPECT_EQ(DoubleClickCount, 1);
  const HotZoneList zones = Zones();
  EventInfo info;
  EXPECT_EQ(WaitEvent(zones, info), 'Q');
}

TEST(EventDetails, CalibrationCountsPollsAndKeepsWhatTheUserDid) {
  StartScript("key z\n");
  ASSERT_TRUE(MouseAvailable);
  // Moves the 'z' from the script into the key buffer, so that it is pending while calibration
  // runs.
  input::WaitForInput();
  input::FeedButton(0, true, 20, 15);
  input::FeedButton(0, false, 20, 15);
  // Cleared so that the check after calibration cannot pass on the value from StartScript.
  DoubleClickCount = 0;
  CalibrateDoubleClick(25);
  EXPECT_GT(DoubleClickCount, 1);
  uint16_t x = 0, y = 0;
  // The press fed before calibration must still be counted: polling for the measurement may not
  // use up what the user did meanwhile.
  EXPECT_EQ(input::MousePressInfo(0, x, y), 1);
  ASSERT_TRUE(input::KeyWaiting());
  EXPECT_EQ(input::ReadKeyByte(), 'z');
}

TEST(EventDetails, ShowAndHideNest) {
  StartScript("key q\n");
  ASSERT_TRUE(MouseAvailable);
  // Gives the nesting a known start with the pointer visible. After two hides, one show must leave
  // it hidden and the second must bring it back.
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
  // Without this the letters would still be in the script and the flush would have nothing to
  // drop; the assertion below confirms that they arrived.
  input::WaitForInput();
  ASSERT_TRUE(input::KeyWaiting());
  FlushKeyboard();
  EXPECT_FALSE(input::KeyWaiting());
}

}  // namespace
