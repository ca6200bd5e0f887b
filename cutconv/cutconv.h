// The CUT to TXP converter: its main sequence, the default-extension rule of its prompts, and
// the decoding of run-length encoded CUT pictures onto the 16-colour screen. File access, the
// screen and the terminal are the platform's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Adds "." and the extension to a file name that has none; empty names, names ending in "\"
// or ":" and names with a "." after their last "\" stay as they are. Not upper-cased.
void AddDefaultExtension(std::string& name, const std::string& extension);

// Gives the next byte of a CUT picture; false at the end of the input or on a read fault.
using ByteReader = std::function<bool(uint8_t& byte)>;

// Draws a CUT picture with its top-left pixel at (left, top), clipped to the screen. False when
// the input ends before the picture does, as a row whose packets overrun its byte count will.
bool DecodeCutPicture(const ByteReader& read, int left, int top);

// How a conversion ended: exit code 0, or the code of the file error with a one-line report.
struct ConvertResult {
  int exit_code = 0;
  std::string report;
};

// Decodes the input at (100, 100) on the open screen and writes the 36 x 24 pixels there as a
// TXP file (an existing one is replaced).
ConvertResult ConvertCutPicture(const std::string& input, const std::string& output);

// The whole program: banner, help text for any argument, the two prompts, the conversion.
// Returns the exit code.
int RunCutconv(const std::vector<std::string>& arguments);
