// Small helpers on DOS paths and texts shared by every room: splitting, default extensions,
// full paths in the current or a configured directory, padding, free space.
#pragma once

#include <cstdint>
#include <string>

#include "ui/settings.h"

struct PathParts {
  std::string directory;  // up to and including the last "\" or ":", at most 67
  std::string base;       // at most 8
  std::string extension;  // with its dot, at most 4
};

PathParts SplitPath(const std::string& path);
void DefaultExtension(std::string& path, const std::string& extension);
void StripLastComponent(std::string& path);
std::string FilePart(const std::string& path);
std::string PathInConfiguredDirectory(int index, const std::string& name);  // cut to 79
std::string PathInCurrentDirectory(const std::string& name);                // cut to 79
// The same for a directory given, as it gives while that directory is current.
std::string PathInDirectory(const std::string& directory, const std::string& name);
void DeleteContinuationBatchFile();
std::string ContinuationBatchFilePath();  // "TRAXCONT.BAT" in the PROGRAM directory
bool IsSwapFileName(const std::string& path);
// The file dropped on the window (input::TakeDroppedFile) as a DOS path the editor can open;
// "" when none was dropped, or it is no file on a drive (a message box then says so).
std::string TakeDroppedFileDosPath();
int32_t FreeSpace(int index);
void AppendSpaces(bool clear_first, std::string& text, uint8_t count);
void AppendCharacters(bool clear_first, std::string& text, uint8_t count, char c);
// Decimal reading of prompt answers: blanks around the number and a sign are allowed, anything
// else that is not a whole number reads as 0; a number too long for any field reads as the
// largest value of its sign, so range checks ignore it.
long ReadWholeNumber(const std::string& text);
