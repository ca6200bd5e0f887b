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

// Ctrl+A .. Ctrl+Z other than Backspace, Tab and Enter: commands (Ctrl+Z undoes), never text.
bool IsControlLetter(uint8_t byte) {
  return byte >= 1 && byte <= 26 && byte != kBackspace && byte != 9 && byte != 13;
}

// The copy of the screen under an open box, clipped to the screen.
struct SavedArea {
  int x = 0;
  int y = 0;
  std::vector<uint8_t> block;
};

SavedArea SaveArea(int x1, int y1, int x2, int y2) {
  SavedArea area;
  area.x = std::max(x1, 0);
  area.y = std::max(y1, 0);
  gfx::GetImage(area.x, area.y, std::min(x2, gfx::kWidth - 1), std::min(y2, gfx::kHeight - 1),
                area.block);
  return area;
}

void RestoreArea(SavedArea& area) {
  gfx::PutImage(area.x, area.y, area.block);
  area.block.clear();
  area.block.shrink_to_fit();
}

int TextWidth(const std::string& text) { return 8 * static_cast<int>(text.size()); }

// A black panel in a five-pixel red border; the panel is cells_width pixels plus 3 wide.
SavedArea OpenBox(int x, int y, int cells_width) {
  SavedArea area = SaveArea(x - 5, y - 5, x + cells_width + 8, y + 25);
  gfx::SetFillColour(gfx::kRed);
  gfx::Bar(x - 5, y - 5, x + cells_width + 8, y + 25);
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(x, y, x + cells_width + 3, y + 20);
  return area;
}

SavedArea OpenMessage(int x, int y, const std::string& text) {
  MouseHide();
  SavedArea area = OpenBox(x, y, TextWidth(text));
  gfx::SetColour(gfx::kWhite);
  gfx::OutText(x + 3, y + 6, text);
  return area;
}

void CloseBox(SavedArea& area) {
  RestoreArea(area);
  MouseShow();
}

void WaitForKey() {
  while (!input::KeyWaiting()) input::WaitForInput();
}

// One spinner phase: as long as DoubleClickCount / 10 polls, ending early when a byte is read,
// so the spinner turns at the same speed on every machine. The phase sleeps on the input
// queue for that time instead of polling it away, so an open box costs no processor time.
uint8_t WaitPhase() {
  input::PumpEvents();
  if (!input::KeyWaiting()) {
    input::WaitPolls(static_cast<uint32_t>(std::max<int32_t>(DoubleClickCount / 10, 0)));
  }
  return input::KeyWaiting() ? input::ReadKeyByte() : kNoByte;
}

// The cursor shape as the video BIOS holds it: start line high, end line low. A text cursor
// is hidden while bit 5 of the start line is set.
uint16_t cursor_shape = 0x0607;

void ApplyCursorShape(uint16_t shape) {
  cursor_shape = shape;
  textscreen::SetCursorVisible(((shape >> 8) & 0x20) == 0);
}

}  // namespace

uint8_t MessageKey(int x, int y, const std::string& text) {
  SavedArea area = OpenMessage(x, y, text);
  WaitForKey();
  const uint8_t key = static_cast<uint8_t>(UpperCaseChar(static_cast<char>(input::ReadKeyByte())));
  CloseBox(area);
  return key;
}

void MessagePrompt(int x, int y, const std::string& text) {
  SavedArea area = OpenMessage(x, y, text);
  WaitForKey();
  CloseBox(area);
}

std::string InputText(int x, int y, uint16_t max_length) {
  MouseHide();
  std::string text;
  SavedArea area = OpenBox(x, y, 8 * max_length + 8);
  const int text_x = x + 3;
  const int text_y = y + 6;
  int phase = 1;
  for (;;) {
    const int cell = static_cast<int>(text.size());
    DrawSpinner(phase, text_x, text_y, cell);
    phase = phase % 8 + 1;
    const uint8_t byte = WaitPhase();
    if (byte == kNoByte) {
      // A script types only where the program waits for input, so give it that chance here.
      if (input::ScriptActive()) input::WaitForInput();
      continue;
    }
    if (byte == kEnter) break;
    if (byte == kEsc) {
      text.clear();
      break;
    }
    if (IsControlLetter(byte)) continue;
    if (byte == kBackspace) {
      if (cell > 0) {
        text.pop_back();
        ClearCell(text_x, text_y, cell);
        ClearCell(text_x, text_y, cell - 1);
      }
    } else if (cell < max_length) {
      ClearCell(text_x, text_y, cell);
      gfx::SetColour(gfx::kWhite);
      gfx::OutText(text_x + 8 * cell, text_y, std::string(1, static_cast<char>(byte)));
      text.push_back(static_cast<char>(byte));
    }
  }
  CloseBox(area);
  return text;
}

void DrawTitleBar() {
  MouseHide();
  gfx::ClearScreen();
  gfx::SetFillColour(gfx::kBlue);
  gfx::Bar(0, 0, 639, 16);
  DrawShadowText(4, 4, std::string(" MOD File Editor / Creator  Ver. ") + kVersionText);
  DrawButtonSmall(576, 1, " Quit");
  MouseShow();
}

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
    const uint8_t key = MessageKey(x, y, question);
    if (key == 'Y') return true;
    if (key == 'N') return false;
    // A key without a character leaves its scan code waiting; it is no answer either.
    if (key == 0 && input::KeyWaiting()) input::ReadKeyByte();
  }
}
