// The emulated mouse driver and keyboard buffer as the window backend feeds them.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/input.h"

namespace {

// The mouse and keyboard state belongs to the input namespace and outlives a test, so SetUp puts
// it back before each one. The script is loaded before the reset because a script that turns the
// mouse off makes MouseReset return false.
class MouseDriver : public testing::Test {
 protected:
  void SetUp() override {
    input::LoadScriptText("");
    ASSERT_TRUE(input::MouseReset());
    input::ReleaseAllButtons();
    input::FlushKeyboard();
  }
};

TEST_F(MouseDriver, CountsPressesPerButtonWithTheLatestPosition) {
  input::FeedButton(0, true, 10, 20);
  input::FeedButton(0, false, 10, 20);
  input::FeedButton(0, true, 30, 40);
  input::FeedButton(2, true, 50, 60);
  uint16_t x = 0, y = 0;
  uint8_t buttons = 0;
  input::MouseState(x, y, buttons);
  // Button n reports as bit n: button 0 is down again after its second press and gives 1, button 2
  // gives 4.
  EXPECT_EQ(buttons, 1 | 4);
  EXPECT_EQ(x, 50);
  // MousePressInfo overwrites x and y with the place of that button's own latest press, 30,40
  // here, although the pointer has since moved on to 50,60.
  EXPECT_EQ(input::MousePressInfo(0, x, y), 2);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(input::MousePressInfo(0, x, y), 0);  // asking clears the count
  EXPECT_EQ(input::MousePressInfo(1, x, y), 0);
  EXPECT_EQ(input::MousePressInfo(2, x, y), 1);
  EXPECT_EQ(input::MousePressInfo(3, x, y), 0);  // no such button
}

TEST_F(MouseDriver, LimitsConfineWhatTheDriverReports) {
  uint16_t x = 0, y = 0;
  uint8_t buttons = 0;
  input::MouseState(x, y, buttons);
  EXPECT_EQ(x, 320);  // a reset centres the pointer
  EXPECT_EQ(y, 240);
  input::MouseLimitX(300, 100);  // given the wrong way round
  input::MouseLimitY(50, 80);
  input::MouseState(x, y, buttons);
  // The swapped ends are put in order as 100 to 300, so x goes from 320 to 300 and y from 240 to
  // 80 without any new motion.
  EXPECT_EQ(x, 300);  // brought inside at once
  EXPECT_EQ(y, 80);
  input::FeedMotion(5, 479);
  input::MouseState(x, y, buttons);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 80);
  // A press records the confined position too: 639 becomes 300 and 0 becomes 50.
  input::FeedButton(1, true, 639, 0);
  EXPECT_EQ(input::MousePressInfo(1, x, y), 1);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 50);
  input::MouseSetPosition(200, 60);
  input::MouseState(x, y, buttons);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 60);
  ASSERT_TRUE(input::MouseReset());  // a reset frees the pointer again
  input::FeedMotion(639, 479);
  input::MouseState(x, y, buttons);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
}

TEST_F(MouseDriver, ShowAndHideNestAndAResetHides) {
  EXPECT_FALSE(input::MousePointerVisible());
  input::MouseShowPointer();
  EXPECT_TRUE(input::MousePointerVisible());
  input::MouseShowPointer();  // a show too many does not need a hide too many
  input::MouseHidePointer();
  // The second hide goes one level deeper, so the single show after it is not enough and only the
  // next one brings the pointer back.
  input::MouseHidePointer();
  input::MouseShowPointer();
  EXPECT_FALSE(input::MousePointerVisible());
  input::MouseShowPointer();
  EXPECT_TRUE(input::MousePointerVisible());
  ASSERT_TRUE(input::MouseReset());
  EXPECT_FALSE(input::MousePointerVisible());
}

TEST_F(MouseDriver, PointerShapeAndHotSpotReachThePresentedPicture) {
  uint16_t masks[32];
  // The pattern runs from 0 to 0xFFFF twice, so entry 17 holds 0x1111 * (17 % 16), the value
  // checked below.
  for (int i = 0; i < 32; ++i) masks[i] = static_cast<uint16_t>(0x1111 * (i % 16));
  input::MouseSetPointer(masks, -1, -1);
  input::MouseShowPointer();
  input::FeedMotion(100, 200);
  const input::PointerPicture pointer = input::CurrentPointer();
  EXPECT_TRUE(pointer.shown);
  EXPECT_EQ(pointer.x, 100);
  EXPECT_EQ(pointer.y, 200);
  EXPECT_EQ(pointer.hot_x, -1);
  EXPECT_EQ(pointer.hot_y, -1);
  EXPECT_EQ(pointer.masks[17], 0x1111);
}

TEST(Keyboard, HoldsBytesInOrderAndDropsKeysWhenFull) {
  input::FlushKeyboard();
  EXPECT_FALSE(input::KeyWaiting());
  const uint8_t up[2] = {0, 72};
  EXPECT_TRUE(input::PushKey(up, 2));
  const uint8_t a = 'a';
  EXPECT_TRUE(input::PushKey(&a, 1));
  EXPECT_EQ(input::ReadKeyByte(), 0);
  EXPECT_EQ(input::ReadKeyByte(), 72);
  EXPECT_EQ(input::ReadKeyByte(), 'a');
  // Only accepted keys are counted. The loop ends because a full buffer refuses the 17th two-byte
  // key.
  int taken = 0;
  while (input::PushKey(up, 2)) ++taken;
  EXPECT_EQ(taken, 16);
  EXPECT_TRUE(input::KeyWaiting());
  input::FlushKeyboard();
  EXPECT_FALSE(input::KeyWaiting());
}

TEST(Keyboard, TypedTextBecomesCodePage437) {
  EXPECT_EQ(input::Cp437FromUtf8("a#+-"), "a#+-");
  EXPECT_EQ(input::Cp437FromUtf8("\xC3\xA9\xC3\x9C\xE2\x95\x94"), "\x82\x9A\xC9");  // é Ü ╔
  EXPECT_EQ(input::Cp437FromUtf8("\xE2\x82\xAC!"), "!");  // no euro sign in the code page
  EXPECT_EQ(input::Cp437FromUtf8("\xC3"), "");            // cut short
}

TEST(Keyboard, LetterScanCodes) {
  // Codes count along each keyboard row: Q is 16 and P, nine keys further, 25. Case does not
  // matter, and a character that is no letter gives 0.
  const std::pair<char, uint8_t> cases[] = {{'Q', 16}, {'p', 25}, {'A', 30}, {'L', 38},
                                            {'z', 44}, {'M', 50}, {'1', 0}};
  for (const auto& [letter, code] : cases) EXPECT_EQ(input::LetterScanCode(letter), code) << letter;
}

TEST(Clock, TimeOfDayIsHundredthsSinceMidnight) {
  const uint32_t now = input::TimeOfDay();
  // An hour has 60 * 60 * 100 = 360000 hundredths, so the value stays below 8640000.
  EXPECT_LT(now, 24u * 360000u);
}

}  // namespace
