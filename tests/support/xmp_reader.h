// What libxmp, an independent MOD reader, makes of a module file, copied out of its context so
// tests can compare it with what the editor loaded or saved.
#pragma once

#include <string>
#include <vector>

struct XmpSample {
  std::string name;
  int instrument_samples = 0;
  int volume = 0;
  int length = 0, loop_start = 0, loop_end = 0;
  bool looped = false;
  std::string data;
};

struct XmpEvent {
  int note = 0, sample = 0, effect = 0, parameter = 0;
};

struct XmpModule {
  bool loaded = false;
  std::string type;
  int length = 0;
  int patterns = 0;
  std::vector<int> order;
  std::vector<XmpSample> samples;
  std::vector<XmpEvent> events;  // pattern, row, track
  const XmpEvent& At(int pattern, int row, int track) const {
    return events[static_cast<std::size_t>((pattern * 64 + row) * 4 + track)];
  }
};

XmpModule ReadWithXmp(const std::string& host_path);
