// The 80 x 25 text screen: a cell buffer with window, cursor and colours, shown on the
// terminal with ANSI escapes (code page 437 as UTF-8) or, when standard output is not a
// terminal, written as plain lines. Positions are (column, row) from 1, relative to the window.
#pragma once

#include <cstdint>
#include <string>

namespace textscreen {

struct Cell {
  uint8_t character = ' ';
  uint8_t foreground = 7;
  uint8_t background = 0;
};

constexpr int kColumns = 80;
constexpr int kRows = 25;

// Sets up the terminal (raw keys, hidden cursor) when standard output is one; Restore undoes it
// and is safe to call more than once.
void Init();
void Restore();
bool IsTerminal();

void GotoXY(int column, int row);
int WhereX();
int WhereY();
void Window(int column1, int row1, int column2, int row2);
void ClearWindow();
void TextColour(uint8_t foreground);
void TextBackground(uint8_t background);
void Write(const std::string& text);      // code page 437 bytes
void WriteLine(const std::string& text = "");
void SetCursorVisible(bool visible);
// The text mode set again after the graphics screen: whole-screen window, light grey on
// black, cleared, cursor home.
void ClearForTextMode();

// Key waits of the text mode: they read the same keyboard as the graphics screen (terminal,
// or script). On a plain output KeyWaiting is false at the end of standard input.
bool KeyWaiting();
uint8_t ReadKey();
// PressAnyKey neither writes nor waits when the output is not a terminal.
bool WaitsForKeys();

const Cell& CellAt(int column, int row);  // absolute screen position, from 1
std::string RowText(int row);             // the 80 characters of one row, for tests

// Code page 437 bytes as UTF-8 (the glyphs of 1..31 and 127 included, 0 as a blank).
std::string Utf8FromCp437(const std::string& bytes);
// What a burst of terminal input means as BIOS key bytes: characters as code page 437, keys
// without one as 0 and their PC scan code (escape sequences of arrows, PgUp/PgDn, Ins, Del,
// Home, End, F1..F12; Esc and a letter as Alt+letter). A lone Esc is 27.
std::string KeysFromTerminal(const std::string& bytes);

}  // namespace textscreen
