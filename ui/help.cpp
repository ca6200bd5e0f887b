// The F1 overlay: see help.h.
#include "ui/help.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "ui/events.h"

namespace {

constexpr int kLeft = 8, kTop = 22, kRight = 631, kBottom = 471;
constexpr int kFirstRow = kTop + 28;
constexpr int kRowStep = 10;
// (471 - 8 - 50) / 10 + 1 gives 42 rows, the last at y 460, so two columns hold 84 lines.
constexpr int kRows = (kBottom - 8 - kFirstRow) / kRowStep + 1;
// Keys, a blank and text take 15 + 1 + 21 characters, 296 pixels, which leaves 8 between the
// columns. Widening either part means changing this too.
constexpr int kColumnWidth = 304;
constexpr std::size_t kKeyColumns = 15, kTextColumns = 21;

std::string Label(const HotZone& zone) {
  // Must come before the name lookup: this code stands for a dropped file, not for a key.
  if (zone.extended && zone.key == keys::kDroppedFile) return "drop a file";
  const std::string name = keys::KeyName(zone.key, zone.extended != 0);
  if (!name.empty()) return name;
  // A zone without a key name can only be clicked, unless it lies off the screen, where no click
  // reaches it.
  return zone.x1 == kOffScreen ? "?" : "click";
}

std::string Cut(const std::string& text, std::size_t width) { return text.substr(0, width); }

// "Ctrl+1" to "Ctrl+4" reads "Ctrl+1..4"; other runs "first..last".
std::string Run(const std::string& first, const std::string& last) {
  if (first == last) return first;
  // Equal texts have returned above, so two of the same length are not empty here and size() - 1
  // cannot wrap.
  if (first.size() == last.size() && first.compare(0, first.size() - 1, last, 0, last.size() - 1) == 0) {
    return first + ".." + last.back();
  }
  return first + ".." + last;
}

// Waits for the next key (read whole) or press of a button.
void WaitForKeyOrClick() {
  uint16_t x = 0, y = 0;
  // Uses up presses made before the overlay opened, so that an old click does not close it at
  // once.
  for (uint8_t button = 0; button < 3; ++button) input::MousePressInfo(button, x, y);
  for (;;) {
    input::WaitForInput();
    if (input::KeyWaiting()) {
      // An extended key is two bytes, 0 and a scan code. Left in the buffer, the scan code would
      // reach the screen as a key of its own.
      if (input::ReadKeyByte() == 0 && input::KeyWaiting()) input::ReadKeyByte();
      return;
    }
    for (uint8_t button = 0; button < 3; ++button) {
      if (input::MousePressInfo(button, x, y) > 0) return;
    }
  }
}

}  // namespace

// Works in two passes: neighbouring zones with the same text are folded into one line, then
// repeated lines are dropped. The window's own keys come last, so they are the first to fall off
// an overlay that is too full.
std::vector<HelpLine> HelpLines(const HotZoneList& zones) {
  std::vector<HelpLine> lines;
  std::string last_text;
  std::string first_label;
  int run = 0;
  for (const HotZone& zone : zones) {
    const std::string text = zone.help != nullptr ? zone.help : "?";
    const std::string label = Label(zone);
    if (!lines.empty() && zone.help != nullptr && text == last_text) {
      // Runs of rows read as their kind; two keys as both, more as first..last.
      ++run;
      // The line is rewritten as the run grows: zones "1", "2" and "3" read "1", then "1, 2", then
      // "1..3".
      lines.back().keys = label == "click" ? "click a row"
                          : run == 2       ? first_label + ", " + label
                                           : Run(first_label, label);
      continue;
    }
    lines.push_back({label, text});
    last_text = text;
    first_label = label;
    run = 1;
  }
  // A key bound twice (a button and its key-only twin) is listed once.
  std::vector<HelpLine> unique;
  for (const HelpLine& line : lines) {
    // Keys and text must both match, so one key with two different texts keeps both lines.
    const bool seen = std::any_of(unique.begin(), unique.end(), [&](const HelpLine& other) {
      return other.keys == line.keys && other.text == line.text;
    });
    if (!seen) unique.push_back(line);
  }
  // The window's own keys, the same on every screen.
  unique.push_back({"F1", "this list"});
  unique.push_back({"F11, Alt+Enter", "full screen"});
  unique.push_back({"F12", "screenshot (PNG)"});
  return unique;
}

HotZoneList g_last_zones;

// Returns a reference, so the next ShowKeyHelp changes what the caller sees through it.
const HotZoneList& LastHelpZones() { return g_last_zones; }

void ShowKeyHelp(const HotZoneList& zones) {
  g_last_zones = zones;
  const std::vector<HelpLine> lines = HelpLines(zones);
  MouseHide();
  // The pointer is hidden before the save, or its image would be saved and later put back as part
  // of the screen.
  const gfx::SavedPixels saved = gfx::SavePixels(0, 0, gfx::kWidth - 1, gfx::kHeight - 1);
  // The overlay sets both colours itself; they are put back at the end because the screen below
  // may go on drawing with them.
  const uint8_t colour = gfx::DrawingColour(), fill = gfx::FillColour();
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(kLeft, kTop, kRight, kBottom);
  DrawFrame(kLeft, kTop, kRight, kBottom, gfx::kLightGrey, gfx::kDarkGrey, 2);
  gfx::SetColour(gfx::kYellow);
  gfx::OutText(kLeft + 12, kTop + 10, "Keys of this screen");
  gfx::SetColour(gfx::kLightGrey);
  gfx::OutText(kRight - 12 - 8 * 27, kTop + 10, "any key or click closes it");
  for (std::size_t i = 0; i < lines.size() && i < 2 * kRows; ++i) {
    const int x = kLeft + 12 + static_cast<int>(i / kRows) * kColumnWidth;
    const int y = kFirstRow + static_cast<int>(i % kRows) * kRowStep;
    gfx::SetColour(gfx::kLightCyan);
    gfx::OutText(x, y, Cut(lines[i].keys, kKeyColumns));
    gfx::SetColour(gfx::kWhite);
    gfx::OutText(x + 8 * static_cast<int>(kKeyColumns + 1), y, Cut(lines[i].text, kTextColumns));
  }
  MouseShow();
  WaitForKeyOrClick();
  // Hidden again so that the pointer does not interfere with the pixels being put back under it.
  MouseHide();
  gfx::RestorePixels(saved);
  gfx::SetColour(colour);
  gfx::SetFillColour(fill);
  MouseShow();
}
