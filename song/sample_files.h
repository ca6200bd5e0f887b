// Where each slot's sample data lives on disk: the file chosen when a module is loaded (a
// [SAMPLES] map entry, an existing ".SAM" file, or a new ".$$$" extract file), and the
// deletion of extract files when the song goes. Reading and writing the data is the loader's
// and the saver's.
#pragma once

#include <cstdint>
#include <string>

struct SampleTarget {
  std::string path;
  bool locked = false;  // an existing user file: loading does not write into it
};

// The folder loading writes extract files into: the SAMPLES folder, or, when no new file can
// be made there (a read-only folder, such as an installed demo's), a folder of the editor's
// own under the user's cache; note then says so in one line.
std::string ExtractFolder(std::string& note);
// Run with the samples directory current; may set the slot's picture from the map.
SampleTarget ChooseSampleTarget(int slot, const std::string& sample_name, int32_t length_bytes);
// A file name no existing file has: "NAME.SAM" when free, else two letters, six random
// letters and ".$$$". The name is looked up in directory (ending in "\" or ":"; empty for
// the current directory) and returned without it.
std::string NewSampleFileName(const std::string& name, const std::string& directory = "");
// prefix (two characters) + six random letters "A".."X" + ".$$$", unused in the directory
// (which ends in "\" or ":", or is empty for the current directory).
std::string UnusedTemporaryName(const std::string& directory, const std::string& prefix);
void DeleteExtractFiles(bool delete_all);
// Another editor that shares the samples folder may use one of this editor's files as its own
// ([SAMPLES] names it): such a file is held while it is used, until the song is dropped, and
// a file held by another editor is never deleted. UseSampleFile is false when another editor
// is deleting the file.
bool UseSampleFile(const std::string& file);
void DeleteUnlessUsedElsewhere(const std::string& file);
// Whether dropping the song deletes this extract file: ".$$$" names always, others with
// delete-all.
bool IsDeletedWithTheSong(const std::string& extract_file, bool delete_all);
