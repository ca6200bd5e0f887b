// A module file built byte by byte from a small description, for every test that needs a
// module of its own making:
//   TestModule m;  m.name = "octagon";  m.samples = {{"bass", SampleData(2000)}};
//   drive.WriteHostFile("octagon.mod", ModuleBytes(m));
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TestSample {
  std::string name;
  std::string data;  // its length gives the header's word count unless words is set
  uint8_t volume = 64;
  uint16_t loop_start = 0;
  uint16_t loop_length = 1;
  uint8_t finetune = 0;
  int words = -1;
};

struct TestModule {
  std::string name = "test song";
  int sample_count = 31;
  std::string signature = "M.K.";
  std::vector<TestSample> samples;  // slots 1.. in order; the rest are empty
  uint8_t length = 1;
  uint8_t restart = 127;
  std::array<uint8_t, 128> order{};
  // Pattern p: every cell carries sample (p % 31) + 1, period 428 + p, effect 0xC, parameter p.
  int patterns = -1;  // -1: as many as the order list names
  std::vector<std::string> pattern_bytes;  // 1024 bytes each, in place of those patterns
};

inline std::string Cell(uint8_t sample, uint16_t period, uint8_t effect, uint8_t parameter) {
  std::string bytes(4, '\0');
  bytes[0] = static_cast<char>((sample & 0xF0) | ((period >> 8) & 0x0F));
  bytes[1] = static_cast<char>(period & 0xFF);
  bytes[2] = static_cast<char>(((sample & 0x0F) << 4) | (effect & 0x0F));
  bytes[3] = static_cast<char>(parameter);
  return bytes;
}

inline std::string Padded(const std::string& text, std::size_t width) {
  std::string result = text.substr(0, width);
  result.resize(width, '\0');
  return result;
}

inline std::string ModuleBytes(const TestModule& m) {
  std::string bytes = Padded(m.name, 20);
  for (int r = 0; r < m.sample_count; ++r) {
    TestSample s = r < static_cast<int>(m.samples.size()) ? m.samples[r] : TestSample{};
    if (r >= static_cast<int>(m.samples.size())) s.volume = 0, s.loop_length = 0;
    const int words = s.words >= 0 ? s.words : static_cast<int>(s.data.size() / 2);
    bytes += Padded(s.name, 22);
    bytes += static_cast<char>(words >> 8);
    bytes += static_cast<char>(words & 0xFF);
    bytes += static_cast<char>(s.finetune);
    bytes += static_cast<char>(s.volume);
    bytes += static_cast<char>(s.loop_start >> 8);
    bytes += static_cast<char>(s.loop_start & 0xFF);
    bytes += static_cast<char>(s.loop_length >> 8);
    bytes += static_cast<char>(s.loop_length & 0xFF);
  }
  bytes += static_cast<char>(m.length);
  bytes += static_cast<char>(m.restart);
  for (uint8_t entry : m.order) bytes += static_cast<char>(entry);
  if (m.sample_count == 31) bytes += m.signature;
  int patterns = m.patterns;
  if (patterns < 0) {
    patterns = 0;
    for (uint8_t entry : m.order) patterns = std::max(patterns, entry + 1);
  }
  for (int p = 0; p < patterns; ++p) {
    if (p < static_cast<int>(m.pattern_bytes.size())) {
      bytes += m.pattern_bytes[static_cast<std::size_t>(p)];
      continue;
    }
    for (int i = 0; i < 256; ++i) {
      bytes += Cell(static_cast<uint8_t>(p % 31 + 1), static_cast<uint16_t>(428 + p), 0xC,
                    static_cast<uint8_t>(p));
    }
  }
  for (const TestSample& s : m.samples) bytes += s.data;
  return bytes;
}

// Bytes that differ from one position to the next, so a shifted copy shows.
inline std::string SampleData(std::size_t length, int seed = 1) {
  std::string data(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    data[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 13 + i / 251) & 0xFF);
  }
  return data;
}

// A 15-sample module as the old trackers wrote it: every slot holds a sample, the names are
// padded with blanks, the order list of eight plays six patterns, and every cell holds a note
// of the period table (a reader that guesses such a module by its notes takes it).
inline std::string OldTrackerModule() {
  static constexpr uint16_t kNotes[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                          428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                          214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  TestModule m;
  m.name = "cant get enough     ";
  m.sample_count = 15;
  for (int r = 1; r <= 15; ++r) {
    m.samples.push_back({"st-01:sound " + std::to_string(r) + "   ", SampleData(200 + 40 * r, r)});
  }
  m.length = 8;
  m.order = {0, 1, 2, 3, 4, 5, 0, 1};
  for (int p = 0; p < 6; ++p) {
    std::string pattern;
    for (int row = 0; row < 64; ++row) {
      for (int track = 0; track < 4; ++track) {
        pattern += Cell(static_cast<uint8_t>((track + p + 1) % 15 + 1), kNotes[(p + row + track) % 36], 0, 0);
      }
    }
    m.pattern_bytes.push_back(pattern);
  }
  return ModuleBytes(m);
}
