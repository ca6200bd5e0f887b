// The text-mode screens of start-up: the " Loading " status box with its memory, mouse,
// picture and speed fields, the configuration report of "/I", and the switch to graphics.
// What start-up does between them is startup.cpp's.
#pragma once

#include <cstdint>
#include <string>

// Draws the status screen, then measures memory (ending the program when it is split) and
// the speed of the machine.
void ShowStartupScreen();
bool ReportMemory();
void ReportSpeed();
// "Unknown", "Slow", "Medium" or "Fast" for a double-click count.
std::string SpeedClass(int32_t double_click_count);

// Fields of the status box, written while the configuration is read.
void ShowLoadingPicture(const std::string& name);
void ShowPicturesLoaded();
void ClearPictureField();
void ShowFreeDisk(int32_t free_bytes);
void ShowMouseField(const std::string& text);
// "Load Complete" / "Load Failed" on row 16, then a key.
void WaitOnStatus(const std::string& text);

// The report of every setting, page by page.
void ShowConfigReport();

// A start-up failure that ends the run, for a user who started the editor from the desktop:
// without a terminal nobody sees the text screen, so the text is shown in a message box in a
// window until a key or a click (not headless, nor when a terminal shows it).
void ShowFailureInWindow(const std::string& text);

// Registers the graphics driver and opens the 640 x 480 screen; "Graphic Driver Failure."
// and the end of the program when there is no display.
void StartGraphics();
