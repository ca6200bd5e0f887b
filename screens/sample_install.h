// Installing a sample file into a slot of the song and wiping a slot again. Installing reads
// only the file's size: the data stays in the user's file until the module is saved.
#pragma once

#include <cstdint>
#include <string>

// 65535 words, the most a module's sample header holds.
constexpr int32_t kMaxSampleBytes = 131070;

void InstallSample(int slot, const std::string& path);
void WipeSample(int slot);
// Writes the slot's sample as NAME.WAV (named after the sample) in the MODS directory,
// asking before it replaces a file; nothing for a slot that is not allocated.
void WriteSampleWav(int slot);
// The name a picture is looked up by: "ST-01:", "ST:" and "ST01" prefixes removed when
// DELETEST is on.
std::string PictureLookupName(const std::string& name);
