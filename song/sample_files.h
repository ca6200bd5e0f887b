// Where each slot's sample data lives on disk: the file chosen when a module is loaded (a
// [SAMPLES] map entry, an existing ".SAM" file, or a new ".$$$" extract file), and the
// deletion of extract files when the song goes.
#pragma once

#include <string>

struct SampleTarget {
  std::string path;
  bool locked = false;  // an existing user file: loading does not write into it
};

SampleTarget ChooseSampleTarget(int slot, const std::string& sample_name, int32_t length_bytes);
std::string NewSampleFileName(const std::string& name);
void DeleteExtractFiles(bool delete_all);
