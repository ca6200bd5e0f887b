// The command interpreter that runs the continuation batch file once the editor has ended:
// Echo, drive and CD lines in the DOS way, external programs started directly (never through
// a shell), and the TRAXEL line that starts the editor again as a fresh process image.
#pragma once

#include <string>
#include <vector>

struct BatchOutcome {
  bool restart = false;                 // a TRAXEL line was reached
  std::vector<std::string> arguments;   // its command line, module paths as host paths
  std::string notes;                    // "note=" lines of what went wrong, for the editor
};

// Runs the lines up to a TRAXEL line, which it hands back instead of running.
BatchOutcome RunBatch(const std::string& contents);

// What the archiver is to unpack, named before it runs: the member the restart loads, by its DOS
// path beside the archive (it need not exist yet), and the private folder the archiver writes
// into. Afterwards RefuseUnpacked puts the member in its place when it is a plain file and
// nothing is there yet, and gives the note that refuses it otherwise ("" when it is in place).
// A link, folder or device is never loaded (the editor would load and save through it), and
// the private folder goes with all else the archiver wrote, a link itself and never what it
// points to.
struct UnpackTarget {
  std::string host_path;     // where the member is put, beside the archive
  std::string archive_host;  // the archive it comes from
  std::string folder;        // the private folder the archiver writes into
};
UnpackTarget BeforeUnpacking(const std::string& member_dos_path, const std::string& archive_host,
                             const std::string& unpack_folder);
std::string RefuseUnpacked(const UnpackTarget& target);

// A terminal window's command, "--run-held STATUS DIRECTORY PROGRAM ARGUMENTS...": runs the
// program, shows a failure until Enter is pressed, and leaves the status for the editor.
int RunHeld(const std::vector<std::string>& arguments);

// The exit procedure: when a hand-off of this run wrote the batch file and it is still as
// written, runs it, and restarts the editor when it says so (this call then does not return).
void RunWrittenContinuation();
