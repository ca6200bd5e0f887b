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

// A terminal window's command, "--run-held STATUS DIRECTORY PROGRAM ARGUMENTS...": runs the
// program, shows a failure until Enter is pressed, and leaves the status for the editor.
int RunHeld(const std::vector<std::string>& arguments);

// The exit procedure: when a hand-off of this run wrote the batch file and it is still as
// written, runs it, and restarts the editor when it says so (this call then does not return).
void RunWrittenContinuation();
