// Handing the song to external programs: the continuation batch file "TRAXCONT.BAT" that runs
// the player or archiver and starts the editor again on the module.
#pragma once

#include <string>
#include <vector>

bool IsCompressedName(const std::string& path);
// True when a save from the main screen packs the module: a system has an add command.
bool PacksAfterSave();
// Writes the batch file for packing (add) or unpacking (extract) a module and ends the editor.
// Packing goes into archive_path when one is given, else into NAME and the extension of the
// first system with an add command. A system without the step's command does nothing.
// False, after telling the user why, when the hand-off could not be made (no folder to unpack
// into, another editor's hand-off, no batch file); true when there was nothing to run. With
// `refusal` given, why there was no folder or batch file is put there instead of said.
enum class CompressionStep { kExtract, kAdd };
bool HandOffCompression(const std::string& module_path, CompressionStep step,
                        const std::string& archive_path = "", std::string* refusal = nullptr);
// Saves the song to the swap file and hands it to the convey command. The entry selected on
// the main screen is selected again when the editor comes back.
void ConveySong(const std::string& selected_entry = "");
// Saving onto an archive's entry: the module NAME.MOD beside it is saved and packed into that
// archive with its own system; module bytes never go over an archive.
void SaveIntoArchive(const std::string& archive_path);
// The archive the song's temporary module was unpacked from (a host path, from the restart's
// "archive=" line): a save of that module packs into it, never into a NAME.ZIP of its own.
// ArchiveToPackInto gives its DOS path for a module about to be packed, "" for any other.
void SetUnpackedArchive(const std::string& host_path);
// The unpacked member as it was put beside the archive ("unpacked=" line, an identity text),
// and the song's temporary copy of it: the copy is the run's own while it is still unchanged,
// so that a run killed with it loaded leaves no copy that blocks the archive. A hand-off lets
// it go (the restarted editor takes it again), and so does a save into it.
void TakeUnpackedCopy(const std::string& identity_text, const std::string& copy_dos_path);
std::string UnpackedResumeLine(const std::string& member_host);
std::string ArchiveToPackInto(const std::string& module_path);
// The restart's line that names it, "" for none.
std::string ArchiveResumeLine(const std::string& archive_host);

// Deletes the temporary module copies (the "/D" module and one a convey kept), all but keep
// (a full path about to be loaded), which then becomes the temporary module. True when one
// was deleted. A swap file that another editor's hand-off is using stays.
bool DeleteTemporaryModules(const std::string& keep = "");

// The compression list: the 1-based position of the first system with this extension (0 for
// none), and selecting by position (the last one when the list is shorter). Both make the
// system current.
int FindCompressor(const std::string& extension);
void SelectCompressor(int n);

// The lines of the two batch files as the hand-offs write them (without line ends).
// target is the swap file path; module_path a full path; empty when no system fits.
std::vector<std::string> ConveyBatchLines(const std::string& target);
// The fresh folder beside an archive that only this user may enter, which the archiver unpacks
// into: it never writes over a file of the user's, and what it writes is checked there before
// the member is put beside the archive. Its DOS path is where the batch file changes to.
struct UnpackFolder {
  std::string host_path;
  std::string dos_path;
};
bool MakeUnpackFolder(const std::string& archive_dos_path, UnpackFolder& folder);

// An archive is unpacked in unpack_folder (a DOS path) when one is given, else beside it.
std::vector<std::string> CompressionBatchLines(const std::string& module_path, CompressionStep step,
                                               const std::string& archive_path = "",
                                               const std::string& unpack_folder = "");

// The batch file a hand-off of this run left behind, for the command interpreter that runs it
// once the editor has ended. Empty until a hand-off is about to end the program.
struct ContinuationRecord {
  std::string dos_path;  // full DOS path of the file
  std::string contents;  // the bytes written, CR LF line ends
  // What the restarted editor needs to come back as the user left it: lines "unsaved",
  // "directory=", "select=", "kept=", "file=" (the song's own file) and "note=" lines the
  // interpreter adds.
  std::string resume;
  // After unpacking: the module the archiver is to write, which the restarted editor loads.
  std::string unpacked_module;
  std::string archive;  // the archive it is unpacked from
  std::string unpack_folder;  // the private host folder the archiver writes into
};
const ContinuationRecord& WrittenContinuation();
