// F1 on every screen: an overlay that lists the screen's keys and what they do, read from the
// very zone list the screen waits on, so it cannot drift from what the screen takes. The event
// wait opens it when no zone of the screen takes F1.
#pragma once

#include <string>
#include <vector>

#include "ui/widgets.h"

struct HelpLine {
  std::string keys;  // "L", "Ctrl+Z", "F5", "click a row", "Ctrl+1..Ctrl+4"
  std::string text;
};

// The lines of a zone list: one per zone, or per run of zones in a row with the same text;
// a zone without a text is listed by its key with "?". A file dropped on the window is no key
// and is listed as "drop a file".
std::vector<HelpLine> HelpLines(const HotZoneList& zones);
// Draws the lines over the screen and waits for any key or click; the screen is put back.
void ShowKeyHelp(const HotZoneList& zones);
// The zones the last overlay was made of (for tests).
const HotZoneList& LastHelpZones();
