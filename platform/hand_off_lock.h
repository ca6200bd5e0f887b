// One hand-off at a time per program directory: editors that share it share the batch file and
// the swap file, so a hand-off holds a lock on that directory from the save until the restarted
// editor has loaded the song again. The lock goes with the editor into its next process image.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace handofflock {

// Takes the lock on a host directory without waiting; false when another editor holds it.
// Taking it again while this editor holds it succeeds.
bool Take(const std::string& host_directory);
void Release();
bool Held();

// The environment variable that hands the lock to the next process image of the editor, which
// then adopts it at start-up (and releases it once the song is loaded again).
std::pair<std::string, std::string> PassOn();
void Adopt();

}  // namespace handofflock
