// Message, prompt and input boxes that save the screen area they cover and put it back, the
// title bar, and the text-mode helpers (the "Press any key." prompt, the text cursor). Keys come
// from the keyboard buffer of the input layer; the pixels from the graphics layer.
#include "ui/dialogs.h"

#include <algorithm>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text_screen.h"
#include "ui/events.h"
#include "ui/text.h"
#include "ui/widgets.h"

namespace {

constexpr uint8_t kBackspace = 8;
// 255 marks "no byte read" in the input box's wait, so that byte is never typed.
constexpr uint8_t kNoByte = 255;
// Scan codes of the input box's editing keys.
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kHome = 71;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDelete = 83;
// The spinner turns by the clock: one phase an eighth of a second, whatever the machine.
constexpr int kSpinnerPhaseMilliseconds = 125;


// The copy of the screen under an open box, clipped to the screen.
using SavedArea = gfx::SavedPixels;

int TextWidth(const std::string& text) { return 8 * static_cast<int>(text.size()); }

// A black panel in a five-pixel red border, for lines of text; the panel is cells_width pixels
// plus 3 wide.
SavedArea OpenBox(int x, int y, int cells_width, int lines = 1) {
  const int more = 10 * (lines - 1);
  SavedArea area = gfx::SavePixels(x - 5, y - 5, x + cells_width + 8, y + 25 + more);
  gfx::SetFillColour(gfx::kRed);
  gfx::Bar(x - 5, y - 5, x + cells_width + 8, y + 25 + more);
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(x, y, x + cells_width + 3, y + 20 + more);
  return area;
}

// The text as lines that fit on the screen from x: one line when it fits, else broken at
// blanks (a word longer than a line is cut).
std::vector<std::string> MessageLines(int x, const std::string& text) {
  const std::size_t most = static_cast<std::size_t>(std::max((gfx::kWidth - 9 - x) / 8, 1));
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > most) {
    const std::size_t blank = rest.rfind(' ', most);
    const bool at_blank = blank != std::string::npos && blank > 0;
    lines.push_back(rest.substr(0, at_blank ? blank : most));
    rest.erase(0, at_blank ? blank + 1 : most);
  }
  lines.push_back(rest);
  return lines;
}

SavedArea OpenMessage(int x, int y, const std::string& text) {
  MouseHide();
  const std::vector<std::string> lines = MessageLines(x, text);
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, TextWidth(line));
  SavedArea area = OpenBox(x, y, widest, static_cast<int>(lines.size()));
  gfx::SetColour(gfx::kWhite);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    gfx::OutText(x + 3, y + 6 + 10 * static_cast<int>(k), lines[k]);
  }
  return area;
}

void CloseBox(const SavedArea& area) {
  gfx::RestorePixels(area);
  MouseShow();
}

void WaitForKey() {
  while (!input::KeyWaiting()) input::WaitForInput();
}

// One spinner phase, ending early when a byte is read. It sleeps on the input queue for the
// phase instead of polling it away, so an open box costs next to no processor time. A script
// types only where the program waits for input, so with one the caller waits for it instead.
uint8_t WaitPhase() {
  if (!input::KeyWaiting() && !input::ScriptActive()) {
    input::WaitForKey(kSpinnerPhaseMilliseconds);
  }
  return input::KeyWaiting() ? input::ReadKeyByte() : kNoByte;
}

// Reads the rest of a key that began with 0: its scan code, or kNoByte for a lone 0.
uint8_t ReadScanCode() {
  return input::KeyWaiting() ? input::ReadKeyByte() : kNoByte;
}

// The input box's line: the text, the cursor's place in it, and where it is drawn.
struct InputLine {
  std::string text;
  size_t cursor = 0;
  int x = 0;  // of the first cell
  int y = 0;
  uint16_t max_length = 0;
  bool offered = false;  // the text is the caller's offer: a typed character replaces it
};

// One cell as it stands, cleared exactly: a character in white, or nothing.
void DrawTextCell(const InputLine& line, size_t cell) {
  const int cell_x = line.x + 8 * static_cast<int>(cell);
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(cell_x, line.y, cell_x + 7, line.y + 7);
  if (cell < line.text.size()) {
    gfx::SetColour(gfx::kWhite);
    gfx::OutText(cell_x, line.y, std::string(1, line.text[cell]));
  }
}

// The cursor inside the text: its character black on white. At the end the spinner shows.
void DrawCursorCell(const InputLine& line) {
  const int cell_x = line.x + 8 * static_cast<int>(line.cursor);
  gfx::SetFillColour(gfx::kWhite);
  gfx::Bar(cell_x, line.y, cell_x + 7, line.y + 7);
  gfx::SetColour(gfx::kBlack);
  gfx::OutText(cell_x, line.y, std::string(1, line.text[line.cursor]));
  gfx::SetColour(gfx::kWhite);
}

// Redraws the cells from `from` to one past the end of the text (the spinner's old place).
void DrawFrom(const InputLine& line, size_t from) {
  for (size_t cell = from; cell <= line.text.size() + 1 && cell <= line.max_length; ++cell) {
    DrawTextCell(line, cell);
  }
}

void MoveCursor(InputLine& line, size_t to) {
  if (to == line.cursor) return;
  DrawTextCell(line, line.cursor);
  line.cursor = to;
}

// The keys without a character: the cursor keys and Del edit; any other is dropped whole.
void EditKey(InputLine& line, uint8_t scan_code) {
  switch (scan_code) {
    case kLeft:
      if (line.cursor > 0) MoveCursor(line, line.cursor - 1);
      break;
    case kRight:
      if (line.cursor < line.text.size()) MoveCursor(line, line.cursor + 1);
      break;
    case kHome: MoveCursor(line, 0); break;
    case kEnd: MoveCursor(line, line.text.size()); break;
    case kDelete:
      if (line.cursor < line.text.size()) {
        line.text.erase(line.cursor, 1);
        DrawFrom(line, line.cursor);
      }
      break;
    default: break;
  }
}

void Backspace(InputLine& line) {
  if (line.cursor == 0) return;
  if (line.cursor == line.text.size()) {
    // At the end: the spinner's cell and the last character's, as the box always did.
    const int cell = static_cast<int>(line.cursor);
    line.text.pop_back();
    ClearCell(line.x, line.y, cell);
    ClearCell(line.x, line.y, cell - 1);
    line.cursor = line.text.size();
    return;
  }
  line.text.erase(line.cursor - 1, 1);
  --line.cursor;
  DrawFrom(line, line.cursor);
}

void Insert(InputLine& line, uint8_t byte) {
  if (line.text.size() >= line.max_length) return;
  if (line.cursor == line.text.size()) {
    const int cell = static_cast<int>(line.cursor);
    ClearCell(line.x, line.y, cell);
    gfx::SetColour(gfx::kWhite);
    gfx::OutText(line.x + 8 * cell, line.y, std::string(1, static_cast<char>(byte)));
    line.text.push_back(static_cast<char>(byte));
    line.cursor = line.text.size();
    return;
  }
  line.text.insert(line.cursor, 1, static_cast<char>(byte));
  DrawFrom(line, line.cursor);
  ++line.cursor;
}

// The cursor shape as the video BIOS holds it: start line high, end line low. A text cursor
// is hidden while bit 5 of the start line is set.
uint16_t cursor_shape = 0x0607;

void ApplyCursorShape(uint16_t shape) {
  cursor_shape = shape;
  textscreen::SetCursorVisible(((shape >> 8) & 0x20) == 0);
}

}  // namespace

// The key that answers a message is taken whole: a key without a character gives 0 and its
// scan code goes with it, so the screen underneath never reads it as a letter.
uint8_t MessageKey(int x, int y, const std::string& text) {
  SavedArea area = OpenMessage(x, y, text);
  WaitForKey();
  const uint8_t key = static_cast<uint8_t>(UpperCaseChar(static_cast<char>(input::ReadKeyByte())));
  if (key == 0) ReadScanCode();
  CloseBox(area);
  return key;
}

uint8_t AnswerKey(int x, int y, const std::string& question) {
  for (;;) {
    const uint8_t key = MessageKey(x, y, question);
    if (key != 0) return key;
  }
}

void MessagePrompt(int x, int y, const std::string& text) {
  SavedArea area = OpenMessage(x, y, text);
  input::SetPromptOpen(true);
  WaitForKey();
  input::SetPromptOpen(false);
  CloseBox(area);
}

std::string InputText(int x, int y, uint16_t max_length) { return InputText(x, y, max_length, ""); }

std::string InputText(int x, int y, uint16_t max_length, const std::string& offer) {
  MouseHide();
  input::SetPromptOpen(true);
  InputLine line;
  line.x = x + 3;
  line.y = y + 6;
  line.max_length = max_length;
  line.text = offer.substr(0, max_length);
  line.cursor = line.text.size();
  line.offered = !line.text.empty();
  SavedArea area = OpenBox(x, y, 8 * max_length + 8);
  DrawFrom(line, 0);
  int phase = 1;
  for (;;) {
    if (line.cursor == line.text.size()) {
      DrawSpinner(phase, line.x, line.y, static_cast<int>(line.cursor));
      phase = phase % 8 + 1;
    } else {
      DrawCursorCell(line);
    }
    const uint8_t byte = WaitPhase();
    if (byte == kNoByte) {
      if (input::ScriptActive()) input::WaitForInput();
      continue;
    }
    if (byte == kEnter) break;
    if (byte == kEsc) {
      line.text.clear();
      break;
    }
    if (byte >= 32 && line.offered) {
      line.text.clear();
      line.cursor = 0;
      DrawFrom(line, 0);
    }
    line.offered = false;
    if (byte == 0) {
      EditKey(line, ReadScanCode());
    } else if (byte == kBackspace) {
      Backspace(line);
    } else if (byte >= 32) {  // control bytes (Ctrl+Z undoes, Tab) stand for no character
      Insert(line, byte);
    }
  }
  input::SetPromptOpen(false);
  CloseBox(area);
  return line.text;
}

namespace {
void (*title_bar_extras)() = nullptr;
}  // namespace

void DrawTitleBar() {
  MouseHide();
  gfx::ClearScreen();
  gfx::SetFillColour(gfx::kBlue);
  gfx::Bar(0, 0, 639, 16);
  DrawShadowText(4, 4, std::string(" MOD File Editor / Creator  Ver. ") + kVersionText);
  DrawButtonSmall(576, 1, " Quit");
  if (title_bar_extras != nullptr) title_bar_extras();
  MouseShow();
}

void DrawTitleText() {
  gfx::SetFillColour(gfx::kBlue);
  gfx::Bar(0, 1, 392, 15);
  DrawShadowText(4, 4, std::string(" MOD File Editor / Creator  Ver. ") + kVersionText);
}

void SetTitleBarExtras(void (*draw)()) { title_bar_extras = draw; }

void ClearCell(int x, int y, int cell) {
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(x + 8 * cell, y, x + 8 * cell + 8, y + 8);
  gfx::SetColour(gfx::kWhite);
}

void DrawSpinner(int phase, int x, int y, int cell) {
  static constexpr char kSpinner[] = "-/|\\-/|\\";
  ClearCell(x, y, cell);
  if (phase < 1 || phase > 8) return;
  gfx::OutText(x + 8 * cell, y, std::string(1, kSpinner[phase - 1]));
}

void PressAnyKey() {
  if (!textscreen::WaitsForKeys()) return;
  textscreen::Write("Press any key.");
  textscreen::GotoXY(1, textscreen::WhereY());
  // A key without a character brings a second byte; take it too, or it would answer the
  // next page's prompt at once.
  if (textscreen::ReadKey() == 0 && textscreen::KeyWaiting()) textscreen::ReadKey();
  textscreen::Write(std::string(14, ' '));
  textscreen::GotoXY(1, textscreen::WhereY());
}

uint16_t SaveCursorShape() { return cursor_shape; }

void SetCursorLines(uint8_t start, uint8_t end) {
  ApplyCursorShape(static_cast<uint16_t>((start << 8) | end));
}

void RestoreCursorShape(uint16_t shape) { ApplyCursorShape(shape); }

bool AskYesNo(int x, int y, const std::string& question) {
  for (;;) {
    const uint8_t key = AnswerKey(x, y, question);
    if (key == 'Y') return true;
    if (key == 'N') return false;
  }
}
