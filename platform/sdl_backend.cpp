// The SDL2 window: presents the framebuffer at the largest whole scale that fits the window (or
// TRAXEL_SCALE's), centred on black, through the window surface with the pointer drawn on top
// in software; F11 and Alt+Enter switch full screen. Turns SDL events into mouse-driver input
// and PC key bytes. The framebuffer, the driver and the keyboard buffer belong to others.
#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/key_combos.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/window_layout.h"

namespace backend {
namespace {

constexpr uint32_t kFrameMilliseconds = 17;  // at most 60 presents a second
constexpr int kMaxScale = 8;

struct Window {
  bool video = false;
  SDL_Window* window = nullptr;
  int fixed_scale = 0;  // TRAXEL_SCALE, as far as the window has room for it; 0: what fits
  layout::Layout placed;
  uint64_t presented_frame = 0;
  uint64_t presented_pointer = 0;
  bool presented_once = false;
  uint32_t last_present = 0;
  bool drop_text = false;  // SDL types the letter of an Alt+letter too
  bool confined = false;   // the driver's limits are smaller than the screen
  bool typed = false;      // a key went into the buffer during this take of events
  int next_shot = 1;
  std::string title = "TRAXEL";  // kept for a window opened again after text mode
};

Window w;
bool g_display_lost = false;

// The X connection broke (the server ended, the session closed): the editor ends through the
// exit chain, which then leaves the dead display alone, instead of Xlib's plain exit, which
// would run the chain into a wait for that display for ever.
int OnDisplayLost(void*) {
  g_display_lost = true;
  machine::NoteForcedEnd();
  std::fprintf(stderr, "traxel: the connection to the display was lost\n");
  machine::Exit(1);
}

void CatchDisplayLoss() {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);  // only when SDL uses X
  if (xlib == nullptr) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(OnDisplayLost);
  dlclose(xlib);  // SDL keeps it loaded
}

// SDL wakes its waiting thread with a message to the window on a second connection, which can
// reach the server after the window has closed; a message to a window that has gone (that, or a
// drag's source window) is moot, where Xlib's default would end the editor with code 1 when SDL
// lets go of the display. Every other error goes on to Xlib's default. Set before SDL starts
// (its library brings Xlib along), as SDL puts back the handler it found when it lets go.
XErrorHandler g_earlier_x_errors = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return g_earlier_x_errors != nullptr ? g_earlier_x_errors(display, error) : 0;
}

void PassOverMootXErrors() {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) {
    const XErrorHandler earlier = set(OnXError);
    if (earlier != OnXError) g_earlier_x_errors = earlier;  // the video may start again
  }
  dlclose(xlib);
}

// Opening the input method makes Xlib read the locale's compose table (half a megabyte of text
// in a UTF-8 locale): a third of the time to the window. Xlib keeps the table it read in the
// folder XCOMPOSECACHE names, and reads it from there on the next start; the editor names one
// of its own, $XDG_CACHE_HOME/traxel/compose (else ~/.cache/traxel/compose), for SDL's start.
// Left alone: a cache folder the user names, compose tables of the user's own (Xlib would miss
// changes to the files they include), and root, for whom Xlib keeps no cache.
bool LendComposeCache() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (std::getenv("DISPLAY") == nullptr || (driver != nullptr && std::strcmp(driver, "x11") != 0) ||
      geteuid() == 0 || std::getenv("XCOMPOSECACHE") != nullptr ||
      std::getenv("XCOMPOSEFILE") != nullptr) {
    return false;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/') return false;
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::exists(fs::path(home) / ".XCompose", error)) return false;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const fs::path base = cache != nullptr && *cache == '/' ? fs::path(cache) : fs::path(home) / ".cache";
  const fs::path folder = base / "traxel" / "compose";
  fs::create_directories(folder, error);
  // Xlib takes only a folder that nobody but its owner may write to. The mode is set on the
  // folder itself: a link put there is left alone, and no cache is lent.
  const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (held < 0) return false;
  const bool private_folder = fchmod(held, S_IRWXU) == 0;
  close(held);
  return private_folder && setenv("XCOMPOSECACHE", folder.c_str(), 1) == 0;
}

// Room above and around the window for the window manager's frame and title bar.
constexpr int kFrameRoom = 48;

// The scale the window opens at: the largest that the usable desktop area has room for, title
// bar included, or TRAXEL_SCALE when it is a whole number from 1 to 8 (then kept on resizes),
// as large as that but no larger than the room. A scale not taken as asked is said on
// standard error.
int Scale() {
  SDL_Rect usable{0, 0, gfx::kWidth, gfx::kHeight + kFrameRoom};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int room = layout::FittingScale(usable.w, usable.h - kFrameRoom);
  const char* text = std::getenv("TRAXEL_SCALE");
  bool asked = false;
  bool unusable = false;
  int wanted = 0;
  if (text != nullptr && *text != '\0') {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    asked = *end == '\0' && value >= 1 && value <= kMaxScale;
    unusable = !asked;
    if (asked) wanted = static_cast<int>(value);
  }
  const int scale = asked ? std::min(wanted, room) : room;
  if (asked) w.fixed_scale = wanted;  // a larger window (full screen) may have room for it
  if (unusable) {
    std::fprintf(stderr, "traxel: TRAXEL_SCALE=%s is not a whole number from 1 to %d; the window "
                 "is scaled by %d\n", text, kMaxScale, scale);
  } else if (asked && scale < wanted) {
    std::fprintf(stderr, "traxel: TRAXEL_SCALE=%d makes the window larger than the screen "
                 "(%d x %d); the window is scaled by %d\n", wanted, usable.w, usable.h, scale);
  }
  return scale;
}

// The picture last put on the window surface (framebuffer and pointer), so that a present
// converts and scales only what differs from it.
struct Shown {
  uint8_t pixels[gfx::kWidth * gfx::kHeight] = {};
  SDL_Surface* surface = nullptr;  // the surface it was drawn on; another one is drawn whole
  uint32_t mapped[16] = {};
};

Shown shown;

// Rows are compared one by one and updated in bands of this many rows, one rectangle each.
constexpr int kBandRows = 16;

void MapPalette(const SDL_Surface* surface) {
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = gfx::PaletteRgb(static_cast<uint8_t>(i));
    shown.mapped[i] = SDL_MapRGB(surface->format, static_cast<uint8_t>(rgb >> 16),
                                 static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
  }
}

template <typename Pixel>
void ScaleSpan(const uint8_t* row, int x1, int x2, uint8_t* out) {
  Pixel* pixel = reinterpret_cast<Pixel*>(out) + x1 * w.placed.scale;
  for (int x = x1; x <= x2; ++x) {
    const Pixel value = static_cast<Pixel>(shown.mapped[row[x]]);
    for (int s = 0; s < w.placed.scale; ++s) *pixel++ = value;
  }
}

void ScaleSpan24(const uint8_t* row, int x1, int x2, uint8_t* out) {
  uint8_t* pixel = out + x1 * w.placed.scale * 3;
  for (int x = x1; x <= x2; ++x) {
    for (int s = 0; s < w.placed.scale; ++s, pixel += 3) SDL_memcpy(pixel, &shown.mapped[row[x]], 3);
  }
}

// Columns x1..x2 of one picture row onto the surface, scaled.
void DrawSpan(SDL_Surface* surface, int y, const uint8_t* row, int x1, int x2) {
  const int bpp = surface->format->BytesPerPixel;
  uint8_t* first = static_cast<uint8_t*>(surface->pixels) +
                   (w.placed.top + y * w.placed.scale) * surface->pitch + w.placed.left * bpp;
  switch (bpp) {
    case 4: ScaleSpan<uint32_t>(row, x1, x2, first); break;
    case 2: ScaleSpan<uint16_t>(row, x1, x2, first); break;
    case 1: ScaleSpan<uint8_t>(row, x1, x2, first); break;
    default: ScaleSpan24(row, x1, x2, first); break;  // little-endian 24-bit surfaces
  }
  const size_t offset = static_cast<size_t>(x1 * w.placed.scale * bpp);
  const size_t bytes = static_cast<size_t>((x2 - x1 + 1) * w.placed.scale * bpp);
  for (int s = 1; s < w.placed.scale; ++s) {
    SDL_memcpy(first + s * surface->pitch + offset, first + offset, bytes);
  }
}

// Black around the picture; the picture itself is drawn over whole.
void FillBorder(SDL_Surface* surface) {
  const int scale = w.placed.scale;
  const int left = w.placed.left, top = w.placed.top;
  const int right = left + gfx::kWidth * scale, bottom = top + gfx::kHeight * scale;
  const SDL_Rect sides[4] = {{0, 0, surface->w, top},
                             {0, bottom, surface->w, surface->h - bottom},
                             {0, top, left, bottom - top},
                             {right, top, surface->w - right, bottom - top}};
  for (const SDL_Rect& side : sides) {
    if (side.w > 0 && side.h > 0) SDL_FillRect(surface, &side, shown.mapped[gfx::kBlack]);
  }
}

// Puts what changed since the last present on the window (everything with `all`), and
// updates only those rectangles of the window (the whole window with `put_whole`).
void Draw(bool all, bool put_whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(w.window);
  if (surface == nullptr) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (surface != shown.surface) {
    all = true;
    shown.surface = surface;
  }
  if (all) {
    MapPalette(surface);
    FillBorder(surface);
  }
  const input::PointerPicture pointer = input::CurrentPointer();
  const int rows = std::min(gfx::kHeight, (surface->h - w.placed.top) / w.placed.scale);
  const int columns = std::min(gfx::kWidth, (surface->w - w.placed.left) / w.placed.scale);
  SDL_Rect rects[gfx::kHeight / kBandRows + 1];
  int rect_count = 0;
  for (int band = 0; band < rows; band += kBandRows) {
    int left = columns, right = -1;
    const int band_end = std::min(band + kBandRows, rows);
    for (int y = band; y < band_end; ++y) {
      uint8_t row[gfx::kWidth];
      SDL_memcpy(row, gfx::Pixels() + y * gfx::kWidth, sizeof row);
      gfx::DrawPointerRow(pointer, y, row);
      uint8_t* before = shown.pixels + y * gfx::kWidth;
      int x1 = 0, x2 = columns - 1;
      if (!all) {
        if (std::memcmp(row, before, static_cast<size_t>(columns)) == 0) continue;
        while (x1 < columns && row[x1] == before[x1]) ++x1;
        if (x1 == columns) continue;
        while (row[x2] == before[x2]) --x2;
      }
      DrawSpan(surface, y, row, x1, x2);
      SDL_memcpy(before + x1, row + x1, static_cast<size_t>(x2 - x1 + 1));
      left = std::min(left, x1);
      right = std::max(right, x2);
    }
    if (right < 0) continue;
    const int scale = w.placed.scale;
    rects[rect_count++] = SDL_Rect{w.placed.left + left * scale, w.placed.top + band * scale,
                                   (right - left + 1) * scale, (band_end - band) * scale};
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (all || put_whole) {
    SDL_UpdateWindowSurface(w.window);
  } else if (rect_count > 0) {
    SDL_UpdateWindowSurfaceRects(w.window, rects, rect_count);
  }
}

// Only while the pointer is over the window: a pointer elsewhere on the desktop is the user's.
void WarpPointer(int x, int y) {
  if (w.window == nullptr || SDL_GetMouseFocus() != w.window) return;
  int window_x = 0, window_y = 0;
  layout::ToWindow(w.placed, x, y, window_x, window_y);
  SDL_WarpMouseInWindow(w.window, window_x, window_y);
}

bool Push(uint8_t first, uint8_t second = 0) {
  const uint8_t bytes[2] = {first, second};
  const bool pushed = input::PushKey(bytes, first == 0 ? 2 : 1);
  w.typed |= pushed;
  return pushed;
}

void Screenshot() {
  const std::string path = NextScreenshotPath();
  if (!gfx::WritePng(path)) {
    std::fprintf(stderr, "traxel: cannot write screenshot %s\n", path.c_str());
  }
}

bool PushBytes(const std::string& bytes) {
  const bool pushed = !bytes.empty() && input::PushKey(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                       bytes.size());
  w.typed |= pushed;
  return pushed;
}

// The keys without a character, and the keypad's keys that are them when Num Lock is off.
struct WindowKey {
  SDL_Keycode key;
  SDL_Scancode keypad;
  keys::Named named;
};
constexpr WindowKey kWindowKeys[] = {
    {SDLK_RETURN, SDL_SCANCODE_KP_ENTER, keys::Named::kEnter},
    {SDLK_ESCAPE, SDL_SCANCODE_UNKNOWN, keys::Named::kEsc},
    {SDLK_TAB, SDL_SCANCODE_UNKNOWN, keys::Named::kTab},
    {SDLK_BACKSPACE, SDL_SCANCODE_UNKNOWN, keys::Named::kBackspace},
    {SDLK_UP, SDL_SCANCODE_KP_8, keys::Named::kUp},
    {SDLK_DOWN, SDL_SCANCODE_KP_2, keys::Named::kDown},
    {SDLK_LEFT, SDL_SCANCODE_KP_4, keys::Named::kLeft},
    {SDLK_RIGHT, SDL_SCANCODE_KP_6, keys::Named::kRight},
    {SDLK_PAGEUP, SDL_SCANCODE_KP_9, keys::Named::kPageUp},
    {SDLK_PAGEDOWN, SDL_SCANCODE_KP_3, keys::Named::kPageDown},
    {SDLK_INSERT, SDL_SCANCODE_KP_0, keys::Named::kInsert},
    {SDLK_DELETE, SDL_SCANCODE_KP_PERIOD, keys::Named::kDelete},
    {SDLK_HOME, SDL_SCANCODE_KP_7, keys::Named::kHome},
    {SDLK_END, SDL_SCANCODE_KP_1, keys::Named::kEnd},
    {SDLK_F1, SDL_SCANCODE_UNKNOWN, keys::Named::kF1},
    {SDLK_F2, SDL_SCANCODE_UNKNOWN, keys::Named::kF2},
    {SDLK_F3, SDL_SCANCODE_UNKNOWN, keys::Named::kF3},
    {SDLK_F4, SDL_SCANCODE_UNKNOWN, keys::Named::kF4},
    {SDLK_F5, SDL_SCANCODE_UNKNOWN, keys::Named::kF5},
    {SDLK_F6, SDL_SCANCODE_UNKNOWN, keys::Named::kF6},
    {SDLK_F7, SDL_SCANCODE_UNKNOWN, keys::Named::kF7},
    {SDLK_F8, SDL_SCANCODE_UNKNOWN, keys::Named::kF8},
    {SDLK_F9, SDL_SCANCODE_UNKNOWN, keys::Named::kF9},
    {SDLK_F10, SDL_SCANCODE_UNKNOWN, keys::Named::kF10},
    {SDLK_F11, SDL_SCANCODE_UNKNOWN, keys::Named::kF11},
    {SDLK_F12, SDL_SCANCODE_UNKNOWN, keys::Named::kF12},
};

const WindowKey* FindWindowKey(const SDL_Keysym& key) {
  const bool num_lock = (key.mod & KMOD_NUM) != 0;
  for (const WindowKey& window_key : kWindowKeys) {
    // Enter on the keypad is Enter whatever Num Lock says.
    const bool keypad = window_key.keypad != SDL_SCANCODE_UNKNOWN && key.scancode == window_key.keypad &&
                        (!num_lock || window_key.named == keys::Named::kEnter);
    if (key.sym == window_key.key || keypad) return &window_key;
  }
  return nullptr;
}

uint8_t Modifiers(uint16_t mod, bool any_alt) {
  uint8_t modifiers = 0;
  if (mod & KMOD_SHIFT) modifiers |= keys::kShift;
  if (mod & KMOD_CTRL) modifiers |= keys::kCtrl;
  if (mod & (any_alt ? KMOD_ALT : KMOD_LALT)) modifiers |= keys::kAlt;
  return modifiers;
}

// The picture's scale and place for the window's size as it is now.
void PlacePicture() {
  int width = 0, height = 0;
  SDL_GetWindowSize(w.window, &width, &height);
  w.placed = layout::Place(width, height, w.fixed_scale);
}

// F11 and Alt+Enter are the window's own: full screen on the desktop's resolution, and back.
bool FullScreenKey(const SDL_Keysym& key) {
  const bool modifiers = (key.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
  if (key.sym == SDLK_F11) return !modifiers;
  const bool enter = key.sym == SDLK_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  return enter && (key.mod & KMOD_ALT) && !(key.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_GUI));
}

void ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    std::fprintf(stderr, "traxel: cannot switch full screen: %s\n", SDL_GetError());
  }
  PlacePicture();
  Present(PresentMode::kAll);
}

// Keys that type a character arrive as text events, unless Ctrl or Alt is held: then the
// combination's code goes in instead (or nothing), and the text is dropped.
bool KeyDown(const SDL_Keysym& key) {
  if (FullScreenKey(key)) {
    ToggleFullScreen();
    return false;
  }
  if (key.sym == SDLK_F12 && !(key.mod & KMOD_SHIFT)) {
    Screenshot();
    return false;
  }
  if (const WindowKey* named = FindWindowKey(key)) {
    return PushBytes(keys::NamedKeyBytes(named->named, Modifiers(key.mod, true)));
  }
  if (key.sym < ' ' || key.sym >= 127) return false;
  // Left Alt only: on many layouts the right one is AltGr, which types characters such as @;
  // Ctrl with AltGr stays typing too.
  const bool chord = (key.mod & KMOD_LALT) || ((key.mod & KMOD_CTRL) && !(key.mod & KMOD_ALT));
  if (!chord) return false;
  w.drop_text = true;
  // Digits by their place, so that Ctrl+1 is the key left of 2 on every layout.
  char character = static_cast<char>(key.sym);
  if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0) {
    character = key.scancode == SDL_SCANCODE_0 ? '0'
                                               : static_cast<char>('1' + key.scancode - SDL_SCANCODE_1);
  }
  return PushBytes(keys::ChordBytes(character, Modifiers(key.mod, false)));
}

uint8_t DriverButton(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return 3;
  }
}

// SDL's event time (its milliseconds since start) on the steady clock the driver keeps.
uint64_t PressTime(uint32_t sdl_ticks) {
  const uint64_t now = machine::MonotonicMilliseconds();
  const uint32_t age = SDL_GetTicks() - sdl_ticks;
  return age < now ? now - age : now;
}

// One SDL event in the driver's and the keyboard's terms; true when it was input.
bool Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: return input::PushCloseRequest();
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        input::ReleaseAllButtons();  // the release may happen in another window
        return true;
      }
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        PlacePicture();
        Present(PresentMode::kAll);
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Present(PresentMode::kExposed);
      return false;
    case SDL_MOUSEWHEEL: {
      int steps = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      if (steps == 0) return false;
      return Push(0, steps > 0 ? keys::kWheelUp : keys::kWheelDown);
    }
    case SDL_MOUSEMOTION: {
      int x = 0, y = 0;
      layout::ToPicture(w.placed, event.motion.x, event.motion.y, x, y);
      input::FeedMotion(x, y);
      // The drawn pointer stopped at a limit: the real one stops there with it.
      const input::PointerPicture pointer = input::CurrentPointer();
      if (w.confined && (pointer.x != x || pointer.y != y)) WarpPointer(pointer.x, pointer.y);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int x = 0, y = 0;
      layout::ToPicture(w.placed, event.button.x, event.button.y, x, y);
      input::FeedButton(DriverButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN, x, y,
                        PressTime(event.button.timestamp));
      return true;
    }
    case SDL_TEXTINPUT: {
      if (w.drop_text) {
        w.drop_text = false;
        return false;
      }
      bool typed = false;
      for (char c : input::Cp437FromUtf8(event.text.text)) typed |= Push(static_cast<uint8_t>(c));
      return typed;
    }
    case SDL_KEYDOWN:
      w.drop_text = false;
      return KeyDown(event.key.keysym);
    case SDL_KEYUP:
      w.drop_text = false;
      return false;
    case SDL_DROPFILE: {
      const bool pushed = event.drop.file != nullptr && input::PushDroppedFile(event.drop.file);
      SDL_free(event.drop.file);
      w.typed |= pushed;
      return pushed;
    }
    default: return false;
  }
}

}  // namespace

bool StartVideo() {
  if (w.video) return true;
  // Ctrl-C is the program's to ignore; SDL would turn it into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface would otherwise be a texture of an OpenGL renderer, whose software
  // stack costs tens of megabytes and a good part of a core for a 16-colour picture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool lent = LendComposeCache();
  PassOverMootXErrors();
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (lent) unsetenv("XCOMPOSECACHE");  // players and archivers get the user's environment
  if (!started) return false;
  // Without a display SDL falls back to drivers that show nothing; a window nobody can see
  // would wait for input forever. Only a driver asked for by name is taken as it is.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 ||
                                               std::strcmp(driver, "dummy") == 0);
  if (invisible && std::getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  w.video = true;
  CatchDisplayLoss();
  // Closes the window and lets SDL let go of the display on every way out.
  machine::AddExitProcedure([] {
    if (machine::EndingBySignal() || g_display_lost) return;  // the window goes with the process
    CloseWindow();
    SDL_Quit();
    w.video = false;
  });
  return true;
}

bool OpenWindow() {
  if (w.window != nullptr) return true;
  if (!StartVideo()) return false;
  const int scale = Scale();
  w.window = SDL_CreateWindow(w.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              gfx::kWidth * scale, gfx::kHeight * scale, SDL_WINDOW_RESIZABLE);
  if (w.window == nullptr) {
    std::fprintf(stderr, "traxel: cannot open a window: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(w.window, gfx::kWidth, gfx::kHeight);
  PlacePicture();
  SDL_ShowCursor(SDL_DISABLE);  // the pointer is the driver's, drawn with the picture
  SDL_StartTextInput();
  w.presented_once = false;
  machine::SetInterruptEnds(true);  // Ctrl-C in the terminal behind the window ends the editor
  return true;
}

void CloseWindow() {
  if (w.window == nullptr) return;
  SDL_StopTextInput();
  SDL_DestroyWindow(w.window);
  w.window = nullptr;
  SDL_ShowCursor(SDL_ENABLE);
  machine::SetInterruptEnds(false);
}

bool WindowOpen() { return w.window != nullptr; }

void SetWindowTitle(const std::string& title) {
  w.title = title;
  if (w.window != nullptr) SDL_SetWindowTitle(w.window, title.c_str());
}

// The real pointer is warped back to the drawn one whenever it passes a limit (see the motion
// events), which works with every window manager and keeps clicks where the pointer is drawn.
void ConfinePointer(int x1, int y1, int x2, int y2, int x, int y) {
  if (w.window == nullptr) return;
  w.confined = x1 > 0 || y1 > 0 || x2 < gfx::kWidth - 1 || y2 < gfx::kHeight - 1;
  if (w.confined) WarpPointer(x, y);
}

int Present(PresentMode mode) {
  if (w.window == nullptr) return -1;
  const uint64_t frame = gfx::FrameGeneration();
  const uint64_t pointer = input::PointerGeneration();
  const bool all = mode == PresentMode::kAll || !w.presented_once;
  const bool exposed = mode == PresentMode::kExposed;
  if (!all && !exposed && frame == w.presented_frame && pointer == w.presented_pointer) return -1;
  const uint32_t now = SDL_GetTicks();
  if (mode == PresentMode::kWhenDue && w.presented_once && now - w.last_present < kFrameMilliseconds) {
    return static_cast<int>(kFrameMilliseconds - (now - w.last_present));
  }
  Draw(all, exposed);
  w.presented_frame = frame;
  w.presented_pointer = pointer;
  w.presented_once = true;
  w.last_present = now;
  return -1;
}

// Takes queued events up to the next button press: what the user did after a click stays
// queued until the click has been handled, and a press after a typed key waits until the key
// has been read, so neither is lost to the other.
bool TakeQueued(bool input) {
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    const bool press = event.type == SDL_MOUSEBUTTONDOWN;
    if (press && w.typed) break;
    SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    input |= Translate(event);
    if (press) break;
  }
  return input;
}

bool WaitWindowEvents(int timeout_ms) {
  if (w.window == nullptr) return false;
  w.typed = false;
  SDL_Event event;
  const int got = timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
  if (got == 0) return false;
  const bool input = Translate(event);
  if (event.type == SDL_MOUSEBUTTONDOWN) return input;
  return TakeQueued(input);
}

void PollWindowEvents() {
  if (w.window == nullptr) return;
  w.typed = false;
  TakeQueued(false);
}

std::string NextScreenshotPath() {
  const char* directory = std::getenv("TRAXEL_SCREENSHOT");
  const std::filesystem::path folder = directory != nullptr && *directory != '\0' ? directory : ".";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (;; ++w.next_shot) {
    char name[32];
    std::snprintf(name, sizeof name, "traxel-%04d.png", w.next_shot);
    const std::filesystem::path path = folder / name;
    if (!std::filesystem::exists(path, error)) return path.string();
  }
}

}  // namespace backend
