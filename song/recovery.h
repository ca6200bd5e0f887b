// Recovery copies: an unsaved song written as a module (samples and all) into the recovery
// folder of the editor's data directory, never over the user's own file, so that a run ended
// from outside loses nothing. Each run has one copy, named by its process id; the next start
// finds the copies of runs that are gone. Asking the user is the shell's job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recovery {

// The folder of the copies (in machine::DataDirectoryHost); "" when there is none.
std::string Folder();

// Writes this run's copy of the song in memory, replacing the one before; false when the
// song cannot be read back (a sample file gone) or the file cannot be written.
bool WriteCopy();
// Removes this run's copy, when there is one.
void RemoveCopy();

// While the song is unsaved, the copy is written anew once it is interval_ms older than the
// song's first unsaved moment or the last copy; a saved song's copy goes.
constexpr uint64_t kRefreshMilliseconds = 2 * 60 * 1000;
void RefreshIfDue(uint64_t now_ms);

// A copy left by a run that is no longer running.
struct Copy {
  std::string host_path;
  std::string song_name;  // the module's title, blanks at its end taken away
  std::string written;    // when, as "2027-01-02 18:40" in local time
};
std::vector<Copy> LeftCopies();
// The question that offers a copy.
std::string OfferText(const Copy& copy);
// Deletes a copy once the user has answered for it.
void Discard(const Copy& copy);

}  // namespace recovery
