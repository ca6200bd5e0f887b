// The mouse driver and the BIOS keyboard as the editor knows them: per-button press counters,
// position and button mask, show/hide nesting, limits, pointer shapes; a type-ahead buffer of
// bytes (0 then a PC scan code for keys without a character); time of day. Input comes from the
// SDL window, from the terminal in text mode, or from a script (TRAXEL_INPUT or a test).
#pragma once

#include <cstdint>
#include <string>

namespace input {

// --- mouse driver services ---
bool MouseReset();                      // service 0: true when a mouse is present
void MouseShowPointer();                // service 1 (nested with hide)
void MouseHidePointer();                // service 2
// Service 3: current position and button mask (1 left, 2 right, 4 middle).
void MouseState(uint16_t& x, uint16_t& y, uint8_t& buttons);
void MouseSetPosition(uint16_t x, uint16_t y);  // service 4
// The button mask as it stands, without counting as a read of a scripted hold (for the screens'
// own bookkeeping: is the button still down, should a held step still come).
uint8_t ButtonsDown();
// Service 5: presses of one button (0 left, 1 right, 2 middle) since last asked, clearing the
// count, with the position of the latest press.
uint16_t MousePressInfo(uint8_t button, uint16_t& x, uint16_t& y);
// When the latest press MousePressInfo reported for that button happened, in the steady
// milliseconds of machine::MonotonicMilliseconds; 0 when it cannot be half of a double click
// (a scripted single click).
uint64_t MousePressTime(uint8_t button);
void MouseLimitX(uint16_t min_x, uint16_t max_x);  // service 7
void MouseLimitY(uint16_t min_y, uint16_t max_y);  // service 8
// Service 9: graphics pointer, 16 screen-mask words then 16 cursor-mask words.
void MouseSetPointer(const uint16_t masks[32], int hot_x, int hot_y);
bool MousePointerVisible();

// --- keyboard ---
bool KeyWaiting();     // non-blocking test
uint8_t ReadKeyByte(); // blocking one-byte read
void FlushKeyboard();  // empties the type-ahead buffer

// The wait that counts no polls: presents the screen first, then returns at once while a key
// is unread; otherwise it blocks on the window's event queue until input arrives (a key, a
// button, a pointer move). With a script it delivers the next command instead (one key, one
// character of a text, one click...; a shot is taken and the next command follows), and while a
// scripted hold is being read it returns at once. A script that has run out ends the program
// with "input script ended" on standard error and exit code 3. In a window, a timeout (in
// milliseconds) ends the wait then at the latest.
void WaitForInput(int timeout_ms = -1);
// The one poll body of the counted waits (the calibration, the spinner): takes what the window
// has queued and presents a changed screen when the last look is a few milliseconds old,
// without pausing. It never delivers a script command.
// KeyWaiting, MouseState and MousePressInfo take the window's queued events themselves when
// they are more than 5 ms old (the real driver and BIOS fill in their state in the background),
// so a loop that never waits still sees a release; loops that wait call one of the two waits.
void PumpEvents();
// Waits up to that long for a key, sleeping on the window's queue meanwhile (the input box's
// spinner turns by it).
void WaitForKey(int milliseconds);
// While a text prompt is open the window's close button gives Esc and then "Q": the prompt is
// cancelled first, then the screen quits. Otherwise it gives "Q", the title bar's Quit.
void SetPromptOpen(bool open);
// The key the close button gives outside prompts: "Q" (the title bar's Quit), or another where
// a screen's Quit has another key (the pattern sheet, where Q is a note, leaves on Esc).
void SetCloseKey(uint8_t key);

// Called as every wait for input that counts no polls begins, before it blocks: work of the
// program's own that may be done between the user's actions (the recovery copy). nullptr
// removes it.
void SetWaitHook(void (*hook)());

// While a ticker is set, the waits for input (and the timed key wait) also call it
// every interval_ms and once as they begin, so something that changes on its own (the play
// position) is drawn while the user does nothing. nullptr removes it; without one, waits sleep.
void SetWaitTicker(void (*tick)(), int interval_ms);

// Hundredths of a second since midnight, from the system clock.
uint32_t TimeOfDay();

// --- files dropped on the window ---
// A drop puts 0 and keys::kDroppedFile into the type-ahead buffer; this gives the host path of
// the latest drop not yet taken ("" when none is left).
std::string TakeDroppedFile();

// --- scripted input ---
// Loads a script (the format of TRAXEL_INPUT, read on the first use of this layer) from text or
// from a host file; replaces any script still pending. A script with an error is refused whole
// (false, the line and reason on standard error) and the pending one is kept. Without a script
// input comes from the window or the terminal.
bool LoadScriptText(const std::string& script);
bool LoadScriptFile(const std::string& host_path);
// True once a script was loaded, also after it has run out.
bool ScriptActive();
// The rest of the script that was not yet delivered (passed on across a hand-off restart).
std::string RemainingScript();

}  // namespace input
