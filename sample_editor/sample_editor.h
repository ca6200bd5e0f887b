// The sample editor screen: a slot's sample drawn as a wave, zoomed and scrolled, with a
// selection, the loop set by eye and the byte operations of wave_edits. Where the bytes live
// on disk is the caller's: it reads the slot's sample, writes new sample files and makes one
// the slot's (so that a user's file is never written into).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SampleFiles {
  // False (having told the user) when the slot's sample cannot be read.
  std::function<bool(int slot, std::vector<int8_t>& bytes)> read;
  // A new file of the editor's own; false when it could not be written (path names it).
  std::function<bool(const std::string& name, const std::vector<int8_t>& bytes,
                     std::string& path)> write_new;
  // Makes such a file the slot's sample, as an edit the history can take back.
  std::function<void(int slot, const std::string& path)> replace;
};

// The key of the sample manager that opens the editor on the selected slot.
constexpr uint8_t kKeySampleEditor = 'V';

// A modal loop until Esc or Quit; returns at once for a slot without a sample.
void SampleEditor(int slot, const SampleFiles& files);
