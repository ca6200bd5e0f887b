// The text screen: the code page 437 table, terminal key sequences, window, wrapping and
// scrolling in the buffer, plain output on a pipe, and key waits from standard input or a script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/input.h"
#include "platform/text_screen.h"
#include "tests/support/temp_drive.h"

namespace {

using textscreen::CellAt;
using textscreen::RowText;

std::string Key(uint8_t scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

void ResetScreen() {
  textscreen::Window(1, 1, 80, 25);
  textscreen::TextColour(7);
  textscreen::TextBackground(0);
  textscreen::ClearWindow();
}

TEST(CodePage437, ShowsAsUtf8) {
  EXPECT_EQ(textscreen::Utf8FromCp437("\xC9\xCD\xBB\xBA\xC8\xBC"), "╔═╗║╚╝");
  EXPECT_EQ(textscreen::Utf8FromCp437("Mod \x18\x19"), "Mod ↑↓");
  EXPECT_EQ(textscreen::Utf8FromCp437(std::string("\0\x01\x7F\xE1\xFF", 5)), " ☺⌂ß\u00A0");
  EXPECT_EQ(textscreen::Utf8FromCp437("\x80\x9B\xB0\xDB\xF0\xFE"), "Ç¢░█≡■");
  std::set<std::string> seen;  // every byte but 0 is its own character
  for (int byte = 1; byte < 256; ++byte)
    EXPECT_TRUE(seen.insert(textscreen::Utf8FromCp437(std::string(1, static_cast<char>(byte))))
                    .second)
        << byte;
}

TEST(TerminalKeys, EscapeSequencesBecomeScanCodes) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[A", Key(72)},   {"\x1b[B", Key(80)},   {"\x1b[D", Key(75)},   {"\x1b[C", Key(77)},
      {"\x1bOA", Key(72)},   {"\x1b[5~", Key(73)},  {"\x1b[6~", Key(81)},  {"\x1b[2~", Key(82)},
      {"\x1b[3~", Key(83)},  {"\x1b[H", Key(71)},   {"\x1b[1~", Key(71)},  {"\x1b[F", Key(79)},
      {"\x1b[4~", Key(79)},  {"\x1bOP", Key(59)},   {"\x1bOS", Key(62)},   {"\x1b[15~", Key(63)},
      {"\x1b[21~", Key(68)}, {"\x1b[23~", Key(133)}, {"\x1b[24~", Key(134)}, {"\x1b[[A", Key(59)},
      {"\x1b[1;5C", Key(116)},  {"\x1b[1;2A", Key(170)}, {"\x1b[5;3~", Key(153)},  // modifiers
      {"\x1b[15;2~", Key(88)},  {"\x1b[1;2Q", Key(85)},  {"\x1b[Z", Key(15)},
      {"\x1b[1;6C", Key(77)},   // a combination without a code of its own is the plain key
      {"\x1b" "1", Key(120)},   {"\x03", ""},            // Alt+1; Ctrl+C stays ignored
      {"\x1bq", Key(16)},      {"\x1bM", Key(50)},   // Alt+letter
      {"\x1b", "\x1b"},        {"\x1b\x1b", "\x1b\x1b"},
      {"\r", "\r"},            {"\n", "\r"},         {"\x7f", "\b"},        {"\t", "\t"},
      {"a\x1b[Bb", "a" + Key(80) + "b"},
      {"caf\xc3\xa9", "caf\x82"},  // typed text in code page 437
      {"\x1b[99~", ""},            // unknown keys are dropped
      {"\x1b[", "\x1b["},          // a sequence cut short is Esc and what followed
  };
  for (const auto& [bytes, keys] : cases)
    EXPECT_EQ(textscreen::KeysFromTerminal(bytes), keys) << testing::PrintToString(bytes);
}

TEST(TextBuffer, WindowPositionsColoursAndClear) {
  ResetScreen();
  textscreen::Window(10, 5, 20, 8);
  EXPECT_EQ(textscreen::WhereX(), 1);
  textscreen::TextBackground(1);
  textscreen::TextColour(15);
  textscreen::ClearWindow();
  EXPECT_EQ(CellAt(10, 5).background, 1);
  EXPECT_EQ(CellAt(20, 8).background, 1);
  EXPECT_EQ(CellAt(21, 8).background, 0);
  EXPECT_EQ(CellAt(10, 9).background, 0);
  textscreen::GotoXY(2, 3);
  textscreen::Write("abc");
  EXPECT_EQ(CellAt(11, 7).character, 'a');
  EXPECT_EQ(CellAt(13, 7).foreground, 15);
  EXPECT_EQ(textscreen::WhereX(), 5);
  EXPECT_EQ(textscreen::WhereY(), 3);
  textscreen::GotoXY(12, 1);  // outside the window: ignored
  EXPECT_EQ(textscreen::WhereX(), 5);
  textscreen::Window(0, 1, 90, 25);  // not a window: ignored
  textscreen::Write("d");
  EXPECT_EQ(CellAt(14, 7).character, 'd');
  textscreen::TextColour(0x8E);  // blink is not kept
  textscreen::TextBackground(9);
  textscreen::Write("e");
  EXPECT_EQ(CellAt(15, 7).foreground, 14);
  EXPECT_EQ(CellAt(15, 7).background, 1);
  EXPECT_EQ(CellAt(0, 7).character, ' ');
  EXPECT_EQ(RowText(26), "");
  ResetScreen();
}

TEST(TextBuffer, WritesWrapAndScrollInsideTheWindow) {
  ResetScreen();
  textscreen::GotoXY(1, 1);
  textscreen::Write("outside");
  textscreen::Window(5, 2, 9, 4);  // 5 columns, 3 rows
  textscreen::Write("abcdefg");
  EXPECT_EQ(RowText(2).substr(4, 5), "abcde");
  EXPECT_EQ(RowText(3).substr(4, 2), "fg");
  textscreen::WriteLine("h");
  textscreen::WriteLine("row3");
  textscreen::WriteLine("row4");  // the window scrolls; the rest of the screen does not
  EXPECT_EQ(RowText(1).substr(0, 7), "outside");
  EXPECT_EQ(RowText(2).substr(4, 5), "row3 ");
  EXPECT_EQ(RowText(3).substr(4, 5), "row4 ");
  EXPECT_EQ(RowText(4).substr(4, 5), "     ");
  EXPECT_EQ(textscreen::WhereY(), 3);
  EXPECT_EQ(textscreen::WhereX(), 1);
  ResetScreen();
  textscreen::GotoXY(80, 25);
  textscreen::Write("Z");  // the last cell scrolls the whole screen, as on the PC
  EXPECT_EQ(RowText(24)[79], 'Z');
  ResetScreen();
}

TEST(PlainOutput, WriteLineTextGoesOutPositionedWritesDoNot) {
  ResetScreen();
  EXPECT_FALSE(textscreen::IsTerminal());
  EXPECT_FALSE(textscreen::WaitsForKeys());
  testing::internal::CaptureStdout();
  textscreen::WriteLine();
  textscreen::Write("Sample Name is ");
  textscreen::WriteLine("On.");
  textscreen::GotoXY(36, 7);
  textscreen::Write("450");
  textscreen::GotoXY(1, 10);
  textscreen::WriteLine("\xC9\xCD\xBB");
  textscreen::Write("two\nlines");
  textscreen::GotoXY(1, 12);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nSample Name is On.\n╔═╗\ntwo\n");
  EXPECT_EQ(RowText(7).substr(35, 3), "450");
  ResetScreen();
}

TEST(PlainKeys, ReadStandardInputAndDoNotBlockAtItsEnd) {
  TempDrive drive;
  ASSERT_TRUE(drive.WriteHostFile("keys", "y\n\x1b[A"));
  const std::string keys = drive.HostPath("keys");
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no script from other tests
  EXPECT_EXIT(
      {
        if (!std::freopen(keys.c_str(), "r", stdin)) std::exit(10);
        if (!textscreen::KeyWaiting()) std::exit(11);
        if (textscreen::ReadKey() != 'y' || textscreen::ReadKey() != '\r') std::exit(12);
        if (textscreen::ReadKey() != 0 || textscreen::ReadKey() != 72) std::exit(13);
        if (textscreen::KeyWaiting()) std::exit(14);
        if (textscreen::ReadKey() != '\r') std::exit(15);  // the end answers like Enter
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ScriptKeys, AnswerTheTextModeWaits) {
  ASSERT_TRUE(input::LoadScriptText("key A\nkey Up\n"));
  EXPECT_EQ(textscreen::ReadKey(), 'A');
  EXPECT_EQ(textscreen::ReadKey(), 0);
  EXPECT_EQ(textscreen::ReadKey(), 72);
  EXPECT_FALSE(textscreen::KeyWaiting());
}

}  // namespace
