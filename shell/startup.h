// The editor's run from start to end: start-up in text mode (command line, status screen,
// configuration, a module from the command line, "/I"), the switch to graphics, and the
// shutdown with its closing message. The main file screen in between is the screens' room.
#pragma once

// Prepares everything up to the graphics screen and the pointer; may end the program
// (--help, --version, "/I", a failed configuration check, no display).
void StartUp();
// Deletes a temporary module, then shuts down and ends with exit code 0.
[[noreturn]] void FinishRun();
void Shutdown();
