// The files this run created and still owns (sample extracts, a save in progress), kept in a
// small record in the program directory, so that a run killed without its exit chain (SIGKILL,
// a power cut) has them removed at the next start. Only files that are still exactly as this
// run left them (name, size and time) are removed; nothing else is ever touched.
#pragma once

#include <string>

namespace leftovers {

// Called once at start-up before anything else: removes what ended runs left in the record
// folder (records of processes that are gone), then keeps this run's record there. Returns the
// number of files removed.
int Start(const std::string& record_folder_host);
// Adds a host file to this run's record, or notes its size and time anew after writing.
void Own(const std::string& host_path);
// Adds a file that is about to be made and whose name only this run makes (a save's
// ".traxel-save-PID-N"), so that a kill at any moment, even before the first byte, leaves
// nothing the next start does not remove.
void OwnBeforeCreating(const std::string& host_path);
// The file is gone or has become the user's. A record that names nothing more is deleted;
// one that still names files (a delete that failed) is left for the next start.
void Release(const std::string& host_path);

}  // namespace leftovers
