// Handing the song to external programs: the continuation batch file "TRAXCONT.BAT" that runs
// the player or archiver and starts the editor again on the module.
#pragma once

#include <string>

bool IsCompressedName(const std::string& path);
// Writes the batch file for packing (add) or unpacking (extract) a module and ends the editor.
enum class CompressionStep { kExtract, kAdd };
void HandOffCompression(const std::string& module_path, CompressionStep step);
// Saves the song to the swap file and hands it to the convey command.
void ConveySong();
