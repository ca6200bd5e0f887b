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

// What the archiver is to unpack, seen before it runs, and afterwards the note that refuses it:
// "" when a fresh plain file was written. A link, folder or device there is never loaded (the
// editor would load and save through it) and is removed, a link itself and never what it
// points to, unless it was there before the archiver ran.
struct UnpackTarget {
  std::string host_path;     // the member as the archiver writes it
  std::string archive_host;  // the archive it comes from
  std::string stamp_before;
  bool there_before = false;
};
// The member is named by the DOS path the restart loads; it need not exist yet.
UnpackTarget BeforeUnpacking(const std::string& member_dos_path, const std::string& archive_host);
std::string RefuseUnpacked(const UnpackTarget& target);

// A terminal window's command, "--run-held STATUS DIRECTORY PROGRAM ARGUMENTS...": runs the
// program, shows a failure until Enter is pressed, and leaves the status for the editor.
int RunHeld(const std::vector<std::string>& arguments);

// The exit procedure: when a hand-off of this run wrote the batch file and it is still as
// written, runs it, and restarts the editor when it says so (this call then does not return).
void RunWrittenContinuation();
