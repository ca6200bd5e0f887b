// The emulated mouse driver and BIOS keyboard buffer, the two waits every input loop is made
// of, and the time of day. Events come in from the SDL backend or from the script
// (script_input.cpp); the toolkit above turns driver state into key codes.
#include "platform/input.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/machine.h"

namespace input {
namespace {

constexpr size_t kKeyBufferBytes = 32;  // about as many keys as the BIOS buffer held

// The driver's own arrow, until the program selects a shape.
constexpr uint16_t kDefaultPointer[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x307F, 0xF87F, 0xF87F, 0xFC7F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

// A scripted hold or drag: the button stays down for a number of reads of the button state.
struct Hold {
  int reads_left = 0;
  int reads_total = 0;
  uint8_t button = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool read_since_wait = false;
};

struct Mouse {
  int x = gfx::kWidth / 2, y = gfx::kHeight / 2;  // a reset centres the pointer
  uint8_t buttons = 0;
  uint16_t presses[3] = {};
  uint16_t press_x[3] = {}, press_y[3] = {};
  uint64_t press_time[3] = {};  // of the latest press; 0 when it cannot pair (a scripted click)
  uint64_t taken_time[3] = {};  // of the latest press MousePressInfo reported
  int nesting = -1;  // shown while 0
  int min_x = 0, max_x = gfx::kWidth - 1, min_y = 0, max_y = gfx::kHeight - 1;
  uint16_t masks[32] = {};
  int hot_x = 0, hot_y = 0;
  uint64_t generation = 1;
  Hold hold;
  bool second_press_pending[3] = {};  // a scripted double click's second press
};

Mouse mouse;
std::deque<uint8_t> keys;
bool started = false;
bool prompt_open = false;  // a text prompt or input box waits for typing
uint8_t close_key = 'Q';   // what the close button gives outside prompts

uint8_t Bit(uint8_t button) { return static_cast<uint8_t>(1 << button); }

void MoveTo(int x, int y) {
  x = std::clamp(x, mouse.min_x, mouse.max_x);
  y = std::clamp(y, mouse.min_y, mouse.max_y);
  if (x == mouse.x && y == mouse.y) return;
  mouse.x = x;
  mouse.y = y;
  ++mouse.generation;
}

void Press(uint8_t button, uint64_t time_ms) {
  if (button > 2) return;
  if (mouse.presses[button] < 0xFFFF) ++mouse.presses[button];
  mouse.press_x[button] = static_cast<uint16_t>(mouse.x);
  mouse.press_y[button] = static_cast<uint16_t>(mouse.y);
  mouse.press_time[button] = time_ms;
}

// Presses from the window, and how many of them a wait has already returned for.
uint64_t window_presses = 0;
uint64_t window_presses_waited = 0;

// In a window the limits hold the real pointer too, so that the drawn one never stands at an
// edge while the real one moves on.
void ConfineRealPointer() {
  static int limits[4] = {-1, -1, -1, -1};
  const int now[4] = {mouse.min_x, mouse.min_y, mouse.max_x, mouse.max_y};
  if (!backend::WindowOpen() || std::equal(now, now + 4, limits)) return;
  std::copy(now, now + 4, limits);
  backend::ConfinePointer(mouse.min_x, mouse.min_y, mouse.max_x, mouse.max_y, mouse.x, mouse.y);
}

void EndHold() {
  if (mouse.hold.reads_left > 0) mouse.buttons &= static_cast<uint8_t>(~Bit(mouse.hold.button));
  mouse.hold = Hold{};
}

// TRAXEL_INPUT is read on the first use of the input layer, so every program gets it.
void Start() {
  if (started) return;
  started = true;
  std::memcpy(mouse.masks, kDefaultPointer, sizeof mouse.masks);
  const char* path = std::getenv("TRAXEL_INPUT");
  if (path != nullptr && *path != '\0' && !LoadScriptFile(path)) {
    std::fprintf(stderr, "traxel: cannot use the input script %s\n", path);
    machine::Exit(3);
  }
}

// The real driver and the BIOS fill in their state in the background. Here the window's events
// are taken whenever the program asks for that state and they are more than a few milliseconds
// old, so loops that never wait (a held button repeating a step) still see the release and
// show what they draw, at a cost too small to upset the polls' calibration.
constexpr int64_t kRefreshNanoseconds = 5000000;
int64_t last_refresh = 0;

int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void TakeWindowEvents() {
  backend::PollWindowEvents();
  backend::Present(backend::PresentMode::kWhenDue);
  last_refresh = Now();
}

void Refresh() {
  if (backend::WindowOpen() && Now() - last_refresh >= kRefreshNanoseconds) TakeWindowEvents();
}

void (*wait_ticker)() = nullptr;
void (*wait_hook)() = nullptr;
int ticker_interval_ms = 0;
int64_t last_tick = 0;

void Tick() {
  if (wait_ticker == nullptr) return;
  last_tick = Now();
  wait_ticker();
}

// Milliseconds until the ticker is due (0: now), or -1 without a ticker.
int TickDue() {
  if (wait_ticker == nullptr) return -1;
  const int64_t left = last_tick + int64_t{ticker_interval_ms} * 1000000 - Now();
  return left <= 0 ? 0 : static_cast<int>(left / 1000000 + 1);
}

void TickIfDue() {
  if (TickDue() == 0) Tick();
}

// The shorter of two timeouts where -1 means none.
int Sooner(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

bool Headless() {
  const char* video = std::getenv("TRAXEL_VIDEO");
  return video != nullptr && std::strcmp(video, "headless") == 0;
}

[[noreturn]] void ScriptEnded() {
  std::fprintf(stderr, "input script ended\n");
  machine::Exit(3);
}

}  // namespace

bool MouseReset() {
  Start();
  if (!ScriptMousePresent()) return false;
  const Mouse before = mouse;
  mouse = Mouse{};
  mouse.buttons = before.buttons;  // the buttons are as the hand holds them
  mouse.hold = before.hold;
  mouse.generation = before.generation + 1;  // the pointer is hidden now: show that
  window_presses_waited = window_presses;    // the counts are cleared: nothing to wait for
  std::memcpy(mouse.masks, kDefaultPointer, sizeof mouse.masks);
  return true;
}

void MouseShowPointer() {
  Start();
  if (mouse.nesting < 0 && ++mouse.nesting == 0) ++mouse.generation;
}

void MouseHidePointer() {
  Start();
  if (mouse.nesting-- == 0) ++mouse.generation;
}

void MouseState(uint16_t& x, uint16_t& y, uint8_t& buttons) {
  Start();
  Refresh();
  Hold& hold = mouse.hold;
  if (hold.reads_left > 0) {
    const int done = hold.reads_total - hold.reads_left + 1;
    const double t = static_cast<double>(done) / hold.reads_total;
    MoveTo(static_cast<int>(std::nearbyint(hold.x1 + (hold.x2 - hold.x1) * t)),
           static_cast<int>(std::nearbyint(hold.y1 + (hold.y2 - hold.y1) * t)));
    hold.read_since_wait = true;
  }
  x = static_cast<uint16_t>(mouse.x);
  y = static_cast<uint16_t>(mouse.y);
  buttons = mouse.buttons;
  if (hold.reads_left > 0 && --hold.reads_left == 0) {
    mouse.buttons &= static_cast<uint8_t>(~Bit(hold.button));
  }
}

void MouseSetPosition(uint16_t x, uint16_t y) {
  Start();
  MoveTo(x, y);
}

uint8_t ButtonsDown() {
  Start();
  Refresh();
  return mouse.buttons;
}

uint16_t MousePressInfo(uint8_t button, uint16_t& x, uint16_t& y) {
  Start();
  Refresh();
  if (button > 2) return 0;
  const uint16_t count = mouse.presses[button];
  x = mouse.press_x[button];
  y = mouse.press_y[button];
  mouse.presses[button] = 0;
  if (count > 0) mouse.taken_time[button] = mouse.press_time[button];
  // A scripted double click: the second press comes right after the first was taken.
  if (count > 0 && mouse.second_press_pending[button]) {
    mouse.second_press_pending[button] = false;
    Press(button, machine::MonotonicMilliseconds());
  }
  return count;
}

uint64_t MousePressTime(uint8_t button) {
  return button > 2 ? 0 : mouse.taken_time[button];
}

// The driver swaps limits given the wrong way round and brings the pointer inside them.
void MouseLimitX(uint16_t min_x, uint16_t max_x) {
  Start();
  mouse.min_x = std::min(min_x, max_x);
  mouse.max_x = std::max(min_x, max_x);
  MoveTo(mouse.x, mouse.y);
  ConfineRealPointer();
}

void MouseLimitY(uint16_t min_y, uint16_t max_y) {
  Start();
  mouse.min_y = std::min(min_y, max_y);
  mouse.max_y = std::max(min_y, max_y);
  MoveTo(mouse.x, mouse.y);
  ConfineRealPointer();
}

void MouseSetPointer(const uint16_t masks[32], int hot_x, int hot_y) {
  Start();
  std::memcpy(mouse.masks, masks, sizeof mouse.masks);
  mouse.hot_x = hot_x;
  mouse.hot_y = hot_y;
  ++mouse.generation;
}

bool MousePointerVisible() {
  Start();
  return ScriptMousePresent() && mouse.nesting == 0;
}

bool KeyWaiting() {
  Start();
  Refresh();
  return !keys.empty();
}

uint8_t ReadKeyByte() {
  Start();
  while (keys.empty()) WaitForInput();
  const uint8_t byte = keys.front();
  keys.pop_front();
  return byte;
}

void FlushKeyboard() {
  Start();
  keys.clear();
}

bool PushKey(const uint8_t* bytes, size_t count) {
  if (keys.size() + count > kKeyBufferBytes) return false;  // a full buffer drops the key
  keys.insert(keys.end(), bytes, bytes + count);
  return true;
}

void WaitForInput(int timeout_ms) {
  Start();
  machine::EndIfAsked();
  if (wait_hook != nullptr) wait_hook();
  Tick();
  gfx::Present();
  if (!keys.empty()) return;
  // A hold lasts while the program keeps reading the buttons; a wait that did not read them
  // since the last one lets the hold go.
  if (mouse.hold.reads_left > 0) {
    if (mouse.hold.read_since_wait) {
      mouse.hold.read_since_wait = false;
      return;
    }
    EndHold();
  }
  if (backend::WindowOpen()) backend::PollWindowEvents();
  // A press the window gave since the last wait (taken in just now, or while the program read
  // the buttons) was not waited for yet: blocking for the next event would hold it back, and a
  // double click would then arrive as two presses at once.
  if (window_presses != window_presses_waited) {
    window_presses_waited = window_presses;
    return;
  }
  if (ScriptActive()) {
    if (!keys.empty()) return;
    if (!ScriptDeliverNext()) ScriptEnded();
    return;
  }
  if (backend::WindowOpen()) {
    const uint64_t end = machine::MonotonicMilliseconds() + static_cast<uint64_t>(timeout_ms);
    for (;;) {
      int wait = Sooner(backend::Present(backend::PresentMode::kWhenDue), TickDue());
      if (timeout_ms >= 0) {
        const uint64_t now = machine::MonotonicMilliseconds();
        if (now >= end) return;
        wait = Sooner(wait, static_cast<int>(end - now));
      }
      if (!keys.empty()) return;
      {
        const machine::BlockingWait waiting;
        if (backend::WaitWindowEvents(wait)) return;
      }
      TickIfDue();
    }
  }
  if (gfx::ScreenOpen() && Headless()) ScriptEnded();  // nothing could ever arrive
  const machine::BlockingWait waiting;
  machine::SleepMilliseconds(10);  // text mode: the caller polls the terminal itself
}

void PumpEvents() {
  Start();
  Refresh();
}

void WaitForKey(int milliseconds) {
  Start();
  machine::EndIfAsked();
  const int64_t end = Now() + static_cast<int64_t>(milliseconds) * 1000000;
  while (keys.empty()) {
    const int64_t left = end - Now();
    if (left <= 0) return;
    const int wait = Sooner(static_cast<int>(left / 1000000 + 1), TickDue());
    if (backend::WindowOpen()) {
      backend::Present(backend::PresentMode::kWhenDue);
      const machine::BlockingWait waiting;
      backend::WaitWindowEvents(wait);
    } else {
      const machine::BlockingWait waiting;
      machine::SleepMilliseconds(std::min(wait, 5));
    }
    TickIfDue();
  }
}

void SetPromptOpen(bool open) { prompt_open = open; }

void SetCloseKey(uint8_t key) { close_key = key; }

// The latest drop only: the screens flush the keyboard after each event, so of several files
// dropped at once the last is taken, and none is left over for a later drop.
std::string dropped_file;

bool PushDroppedFile(const std::string& host_path) {
  static constexpr uint8_t kDrop[2] = {0, keys::kDroppedFile};
  if (!PushKey(kDrop, 2)) return false;
  dropped_file = host_path;
  return true;
}

std::string TakeDroppedFile() { return std::exchange(dropped_file, std::string()); }

bool PushCloseRequest() {
  const uint8_t esc_then_quit[2] = {27, close_key};
  return prompt_open ? PushKey(esc_then_quit, 2) : PushKey(&close_key, 1);
}

void SetWaitHook(void (*hook)()) { wait_hook = hook; }

void SetWaitTicker(void (*tick)(), int interval_ms) {
  wait_ticker = tick;
  ticker_interval_ms = std::max(interval_ms, 1);
  last_tick = Now();
}

void PassTime(int milliseconds) {
  const int64_t end = Now() + int64_t{milliseconds} * 1000000;
  for (int64_t left = end - Now(); left > 0; left = end - Now()) {
    const int slice = Sooner(static_cast<int>(left / 1000000 + 1), TickDue());
    if (backend::WindowOpen()) backend::Present(backend::PresentMode::kWhenDue);
    {
      const machine::BlockingWait waiting;
      if (backend::WindowOpen()) {
        backend::WaitWindowEvents(slice);
      } else {
        machine::SleepMilliseconds(slice);
      }
    }
    TickIfDue();
  }
  Tick();
  gfx::Present();
}

uint32_t TimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return static_cast<uint32_t>(local.tm_hour) * 360000u +
         static_cast<uint32_t>(local.tm_min) * 6000u + static_cast<uint32_t>(local.tm_sec) * 100u +
         static_cast<uint32_t>(now.tv_nsec / 10000000);
}

// --- for the backends ---

uint8_t LetterScanCode(char letter) {
  // Scan codes of the letter keys, A to Z, by their place on the PC keyboard.
  static constexpr uint8_t kScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (letter >= 'a' && letter <= 'z') return kScanCodes[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kScanCodes[letter - 'A'];
  return 0;
}

std::string Cp437FromUtf8(const std::string& text) {
  // The characters of code page 437 from 128 up.
  static constexpr uint16_t kUpperHalf[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
      0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
      0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
      0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
      0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
      0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
      0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
      0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
      0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
      0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
      0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  std::string bytes;
  for (size_t i = 0; i < text.size();) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3
                                          : (lead >> 3) == 30 ? 4 : 1;
    if (length == 1 || i + length > text.size()) {
      if (lead < 0x80) bytes += static_cast<char>(lead);
      ++i;
      continue;
    }
    uint32_t code = lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    }
    i += length;
    for (int c = 0; c < 128; ++c) {
      if (kUpperHalf[c] == code) bytes += static_cast<char>(128 + c);
    }
  }
  return bytes;
}

PointerPicture CurrentPointer() {
  PointerPicture picture;
  picture.shown = MousePointerVisible();
  picture.x = mouse.x;
  picture.y = mouse.y;
  picture.hot_x = mouse.hot_x;
  picture.hot_y = mouse.hot_y;
  std::memcpy(picture.masks, mouse.masks, sizeof picture.masks);
  return picture;
}

uint64_t PointerGeneration() { return mouse.generation; }

void FeedMotion(int x, int y) { MoveTo(x, y); }

void FeedButton(uint8_t button, bool down, int x, int y, uint64_t time_ms) {
  if (button > 2) return;
  MoveTo(x, y);
  if (down) {
    Press(button, time_ms != 0 ? time_ms : machine::MonotonicMilliseconds());
    ++window_presses;
    mouse.buttons |= Bit(button);
  } else {
    mouse.buttons &= static_cast<uint8_t>(~Bit(button));
  }
}

void ReleaseAllButtons() { mouse.buttons = 0; }

void ScriptPress(uint8_t button, int x, int y, bool double_click) {
  EndHold();
  MoveTo(x, y);
  // A scripted click is never half of a double click; dclick is.
  Press(button, double_click ? machine::MonotonicMilliseconds() : 0);
  mouse.second_press_pending[button] = double_click;
}

void ScriptHold(uint8_t button, int x1, int y1, int x2, int y2, int reads) {
  ScriptPress(button, x1, y1, false);
  if (reads <= 0) {
    MoveTo(x2, y2);
    return;
  }
  mouse.buttons |= Bit(button);
  mouse.hold = Hold{reads, reads, button, x1, y1, x2, y2, false};
}

void ScriptMove(int x, int y) {
  EndHold();
  MoveTo(x, y);
}

}  // namespace input
