// Work on the sample data of a slot: writing it out as a WAV file and normalising it. Both
// leave every file that holds a sample, or that a sample came from, exactly as it is.
#pragma once

#include <cstdint>
#include <vector>

// E: writes the slot's sample as a WAV file in the MODS directory. The name offered is the
// sample's (KICK.WAV), or the next free one (KICK-2.WAV) when that is taken; a name that is a
// folder, a read-only file, a device or a sample's own file is refused before anything is
// asked, and a free name is offered again.
void WriteSampleWav(int slot);
// Alt+N: scales the slot's sample so that its peak reaches full scale, into a new sample file
// that becomes the slot's extract file (an edit the history can take back).
void NormaliseSample(int slot);
// The slot's sample bytes as a save would copy them; false, having said why, when they cannot
// be read.
bool ReadSampleData(int slot, std::vector<int8_t>& data);
