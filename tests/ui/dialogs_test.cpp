// Message, prompt and input boxes answered by scripted keys: what they return, that they leave
// the screen exactly as it was, and the title bar and text-mode helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text_screen.h"
#include "ui/dialogs.h"
#include "tests/support/screen_text.h"
#include "ui/events.h"
#include "tests/support/temp_drive.h"

namespace {

std::vector<uint8_t> Snapshot() {
  return std::vector<uint8_t>(gfx::Pixels(), gfx::Pixels() + gfx::kWidth * gfx::kHeight);
}

// A screen where every pixel differs from its neighbours, so a box restored one pixel off or
// one pixel short shows.
class Boxes : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
    for (int y = 0; y < gfx::kHeight; ++y) {
      for (int x = 0; x < gfx::kWidth; ++x) gfx::PutPixel(x, y, static_cast<uint8_t>((x * 3 + y * 5) % 16));
    }
    before_ = Snapshot();
  }
  void Script(const std::string& text) {
    ASSERT_TRUE(input::LoadScriptText(text));
    MouseDetect();
    input::FlushKeyboard();
  }
  void ExpectScreenUnchanged() {
    const std::vector<uint8_t> after = Snapshot();
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i] != before_[i] && ++changed <= 3) {
        ADD_FAILURE() << "pixel (" << i % gfx::kWidth << ", " << i / gfx::kWidth << ") changed";
      }
    }
    EXPECT_EQ(changed, 0);
  }
  std::vector<uint8_t> before_;
};

TEST_F(Boxes, MessageKeyReturnsTheKeyUpperCasedAndRestoresTheScreen) {
  Script("key y\n");
  const bool visible = input::MousePointerVisible();
  EXPECT_EQ(MessageKey(100, 200, "Are you Sure (Y/N) ?"), 'Y');
  ExpectScreenUnchanged();
  EXPECT_EQ(input::MousePointerVisible(), visible);
}

// The scan code of a key without a character goes with it: the screen under the message
// would read it as a letter (Down as "P", PgDn as "Q").
TEST_F(Boxes, MessageKeyTakesAKeyWithoutACharacterWhole) {
  Script("key Up\nkey PgDn\n");
  EXPECT_EQ(MessageKey(100, 200, "Press a key"), 0);
  EXPECT_FALSE(input::KeyWaiting());
  EXPECT_EQ(MessageKey(100, 200, "Press a key"), 0);
  EXPECT_FALSE(input::KeyWaiting());
  ExpectScreenUnchanged();
}

TEST_F(Boxes, MessagePromptLeavesItsKeyUnread) {
  Script("key a\n");
  MessagePrompt(10, 25, "Enter New Mod Name");
  ASSERT_TRUE(input::KeyWaiting());
  EXPECT_EQ(input::ReadKeyByte(), 'a');
  ExpectScreenUnchanged();
}

TEST_F(Boxes, BoxesOverTheScreenEdgeRestoreWhatIsOnTheScreen) {
  Script("key n\nkey x\n");
  EXPECT_EQ(MessageKey(600, 470, "A message far too long for this corner"), 'N');
  ExpectScreenUnchanged();
  MessagePrompt(0, 0, "Top left");
  ExpectScreenUnchanged();
}

// A message wider than the screen from its place goes on in lines broken at blanks (a word
// longer than a line is cut), all of it inside the screen.
TEST_F(Boxes, ALongMessageWrapsInsideTheScreen) {
  const std::string shot = testing::TempDir() + "wrapped_message.png";
  Script("shot " + shot + "\nkey x\n");
  const std::string first = "No audio device: " + std::string(40, 'r') + " and more words";
  EXPECT_EQ(MessageKey(20, 50, first + " " + std::string(90, 'w')), 'X');
  ExpectScreenUnchanged();
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 23, 56, first, gfx::kWhite));
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 23, 66, std::string(76, 'w'), gfx::kWhite));
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 23, 76, std::string(14, 'w'), gfx::kWhite));
}

struct InputCase {
  const char* name;
  uint16_t max_length;
  const char* script;
  std::string result;
};

class InputBox : public Boxes, public testing::WithParamInterface<InputCase> {};

TEST_P(InputBox, GivesTheTextTypedAndRestoresTheScreen) {
  const InputCase& c = GetParam();
  Script(c.script);
  EXPECT_EQ(InputText(50, 200, c.max_length), c.result);
  ExpectScreenUnchanged();
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputBox,
    testing::Values(
        InputCase{"CutAtTheMaximum", 2, "text 123\nkey Enter\n", "12"},
        InputCase{"EscEmpties", 10, "text abc\nkey Esc\n", ""},
        InputCase{"BackspaceOnEmptyDoesNothing", 10, "key Backspace\ntext ab\nkey Enter\n", "ab"},
        InputCase{"BackspaceDeletesTheLast", 10, "text abc\nkey Backspace\nkey Enter\n", "ab"},
        InputCase{"NoUpperCasing", 10, "text aB c\nkey Enter\n", "aB c"},
        InputCase{"BackspaceThenRoomAgain", 2, "text 12\nkey Backspace\ntext 34\nkey Enter\n", "13"},
        // Line editing: the cursor keys move, Del and Backspace delete, typing inserts.
        InputCase{"LeftThenTypeInserts", 10, "text abd\nkey Left\ntext c\nkey Enter\n", "abcd"},
        InputCase{"HomeTypesAtTheStart", 10, "text bc\nkey Home\ntext a\nkey Enter\n", "abc"},
        InputCase{"EndGoesBackToTheEnd", 10, "text ab\nkey Home\nkey End\ntext c\nkey Enter\n",
                  "abc"},
        InputCase{"DelTakesTheCharacterUnderTheCursor", 10,
                  "text abc\nkey Home\nkey Del\nkey Enter\n", "bc"},
        InputCase{"DelAtTheEndDoesNothing", 10, "text ab\nkey Del\nkey Enter\n", "ab"},
        InputCase{"BackspaceInTheMiddle", 10, "text abc\nkey Left\nkey Backspace\nkey Enter\n",
                  "ac"},
        InputCase{"CursorStopsAtBothEnds", 10,
                  "text b\nkey Right\nkey Left\nkey Left\ntext a\nkey End\nkey Right\ntext c\n"
                  "key Enter\n",
                  "abc"},
        InputCase{"InsertingStopsAtTheMaximum", 3, "text abc\nkey Home\ntext x\nkey Enter\n", "abc"},
        // No key types a character it does not stand for.
        InputCase{"OtherKeysTypeNothing", 5,
                  "key Up\nkey PgDn\nkey F1\nkey Ins\nkey Tab\nkey Alt+X\ntext a\nkey Enter\n", "a"},
        InputCase{"EnterAtOnce", 22, "key Enter\n", ""},
        InputCase{"CtrlLettersTypeNothing", 5, "text a\nkey Ctrl+Z\nkey Ctrl+Y\ntext b\nkey Enter\n",
                  "ab"},
        // Code page 437 byte 255 (a no-break space) marks "no byte read": it is never typed.
        InputCase{"Byte255IsNeverTaken", 5, "key \xC2\xA0\ntext a\nkey Enter\n", "a"}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// What the box shows while it is open, after typing in the middle and deleting there.
TEST_F(Boxes, EditedTextIsRedrawnInPlace) {
  const std::string shot = ScratchPath("input_box_edit.png");
  Script("text abd\nkey Left\ntext c\nkey Home\nkey Del\nshot " + shot + "\nkey Enter\n");
  EXPECT_EQ(InputText(50, 200, 10), "bcd");
  // The cursor stands on "b", drawn black on white; the rest white on black.
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 53, 206, "b", gfx::kBlack));
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 61, 206, "cd", gfx::kWhite));
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 77, 206, "  ", gfx::kWhite));
  ExpectScreenUnchanged();
}

TEST_F(Boxes, ThePromptKeyBecomesTheFirstInputCharacter) {
  Script("key h\ntext i\nkey Enter\n");
  MessagePrompt(10, 25, "Enter New Mod Name");
  EXPECT_EQ(InputText(10, 25, 20), "hi");
  ExpectScreenUnchanged();
}

TEST_F(Boxes, KeysWithoutACharacterAreNoAnswer) {
  Script("key F5\nkey Down\nkey F8\nkey n\n");
  EXPECT_EQ(AnswerKey(100, 200, "Wipe from Memory (Y/N) ?"), 'N');
  EXPECT_FALSE(input::KeyWaiting());
  ExpectScreenUnchanged();
}

TEST_F(Boxes, AskYesNoAsksUntilYOrN) {
  Script("key x\nkey Down\nkey n\nkey y\n");
  EXPECT_FALSE(AskYesNo(100, 200, "Sure (Y/N) ?"));
  EXPECT_TRUE(AskYesNo(100, 200, "Sure (Y/N) ?"));
  EXPECT_FALSE(input::KeyWaiting());
  ExpectScreenUnchanged();
}

TEST_F(Boxes, TitleBarClearsTheScreen) {
  DrawTitleBar();
  EXPECT_EQ(gfx::GetPixel(300, 0), gfx::kBlue);
  EXPECT_EQ(gfx::GetPixel(2, 16), gfx::kBlue);
  EXPECT_EQ(gfx::GetPixel(300, 17), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(639, 479), gfx::kBlack);
  EXPECT_EQ(gfx::GetPixel(576, 1), gfx::kBlack);      // the " Quit" button's outline
  EXPECT_EQ(gfx::GetPixel(577, 2), gfx::kWhite);      // and its bevel
  EXPECT_EQ(gfx::GetPixel(575, 8), gfx::kBlue);
}

TEST_F(Boxes, SpinnerCyclesThroughFourCharactersAndClearsOtherwise) {
  const char expected[] = "-/|\\-/|\\";
  for (int phase = 1; phase <= 9; ++phase) {
    DrawSpinner(phase, 100, 100, 2);
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = phase <= 8 ? gfx::Glyph(static_cast<uint8_t>(expected[phase - 1]))[row] : 0;
      for (int col = 0; col < 8; ++col) {
        const uint8_t want = (bits & (0x80 >> col)) ? gfx::kWhite : gfx::kBlack;
        ASSERT_EQ(gfx::GetPixel(116 + col, 100 + row), want) << "phase " << phase;
      }
    }
    EXPECT_EQ(gfx::GetPixel(124, 108), gfx::kBlack);  // the clear covers one pixel more
  }
}

TEST(TextMode, PressAnyKeyNeitherWritesNorWaitsWithoutATerminal) {
  if (textscreen::WaitsForKeys()) GTEST_SKIP() << "standard output is a terminal";
  textscreen::GotoXY(1, 5);
  const std::string row = textscreen::RowText(5);
  PressAnyKey();
  EXPECT_EQ(textscreen::RowText(5), row);
}

TEST(TextMode, CursorShapeRoundTrip) {
  const uint16_t saved = SaveCursorShape();
  SetCursorLines(32, 32);  // bit 5 of the start line hides the cursor
  EXPECT_EQ(SaveCursorShape(), 0x2020);
  RestoreCursorShape(saved);
  EXPECT_EQ(SaveCursorShape(), saved);
}

}  // namespace
