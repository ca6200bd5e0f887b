// Loading and saving module files: the probe by signature, reading the header, order list and
// patterns, writing every sample out into a sample file, and writing it all back again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dos {
struct FileIdentity;
}

// What a load did, for the screen that asked to tell the user.
struct LoadResult {
  bool loaded = false;  // a song is in memory afterwards (a new one, or the old one kept)
  // Why the module was not loaded, or what the user should know of one that was (cut short);
  // empty when there is nothing to say.
  std::string message;
  // A line for the status lines: the samples went elsewhere than the SAMPLES folder.
  std::string note;
  explicit operator bool() const { return loaded; }
};
// Asks before it drops an unsaved song; says nothing else itself.
LoadResult LoadModule(const std::string& path);
// Quietly, before anything is given up for it: a file that holds a 31-sample module's
// signature, or is a 15-sample module by its name (.MOD, .NST) and is long enough for one.
bool LooksLikeModule(const std::string& path);
// Whether to go on with the save: warns when the order list names missing patterns.
bool SequenceCheck();
// The song's file lay on a disk mounted on its folder, and that disk has gone: the folder is a
// bare mount point now, and a file written there (a host path, followed through a link) would
// lie hidden under the next mount. Save and Alt+W refuse such a target.
bool SongsDiskGone(const std::string& target_host_path);
// Writes the song to a full path; sets the saved flag on success. Returns the full path that
// was written (the user may have renamed the target), or an empty text when nothing was.
// written, when given, is the file written (empty when none was).
std::string SaveModule(const std::string& path, dos::FileIdentity* written = nullptr);
// The song as the module file SaveModule would write, into memory, quietly and without
// touching the saved flag: what playback plays. False when a sample file cannot be read
// (failed_source names it).
bool SaveModuleToMemory(std::vector<uint8_t>& bytes, std::string& failed_source);
