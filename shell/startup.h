// The editor's run from start to end: start-up in text mode (command line, status screen,
// configuration, a module from the command line, "/I"), the switch to graphics, and the
// shutdown with its closing message. The main file screen in between is the screens' room.
#pragma once

#include <string>

// Prepares everything up to the graphics screen and the pointer; may end the program
// (--help, --version, "/I", a failed configuration check, no display).
void StartUp();
// Deletes a temporary module, then shuts down and ends with exit code 0.
[[noreturn]] void FinishRun();
void Shutdown();
// The window's title: "TRAXEL - My Song.mod" for the song's file, "*" before the name while the
// song is unsaved, "new song" for a song in no file; "TRAXEL" without a song.
std::string WindowTitleText();
