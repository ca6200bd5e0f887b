// Boxes drawn over the current screen that save what they cover and put it back: a message
// that returns a key, a prompt that stays until a key waits, a one-line text input. Also the
// title bar and the text-mode helpers used before and after the graphics screen exists.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kVersionText = "1.25";

// The key, upper-cased; a text too wide for the screen is shown in lines broken at blanks.
uint8_t MessageKey(int x, int y, const std::string& text);
// A question's answer, upper-cased: a key without a character (F5 to F8, the arrows) is no
// answer, and the question stays.
uint8_t AnswerKey(int x, int y, const std::string& question);
void MessagePrompt(int x, int y, const std::string& text);
std::string InputText(int x, int y, uint16_t max_length);    // empty on Esc
// The same with a text offered: Enter takes it, the editing keys change it, and the first
// character typed replaces it.
std::string InputText(int x, int y, uint16_t max_length, const std::string& offer);
void DrawTitleBar();
// The title bar's name and version again, over whatever was drawn beside them (the playing
// status covers them).
void DrawTitleText();
// Called at the end of every DrawTitleBar, for what the title bar shows beside its name.
void SetTitleBarExtras(void (*draw)());
void ClearCell(int x, int y, int cell);
void DrawSpinner(int phase, int x, int y, int cell);
void PressAnyKey();
uint16_t SaveCursorShape();
void SetCursorLines(uint8_t start, uint8_t end);
void RestoreCursorShape(uint16_t shape);

// Asks the question until the answer is "Y" or "N"; true for "Y".
bool AskYesNo(int x, int y, const std::string& question);
