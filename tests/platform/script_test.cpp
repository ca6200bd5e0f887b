// The scripted input backend: what each command gives the driver and the keyboard, and when.
#include <gtest/gtest.h>

#include <chrono>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "tests/support/temp_drive.h"

namespace {

// Feeds short command scripts to the input backend and checks what each command leaves in the key
// queue, the press counters, the button state or on disk. A test loads its script, lets a wait
// deliver the next command, then reads the result back through the calls a program would use.
// Script, keys and buttons belong to the input module and outlive a test, so the fixture clears
// them before each one. Order matters throughout: a wait can return without delivering anything
// while a key is unread, and a wait past the last command ends the process.
class Script : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
    // No key, press or held button that another test left.
    input::LoadScriptText("");
    input::MouseReset();
    input::ReleaseAllButtons();
    input::FlushKeyboard();
  }
  // The ASSERT returns from this helper alone, so a test whose script is refused is marked failed
  // but runs on. The mouse reset follows the load because its result depends on the script: after
  // "mouse off" it reports no mouse.
  void Load(const std::string& text) {
    ASSERT_TRUE(input::LoadScriptText(text));
    input::MouseReset();
    input::FlushKeyboard();
  }
};

// Empties the queue, so a second call without a wait between gives nothing. Keys without a
// character arrive as two bytes, 0 and then a scan code: Up is {0, 72}.
std::vector<uint8_t> Keys() {
  std::vector<uint8_t> bytes;
  while (input::KeyWaiting()) bytes.push_back(input::ReadKeyByte());
  return bytes;
}

// An empty byte list means the line is a valid script that types nothing.
struct KeyCase {
  const char* line;
  std::vector<uint8_t> bytes;
};

// Key names match in any case, but a single character keeps its own: L stays 'L' and y stays 'y'.
// Ctrl with a letter gives the letter's place in the alphabet, so Ctrl+Z is 26. The last case is é
// in UTF-8, two bytes in the script and the one byte 0x82 in code page 437.
TEST_F(Script, KeysGiveTheirBytes) {
  const KeyCase cases[] = {
      {"key L", {'L'}},      {"key y", {'y'}},         {"key #", {'#'}},
      {"key Enter", {13}},   {"key esc", {27}},        {"key TAB", {9}},
      {"key Backspace", {8}}, {"key Space", {32}},     {"key Up", {0, 72}},
      {"key Down", {0, 80}}, {"key Left", {0, 75}},    {"key Right", {0, 77}},
      {"key PgUp", {0, 73}}, {"key PgDn", {0, 81}},    {"key Ins", {0, 82}},
      {"key Del", {0, 83}},  {"key Home", {0, 71}},    {"key End", {0, 79}},
      {"key F1", {0, 59}},   {"key F10", {0, 68}},     {"key F11", {0, 133}},
      {"key F12", {0, 134}}, {"key Alt+Q", {0, 16}},   {"key alt+m", {0, 50}},
      {"key Ctrl+Z", {26}},  {"key ctrl+y", {25}},     {"key Ctrl+A", {1}},
      {"key \xC3\xA9", {0x82}},
  };
  for (const KeyCase& c : cases) {
    Load(c.line);
    input::WaitForInput();
    EXPECT_EQ(Keys(), c.bytes) << c.line;
  }
}

// Modifiers in any order and case give the window's codes; a combination without a code of its
// own gives the plain key, or nothing where the plain character would type.
TEST_F(Script, ModifiedKeysGiveTheWindowsCodes) {
  // Ctrl+! and Ctrl+Shift+1 are the same key press, so both give 184. Ctrl+Shift+Z has a code of
  // its own, 188, while Ctrl+Shift+a falls back to the 1 of Ctrl+A. Ctrl+Del falls back to plain
  // Del, but Ctrl+5 gives nothing, since its plain key would type a 5.
  const KeyCase cases[] = {
      {"key Shift+Tab", {0, 15}},       {"key shift+F6", {0, 89}},
      {"key Ctrl+F1", {0, 94}},         {"key Alt+F10", {0, 113}},
      {"key Shift+F11", {0, 135}},      {"key Shift+F12", {0, 136}},
      {"key Ctrl+Right", {0, 116}},     {"key CTRL+PgUp", {0, 132}},
      {"key Alt+PgUp", {0, 153}},       {"key Alt+Down", {0, 160}},
      {"key Shift+Up", {0, 170}},       {"key Shift+End", {0, 177}},
      {"key Alt+Enter", {0, 28}},       {"key Alt+1", {0, 120}},
      {"key Alt+0", {0, 129}},          {"key Alt+Shift+q", {0, 16}},
      {"key Ctrl+1", {0, 180}},         {"key Ctrl+4", {0, 183}},
      {"key Ctrl+Shift+1", {0, 184}},   {"key Shift+Ctrl+4", {0, 187}},
      {"key Ctrl+!", {0, 184}},         {"key Ctrl+Shift+Z", {0, 188}},
      {"key Ctrl+Shift+a", {1}},        {"key Ctrl+C", {3}},
      {"key Shift+a", {'A'}},           {"key Shift+1", {'!'}},
      {"key Shift+Enter", {13}},        {"key Ctrl+Del", {0, 83}},
      {"key Ctrl+Shift+Right", {0, 77}}, {"key Ctrl+F11", {0, 133}},
      {"key Ctrl+5", {}},               {"key Alt+-", {}},
      {"key Ctrl+Space", {}},           {"key Ctrl++", {}},
  };
  for (const KeyCase& c : cases) {
    Load(c.line);
    // Must return even for the lines that give no bytes; reading on to the end of the script would
    // exit the process.
    input::WaitForInput();
    EXPECT_EQ(Keys(), c.bytes) << c.line;
  }
}

TEST_F(Script, TextTypesOneCharacterEachWait) {
  // Five waits cover a, +, the space, B and Enter: the comment and the blank line use up no wait.
  Load("text a+ B\n# a comment\n\nkey Enter");
  std::vector<uint8_t> typed;
  for (int i = 0; i < 5; ++i) {
    input::WaitForInput();
    const std::vector<uint8_t> keys = Keys();
    ASSERT_EQ(keys.size(), 1u);
    typed.push_back(keys[0]);
  }
  EXPECT_EQ(typed, (std::vector<uint8_t>{'a', '+', ' ', 'B', 13}));
}

TEST_F(Script, WaitReturnsAtOnceWhileAKeyIsUnread) {
  Load("key A\nkey B");
  input::WaitForInput();
  // The unread A makes this wait return without touching the script, so B is not queued behind it.
  input::WaitForInput();
  EXPECT_EQ(Keys(), std::vector<uint8_t>{'A'});
}

TEST_F(Script, ClickIsOnePressAndARelease) {
  Load("click 100 50 right\nclick 7 8");
  input::WaitForInput();
  uint16_t x = 0, y = 0;
  // Starts at a value other than the expected 0, so the check shows that MouseState wrote it.
  uint8_t buttons = 9;
  input::MouseState(x, y, buttons);
  EXPECT_EQ(buttons, 0);
  // Buttons count from 0: left, right, middle. A click that names none is a left one, as the
  // second command shows.
  EXPECT_EQ(input::MousePressInfo(0, x, y), 0);
  EXPECT_EQ(input::MousePressInfo(1, x, y), 1);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  input::WaitForInput();
  EXPECT_EQ(input::MousePressInfo(0, x, y), 1);
  EXPECT_EQ(x, 7);
}

TEST_F(Script, DoubleClickSecondPressComesOnceTheFirstIsTaken) {
  Load("dclick 30 40 middle");
  input::WaitForInput();
  uint16_t x = 0, y = 0;
  EXPECT_EQ(input::MousePressInfo(0, x, y), 0);
  EXPECT_EQ(input::MousePressInfo(2, x, y), 1);
  input::PumpEvents();  // a poll, no wait for input
  // Asking about the other buttons must not use up the second press.
  EXPECT_EQ(input::MousePressInfo(0, x, y), 0);
  EXPECT_EQ(input::MousePressInfo(1, x, y), 0);
  // Asking for a button's presses also clears its count, so the double click reads as 1, 1 and
  // then 0, not as a single 2.
  EXPECT_EQ(input::MousePressInfo(2, x, y), 1);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(input::MousePressInfo(2, x, y), 0);
}

TEST_F(Script, HoldKeepsTheButtonDownForTheGivenReads) {
  Load("hold 10 20 3\nkey K");
  input::WaitForInput();
  uint16_t x = 0, y = 0;
  uint8_t buttons = 0;
  EXPECT_EQ(input::MousePressInfo(0, x, y), 1);
  for (int read = 1; read <= 3; ++read) {
    input::MouseState(x, y, buttons);
    EXPECT_EQ(buttons, 1) << read;
    // Leaves before another wait, so that the fourth read, below the loop, is the one that finds
    // the button up.
    if (read == 3) break;
    input::WaitForInput();  // the hold goes on while the buttons are read
    EXPECT_FALSE(input::KeyWaiting());
  }
  input::MouseState(x, y, buttons);
  EXPECT_EQ(buttons, 0);
  input::WaitForInput();
  EXPECT_EQ(Keys(), std::vector<uint8_t>{'K'});
}

TEST_F(Script, HoldEndsWhenTheProgramWaitsWithoutReadingTheButtons) {
  Load("hold 10 20 50 right\nkey K");
  // No MouseState call stands between these two waits, unlike in the test above, where a read
  // comes before each further wait. That ends the hold with its 50 reads unused, and the same wait
  // delivers K.
  input::WaitForInput();
  input::WaitForInput();  // a key wait: it does not look at the buttons
  uint16_t x = 0, y = 0;
  uint8_t buttons = 0;
  input::MouseState(x, y, buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(Keys(), std::vector<uint8_t>{'K'});
}

TEST_F(Script, DragMovesAlongTheLineOverTheReads) {
  Load("drag 0 0 30 60 3");
  input::WaitForInput();
  uint16_t x = 0, y = 0;
  uint8_t buttons = 0;
  EXPECT_EQ(input::MousePressInfo(0, x, y), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Read k of 3 gives the start plus k thirds of the way: 30 * 1 / 3 = 10 and 60 * 1 / 3 = 20. The
  // button is still down at the end point and comes up on the read after it.
  const int expected[][3] = {{10, 20, 1}, {20, 40, 1}, {30, 60, 1}, {30, 60, 0}};
  for (const auto& e : expected) {
    input::MouseState(x, y, buttons);
    EXPECT_EQ(x, e[0]);
    EXPECT_EQ(y, e[1]);
    EXPECT_EQ(buttons, e[2]);
  }
}

TEST_F(Script, MoveOnlyMovesThePointer) {
  Load("move 600 470");
  input::WaitForInput();
  uint16_t x = 0, y = 0;
  uint8_t buttons = 0;
  input::MouseState(x, y, buttons);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 470);
  EXPECT_EQ(input::MousePressInfo(0, x, y), 0);
}

TEST_F(Script, ShotIsTakenWhenDeliveredAndTheNextCommandFollows) {
  const std::string path = ScratchPath("traxel_script_shot.png");
  // Removes a picture left by an earlier run, which would otherwise pass for this one's.
  std::remove(path.c_str());
  Load("shot " + path + "\nkey Z");
  gfx::PutPixel(5, 5, gfx::kLightRed);
  input::WaitForInput();
  gfx::PutPixel(5, 5, gfx::kBlack);
  EXPECT_EQ(Keys(), std::vector<uint8_t>{'Z'});
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.good());
  char signature[8] = {};
  file.read(signature, 8);
  // A PNG file starts with one non-text byte and then these three letters, hence the offset of 1.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  std::remove(path.c_str());
}

TEST_F(Script, MouseOffOnTheFirstLineOnly) {
  Load("# no mouse\nmouse off\nkey A");
  EXPECT_FALSE(input::MouseReset());
  EXPECT_FALSE(input::MousePointerVisible());
  // The directive stays in the remaining script after it has taken effect; the comment is dropped
  // and the last line gains its newline.
  EXPECT_EQ(input::RemainingScript(), "mouse off\nkey A\n");
  EXPECT_FALSE(input::LoadScriptText("key A\nmouse off"));
  Load("key A");
  EXPECT_TRUE(input::MouseReset());
}

TEST_F(Script, BadScriptsAreRefusedAndKeepThePendingOne) {
  Load("key P");
  // Besides unknown commands, these are names that match only in part, missing or surplus
  // arguments, and counts that are negative or not numbers.
  const char* bad[] = {"jump 1 2",       "key",          "key Enterr",     "key Alt+Up+",
                       "key Ctrl+Enterr", "key Ctrl+",    "click 1",        "click 1 2 up", "click x 2",      "hold 1 2",
                       "hold 1 2 -1",    "drag 1 2 3 4", "move 1 2 left",  "shot",
                       "click 1 2 left left", "wait", "wait -1", "wait 5 left"};
  for (const char* line : bad) EXPECT_FALSE(input::LoadScriptText(line)) << line;
  input::WaitForInput();
  EXPECT_EQ(Keys(), std::vector<uint8_t>{'P'});
}

TEST_F(Script, LinesOfOnlyOtherWhiteSpaceAreBlank) {
  // Were one of these lines taken for a command, the load would be refused. The carriage return
  // after A must go too, or it would become part of the key's name.
  Load("\f\n\v\n\r\r\n \t\f\v\r\nkey A\r\n");
  input::WaitForInput();
  EXPECT_EQ(Keys(), std::vector<uint8_t>{'A'});
}

int g_ticks = 0;

TEST_F(Script, WaitLetsRealTimePassWithTheTickerRunningThenDeliversTheNextCommand) {
  Load("wait 150\nkey B");
  g_ticks = 0;
  input::SetWaitTicker([] { ++g_ticks; }, 20);
  const auto start = std::chrono::steady_clock::now();
  input::WaitForInput();
  const auto waited = std::chrono::steady_clock::now() - start;
  // Taken out before the checks, since the ticker would otherwise stay set for the tests that
  // follow.
  input::SetWaitTicker(nullptr, 0);
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_EQ(Keys(), std::vector<uint8_t>{'B'});
  EXPECT_GE(g_ticks, 3) << "the ticker did not run while the script waited";
}

TEST_F(Script, RemainingScriptIsTheUndeliveredRest) {
  // The escape \xA9 ends at the l, which is no hex digit; a letter from a to f there would be read
  // as part of it.
  Load("key A\ntext h\xC3\xA9llo\nclick 1 2");
  std::vector<uint8_t> typed;
  for (int i = 0; i < 3; ++i) {
    input::WaitForInput();
    for (uint8_t byte : Keys()) typed.push_back(byte);
  }
  EXPECT_EQ(typed, (std::vector<uint8_t>{'A', 'h', 0x82}));
  // A text line delivered in part comes back as a text command with the characters still to type.
  EXPECT_EQ(input::RemainingScript(), "text llo\nclick 1 2\n");
}

TEST_F(Script, WaitingAfterTheLastCommandEndsTheProgram) {
  Load("key A");
  input::WaitForInput();
  // Empties the queue, because an unread A would let the next wait return instead of reaching the
  // end of the script.
  Keys();
  EXPECT_EXIT(input::WaitForInput(), testing::ExitedWithCode(3), "input script ended");
}

TEST_F(Script, LoadsAScriptFile) {
  const std::string path = ScratchPath("traxel_script.txt");
  // The unnamed stream is destroyed at the end of this statement, which writes and closes the file
  // before it is loaded.
  std::ofstream(path) << "key Q\r\n";
  ASSERT_TRUE(input::LoadScriptFile(path));
  input::WaitForInput();
  EXPECT_EQ(Keys(), std::vector<uint8_t>{'Q'});
  std::remove(path.c_str());
  EXPECT_FALSE(input::LoadScriptFile(path));
}

}  // namespace
