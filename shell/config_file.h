// "TRAXEL.INI": read once at start-up into the settings, the sample map, the compression list
// and the signature table, loading the pictures it lists, then checked. The defaults and the
// shared data live in ui/settings.h; the compressor lookups in song/handoff.h.
#pragma once

#include <string>

// Reads the file in the PROGRAM path and runs the check; a failed check ends the program with
// "INI Setup Failure:". A file that cannot be opened leaves the defaults and is not checked.
void ReadConfiguration();

// The reading itself, over the file's bytes.
void ReadConfigurationText(const std::string& contents);

// Makes each configured path current in turn; "" when all is well, else the reason.
std::string CheckConfiguration();

// Makes a DOS path current, drive included; false (nothing changed) when it cannot.
bool MakeCurrent(const std::string& path);

// Releases the sample map and the compression list.
void FreeConfigurationLists();
