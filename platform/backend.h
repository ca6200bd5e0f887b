// Between the platform's own files only: the window backend that presents the framebuffer and
// turns window events into mouse-driver and keyboard input, and what it needs to know of the
// framebuffer and the pointer. Nothing outside platform/ includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace input {
struct PointerPicture;
}

namespace gfx {

// Draws the pointer over one row (y) of a copy of the picture, for presenting.
void DrawPointerRow(const input::PointerPicture& pointer, int y, uint8_t* row);
// Counts every change of the framebuffer, so presenting can tell whether anything changed.
uint64_t FrameGeneration();
// The 8 x 8 font: 256 glyphs of 8 rows each.
const uint8_t* FontTable();

}  // namespace gfx

namespace input {

// What the presented picture needs of the pointer.
struct PointerPicture {
  bool shown = false;
  int x = 0;
  int y = 0;
  int hot_x = 0;
  int hot_y = 0;
  uint16_t masks[32] = {};
};
PointerPicture CurrentPointer();
uint64_t PointerGeneration();

// Input from the window, in 640 x 480 coordinates (the driver applies its limits). A press
// carries when it happened (machine::MonotonicMilliseconds; 0: now), for double clicks.
void FeedMotion(int x, int y);
void FeedButton(uint8_t button, bool down, int x, int y, uint64_t time_ms = 0);
void ReleaseAllButtons();
// Puts one key (one byte, or 0 and a scan code) into the type-ahead buffer; false when full.
bool PushKey(const uint8_t* bytes, size_t count);
// The PC scan code of a letter's key (Alt+letter gives 0 and it); 0 for other characters.
uint8_t LetterScanCode(char letter);
// A file dropped on the window (or by the script's drop): kept for TakeDroppedFile, announced
// in the keyboard buffer; false when the buffer is full (the drop is not kept).
bool PushDroppedFile(const std::string& host_path);
// The window's close button, as keys (see SetPromptOpen); false when the buffer is full.
bool PushCloseRequest();
// Typed text to code page 437 bytes; characters the code page lacks are dropped.
std::string Cp437FromUtf8(const std::string& text);

// What the script does to the driver. A press is a click: counted at (x, y), button up; with
// double_click the second press is counted as soon as the first is taken, and the two pair as
// a double click (single scripted clicks never do).
void ScriptPress(uint8_t button, int x, int y, bool double_click);
// Pressed at (x1, y1) and down for the next `reads` reads of the button state, moving along the
// line to (x2, y2) over them; released after the last.
void ScriptHold(uint8_t button, int x1, int y1, int x2, int y2, int reads);
void ScriptMove(int x, int y);

// The script's side (script_input.cpp).
bool ScriptMousePresent();
// Delivers the next command; false when the script has run out.
bool ScriptDeliverNext();
// Lets that many milliseconds of real time go by with nothing delivered (the script's wait),
// presenting and running the wait ticker meanwhile.
void PassTime(int milliseconds);

}  // namespace input

namespace backend {

bool StartVideo();  // SDL video initialisation; false without a display
bool OpenWindow();
void CloseWindow();
bool WindowOpen();
void SetWindowTitle(const std::string& title);  // UTF-8
// The driver's limits (640 x 480 coordinates, corners included) also hold the real pointer:
// it is put where the drawn pointer is, (x, y), and kept within them.
void ConfinePointer(int x1, int y1, int x2, int y2, int x, int y);

// Presents what changed of the picture or the pointer since the last present: kNow at once
// (the program waits for input: show what it did), kWhenDue at most 60 times a second (loops
// that never wait), kAll everything converted and put at once (a new size), kExposed the whole
// window put again, only what changed converted (the window shown again: its surface still
// holds the picture). Returns the milliseconds until a still pending present is allowed, or -1
// when nothing is pending.
enum class PresentMode { kNow, kWhenDue, kAll, kExposed };
int Present(PresentMode mode);
// Waits up to timeout_ms (-1: without limit) for window events and translates them; true when
// one of them was input (a key, a button, a pointer move).
bool WaitWindowEvents(int timeout_ms);
// Translates what the window has queued, without waiting.
void PollWindowEvents();

// Where F12 screenshots go: TRAXEL_SCREENSHOT, or the working directory; a fresh numbered name.
std::string NextScreenshotPath();

}  // namespace backend
