// Where each slot's sample data lives on disk: the file chosen when a module is loaded (a
// [SAMPLES] map entry, an existing ".SAM" file, or a new ".$$$" extract file), the deletion of
// extract files when the song goes, and the sample bytes the song keeps in memory meanwhile.
// Writing the files is the loader's and the sample manager's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_fs.h"

struct SampleTarget {
  std::string path;
  bool locked = false;  // an existing user file: loading does not write into it
};

// The samples folder the editor chose: the folder the SAMPLES setting named when it was first
// asked for, held by its host identity, so that a folder that later takes its 8.3 alias over
// (a new "longfolder_a" beside "longfolder_b") is never taken for it. Its full DOS path as it
// is named now; when that folder is gone, the folder the setting names now is taken.
std::string SamplesFolder();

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
// Deletes one extract file of the slot (a sample dropped or replaced), only while it is still
// the file the editor made or took for the slot: a name that has come to mean another file, or
// a file another program changed, is left alone.
void DeleteExtractFile(int slot, const std::string& extract_file);
// Whether dropping the song deletes this extract file: ".$$$" names always, others with
// delete-all.
bool IsDeletedWithTheSong(const std::string& extract_file, bool delete_all);

// Each slot's sample bytes, kept in memory from the moment the editor takes them (a load
// extracts them, a sample is installed or changed, an undo brings one back) until the song is
// dropped, beside the identity of the file they came from. Saving and playing use these bytes,
// so another program deleting, truncating or moving a sample file costs the song nothing.
using SampleBytes = std::shared_ptr<const std::vector<uint8_t>>;
// Takes the slot's bytes from its file now (its own file, else its extract file).
void HoldSample(int slot);
// The bytes are known: they were just written into the slot's file.
void HoldSample(int slot, SampleBytes bytes);
void HoldSample(int slot, SampleBytes bytes, const dos::FileIdentity& file);
// The slot's bytes: those taken while the slot reads the same file, else its file's now. Null
// for a slot without a sample file, or one that cannot be read.
SampleBytes SlotSample(int slot);
// Forgets every slot's bytes (the song is dropped).
void DropHeldSamples();
// The message for sample files that another program changed, truncated, deleted or moved since
// their bytes were taken, not told before; empty when there is none. The song keeps its bytes.
std::string ChangedSampleFilesMessage();
