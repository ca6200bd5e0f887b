// The 80 x 25 text screen: a cell buffer that every write keeps up to date, shown either on
// the terminal (ANSI positions and colours, code page 437 as UTF-8, raw keys with escape
// sequences turned into PC scan codes) or, when standard output is not a terminal, as plain
// lines of what WriteLine wrote. Scripted input, when there is any, answers the key waits.
#include "platform/text_screen.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/key_combos.h"
#include "platform/machine.h"

namespace textscreen {
namespace {

constexpr uint16_t kCodePage437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr int kEscapeWaitMs = 30;  // how long the rest of an escape sequence may take

struct Screen {
  Cell cells[kRows][kColumns];
  bool dirty[kRows][kColumns] = {};
  int left = 1, top = 1, right = kColumns, bottom = kRows;  // the window, absolute
  int column = 1, row = 1;                                   // the cursor, absolute
  uint8_t foreground = 7;
  uint8_t background = 0;
  std::string line;  // plain output: what Write put on the line since it was last positioned
};

Screen g_screen;
bool g_terminal = false;  // the terminal backend is running
bool g_raw = false;       // standard input is in raw mode
termios g_saved_termios;

std::deque<uint8_t> g_keys;  // translated key bytes not yet read
std::string g_key_bytes;     // terminal input not yet translated (a sequence cut short)
bool g_input_ended = false;

// --- output ---

void Emit(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void AppendUtf8(std::string& out, uint16_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// PC colours run blue, green, cyan, red ...; ANSI ones red, green, yellow, blue ...
std::string ColourEscape(uint8_t foreground, uint8_t background) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int fg = (foreground & 8 ? 90 : 30) + kAnsi[foreground & 7];
  const int bg = 40 + kAnsi[background & 7];
  return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

// Sends every changed cell to the terminal, then puts the terminal's cursor where ours is.
void Flush() {
  if (!g_terminal) return;
  std::string out;
  int last_fg = -1, last_bg = -1;
  for (int r = 0; r < kRows; ++r) {
    bool in_run = false;
    for (int c = 0; c < kColumns; ++c) {
      if (!g_screen.dirty[r][c]) {
        in_run = false;
        continue;
      }
      g_screen.dirty[r][c] = false;
      const Cell& cell = g_screen.cells[r][c];
      if (!in_run) out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
      in_run = true;
      if (cell.foreground != last_fg || cell.background != last_bg) {
        out += ColourEscape(cell.foreground, cell.background);
        last_fg = cell.foreground;
        last_bg = cell.background;
      }
      AppendUtf8(out, kCodePage437[cell.character]);
    }
  }
  out += "\x1b[" + std::to_string(g_screen.row) + ";" + std::to_string(g_screen.column) + "H";
  Emit(out);
}

void PlainLine(const std::string& text) {
  if (g_terminal) return;
  Emit(Utf8FromCp437(text) + "\n");
}

// --- the buffer ---

void FillRow(int row, int from, int to) {
  for (int c = from; c <= to; ++c) {
    g_screen.cells[row - 1][c - 1] = Cell{' ', g_screen.foreground, g_screen.background};
    g_screen.dirty[row - 1][c - 1] = true;
  }
}

void LineFeed() {
  if (g_screen.row < g_screen.bottom) {
    ++g_screen.row;
    return;
  }
  for (int r = g_screen.top; r < g_screen.bottom; ++r) {
    for (int c = g_screen.left; c <= g_screen.right; ++c) {
      g_screen.cells[r - 1][c - 1] = g_screen.cells[r][c - 1];
      g_screen.dirty[r - 1][c - 1] = true;
    }
  }
  FillRow(g_screen.bottom, g_screen.left, g_screen.right);
}

// Bell, backspace, line feed and carriage return act as on the PC; "\n" also returns the
// carriage, as C++ callers mean it. Every other byte is a glyph.
void PutCharacter(uint8_t character) {
  switch (character) {
    case 7: return;
    case 8:
      if (g_screen.column > g_screen.left) --g_screen.column;
      return;
    case '\n':
      g_screen.column = g_screen.left;
      LineFeed();
      return;
    case '\r':
      g_screen.column = g_screen.left;
      return;
    default: break;
  }
  g_screen.cells[g_screen.row - 1][g_screen.column - 1] =
      Cell{character, g_screen.foreground, g_screen.background};
  g_screen.dirty[g_screen.row - 1][g_screen.column - 1] = true;
  if (++g_screen.column > g_screen.right) {
    g_screen.column = g_screen.left;
    LineFeed();
  }
}

// --- keys ---

using keys::Named;

// The named key of a CSI sequence ending in `~` (its number) or a letter; false for none.
bool TildeKey(int number, Named& key) {
  switch (number) {
    case 1: case 7: key = Named::kHome; return true;
    case 2: key = Named::kInsert; return true;
    case 3: key = Named::kDelete; return true;
    case 4: case 8: key = Named::kEnd; return true;
    case 5: key = Named::kPageUp; return true;
    case 6: key = Named::kPageDown; return true;
    case 11: case 12: case 13: case 14: case 15:
      key = static_cast<Named>(static_cast<int>(Named::kF1) + number - 11);
      return true;
    case 17: case 18: case 19: case 20: case 21:
      key = static_cast<Named>(static_cast<int>(Named::kF6) + number - 17);
      return true;
    case 23: key = Named::kF11; return true;
    case 24: key = Named::kF12; return true;
    default: return false;
  }
}

bool FinalKey(char final, Named& key) {
  switch (final) {
    case 'A': key = Named::kUp; return true;
    case 'B': key = Named::kDown; return true;
    case 'C': key = Named::kRight; return true;
    case 'D': key = Named::kLeft; return true;
    case 'H': key = Named::kHome; return true;
    case 'F': key = Named::kEnd; return true;
    case 'P': key = Named::kF1; return true;
    case 'Q': key = Named::kF2; return true;
    case 'R': key = Named::kF3; return true;
    case 'S': key = Named::kF4; return true;
    default: return false;
  }
}

// The xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4) as the keyboard's modifiers.
uint8_t TerminalModifiers(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  uint8_t modifiers = 0;
  if (bits & 1) modifiers |= keys::kShift;
  if (bits & 2) modifiers |= keys::kAlt;
  if (bits & 4) modifiers |= keys::kCtrl;
  return modifiers;
}

// One key that starts with Esc; returns the bytes it took, 0 when it needs more to tell.
std::size_t ParseEscape(const std::string& in, std::size_t at, bool final, std::string& out) {
  const std::size_t left = in.size() - at;
  const auto lone_escape = [&]() -> std::size_t {
    if (!final) return 0;
    out += '\x1b';
    return 1;
  };
  if (left < 2) return lone_escape();
  const char next = in[at + 1];
  Named key{};
  if (next == 'O') {  // SS3: F1..F4, and arrows in application mode
    if (left < 3) return lone_escape();
    if (FinalKey(in[at + 2], key)) out += keys::NamedKeyBytes(key, 0);
    return 3;
  }
  if (next == '[') {
    if (left >= 3 && in[at + 2] == '[') {  // the Linux console's F1..F5
      if (left < 4) return lone_escape();
      const char letter = in[at + 3];
      if (letter >= 'A' && letter <= 'E') {
        out += keys::NamedKeyBytes(static_cast<Named>(static_cast<int>(Named::kF1) + letter - 'A'), 0);
      }
      return 4;
    }
    std::size_t i = at + 2;
    while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x3F) ++i;
    if (i >= in.size()) return lone_escape();
    // Parameters "number;modifiers", as xterm sends Ctrl+Right (ESC [ 1 ; 5 C).
    const std::string parameters = in.substr(at + 2, i - at - 2);
    const std::size_t semicolon = parameters.find(';');
    const int number = std::atoi(parameters.c_str());
    const uint8_t modifiers =
        semicolon == std::string::npos ? 0 : TerminalModifiers(std::atoi(parameters.c_str() + semicolon + 1));
    if (in[i] == 'Z') {
      out += keys::NamedKeyBytes(Named::kTab, keys::kShift);  // back tab
    } else if (in[i] == '~' ? TildeKey(number, key) : FinalKey(in[i], key)) {
      out += keys::NamedKeyBytes(key, modifiers);
    }
    return i - at + 1;
  }
  // Esc and a letter or a digit: the terminal's Alt.
  if ((input::LetterScanCode(next) != 0) || (next >= '0' && next <= '9')) {
    out += keys::ChordBytes(next, keys::kAlt);
    return 2;
  }
  out += '\x1b';
  return 1;
}

std::size_t ParseKey(const std::string& in, std::size_t at, bool final, std::string& out) {
  const uint8_t lead = static_cast<uint8_t>(in[at]);
  if (lead == 0x1B) return ParseEscape(in, at, final, out);
  if (lead >= 0x80) {
    const std::size_t length = (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
    if (length > in.size() - at) return final ? in.size() - at : 0;
    out += input::Cp437FromUtf8(in.substr(at, length));  // characters it lacks are dropped
    return length;
  }
  if (lead == 3) return 1;  // Ctrl+C, the break key: ignored here (copy is the window's)
  out += lead == 127 ? '\b' : lead == '\n' ? '\r' : static_cast<char>(lead);
  return 1;
}

// Translates what can be told apart; a sequence cut short stays in the buffer.
void TranslateKeys(bool final) {
  std::string keys;
  std::size_t at = 0;
  while (at < g_key_bytes.size()) {
    const std::size_t used = ParseKey(g_key_bytes, at, final, keys);
    if (used == 0) break;
    at += used;
  }
  g_key_bytes.erase(0, at);
  g_keys.insert(g_keys.end(), keys.begin(), keys.end());
}

// Reads what standard input has within the timeout (-1: wait for it); false when nothing came.
bool ReadInput(int timeout_ms) {
  if (g_input_ended) return false;
  pollfd waiting = {STDIN_FILENO, POLLIN, 0};
  int ready = 0;
  {
    const machine::BlockingWait blocking;
    ready = poll(&waiting, 1, timeout_ms);
  }
  if (ready < 0 && errno == EINTR) return false;
  if (ready <= 0) {
    if (ready < 0) g_input_ended = true;
    return false;
  }
  char bytes[256];
  const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (got <= 0) {
    g_input_ended = true;
    return false;
  }
  g_key_bytes.append(bytes, static_cast<std::size_t>(got));
  return true;
}

void PumpKeys(int timeout_ms) {
  ReadInput(timeout_ms);
  TranslateKeys(false);
  while (!g_key_bytes.empty()) {
    const bool more = ReadInput(kEscapeWaitMs);
    TranslateKeys(!more);
  }
}

// --- the terminal ---

// Full-screen programs draw on the terminal's alternate screen, so the user's own lines come
// back when they end.
const char kEnterScreen[] = "\x1b[?1049h\x1b[H\x1b[?25l\x1b[?7l";
const char kResetTerminal[] = "\x1b[0m\x1b[?1049l\x1b[?7h\x1b[?25h";

// What the last screen said, as plain lines for the user's own screen: its rows down to the
// cursor without the blank ones around them (the closing message, a failure, a hand-off's
// notice), never the start-up box below them.
std::string LastWords() {
  const int last = g_screen.column > 1 ? g_screen.row : g_screen.row - 1;
  std::vector<std::string> rows;
  for (int r = 1; r <= last && r <= kRows; ++r) {
    std::string text = RowText(r);
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::size_t first = 0;
  while (first < rows.size() && rows[first].empty()) ++first;
  std::string out;
  for (std::size_t i = first; i < rows.size(); ++i) out += Utf8FromCp437(rows[i]) + "\n";
  return out;
}

void EnterRawMode() {
  if (!isatty(STDIN_FILENO)) return;
  if (tcgetattr(STDIN_FILENO, &g_saved_termios) != 0) {
    std::fprintf(stderr, "traxel: the terminal cannot be set up for keys\n");
    return;
  }
  termios raw = g_saved_termios;
  raw.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON));
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_raw = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}


}  // namespace

std::string Utf8FromCp437(const std::string& bytes) {
  std::string out;
  for (char c : bytes) AppendUtf8(out, kCodePage437[static_cast<uint8_t>(c)]);
  return out;
}

std::string KeysFromTerminal(const std::string& bytes) {
  std::string keys;
  for (std::size_t at = 0; at < bytes.size();) at += ParseKey(bytes, at, true, keys);
  return keys;
}

void Init() {
  if (g_terminal || !isatty(STDOUT_FILENO)) return;
  g_terminal = true;
  EnterRawMode();
  Emit(kEnterScreen);  // no cursor, and no scrolling when the last cell is written
  machine::AddExitProcedure(Restore);
}

void Restore() {
  if (!g_terminal) return;
  Flush();
  Emit(kResetTerminal + LastWords());
  if (g_raw) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
  g_raw = false;
  g_terminal = false;
}

bool IsTerminal() { return g_terminal; }

void GotoXY(int column, int row) {
  const int x = g_screen.left + column - 1;
  const int y = g_screen.top + row - 1;
  if (column < 1 || row < 1 || x > g_screen.right || y > g_screen.bottom) return;
  g_screen.column = x;
  g_screen.row = y;
  g_screen.line.clear();
  Flush();
}

int WhereX() { return g_screen.column - g_screen.left + 1; }
int WhereY() { return g_screen.row - g_screen.top + 1; }

void Window(int column1, int row1, int column2, int row2) {
  if (column1 < 1 || row1 < 1 || column2 > kColumns || row2 > kRows || column1 > column2 ||
      row1 > row2)
    return;
  g_screen.left = column1;
  g_screen.top = row1;
  g_screen.right = column2;
  g_screen.bottom = row2;
  g_screen.column = column1;
  g_screen.row = row1;
  g_screen.line.clear();
}

void ClearWindow() {
  for (int r = g_screen.top; r <= g_screen.bottom; ++r) FillRow(r, g_screen.left, g_screen.right);
  g_screen.column = g_screen.left;
  g_screen.row = g_screen.top;
  g_screen.line.clear();
  Flush();
}

void ClearForTextMode() {
  Window(1, 1, kColumns, kRows);
  TextColour(7);
  TextBackground(0);
  ClearWindow();
}

void TextColour(uint8_t foreground) { g_screen.foreground = foreground & 0x0F; }
void TextBackground(uint8_t background) { g_screen.background = background & 0x07; }

void Write(const std::string& text) {
  for (char c : text) {
    PutCharacter(static_cast<uint8_t>(c));
    if (c == '\n') {
      PlainLine(g_screen.line);
      g_screen.line.clear();
    } else if (c != '\r') {
      g_screen.line += c;
    }
  }
  Flush();
}

void WriteLine(const std::string& text) {
  Write(text);
  PutCharacter('\n');
  PlainLine(g_screen.line);
  g_screen.line.clear();
  Flush();
}

void SetCursorVisible(bool visible) {
  if (g_terminal) Emit(visible ? "\x1b[?25h" : "\x1b[?25l");
}

bool KeyWaiting() {
  if (input::ScriptActive()) return input::KeyWaiting();
  if (g_keys.empty()) PumpKeys(0);
  return !g_keys.empty();
}

uint8_t ReadKey() {
  if (input::ScriptActive()) {
    while (!input::KeyWaiting()) input::WaitForInput();
    return input::ReadKeyByte();
  }
  Flush();
  while (g_keys.empty()) {
    if (g_input_ended) return '\r';  // the end of the input answers like Enter
    PumpKeys(-1);
  }
  const uint8_t key = g_keys.front();
  g_keys.pop_front();
  return key;
}

bool WaitsForKeys() { return g_terminal; }

const Cell& CellAt(int column, int row) {
  static const Cell kOutside;
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return kOutside;
  return g_screen.cells[row - 1][column - 1];
}

std::string RowText(int row) {
  std::string text;
  if (row < 1 || row > kRows) return text;
  for (const Cell& cell : g_screen.cells[row - 1]) text += static_cast<char>(cell.character);
  return text;
}

}  // namespace textscreen
