// Installing a sample file into a slot of the song and wiping a slot again. Installing reads
// only the file's size: the data stays in the user's file until the module is saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 65535 words, the most a module's sample header holds.
constexpr int32_t kMaxSampleBytes = 131070;

void InstallSample(int slot, const std::string& path);
void WipeSample(int slot);
// Whether the file holds a slot's sample or is one a sample was installed from in this run:
// such a file is the user's recording, never a place to write to.
bool HoldsASample(const std::string& path);
// Writes data into a new sample file in the samples directory, named after the sample as
// loading names them; path is the file's (also when it cannot be written).
bool WriteNewSampleFile(const std::string& name, const std::vector<int8_t>& data,
                        std::string& path);
// Makes such a new file (of the same length) the slot's sample, as an edit the history can
// take back; the slot's old extract file goes by the rule of a wipe.
void ReplaceSampleFile(int slot, const std::string& path);
// The name a picture is looked up by: "ST-01:", "ST:" and "ST01" prefixes removed when
// DELETEST is on.
std::string PictureLookupName(const std::string& name);
