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

// Compression systems whose extension is the one of the modules the editor restarts on (MOD,
// the swap file's) are taken out of the list and kept in the refused list for the report.
void RefuseModuleExtensions();

// Makes the four [PATHS] entries full paths (relative ones from the start directory, as the
// check takes them), once at start-up, so that they mean the same
// directory wherever the editor is later; a full path longer than 79 characters ends the
// program with "INI Setup Failure:".
void ResolveConfiguredPaths();

// Makes each configured path current in turn; "" when all is well, else the reason.
std::string CheckConfiguration();

// Makes a DOS path current, drive included; false (nothing changed) when it cannot.
bool MakeCurrent(const std::string& path);

// Releases the sample map and the compression list.
void FreeConfigurationLists();
