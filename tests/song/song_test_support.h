// Shared pieces of the song tests: a module file built byte by byte from a small description,
// and a fixture that gives each test a fresh song, default settings and a temporary drive T:
// whose SAMPLES folder receives the extracted samples.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "song/song.h"
#include "tests/support/temp_drive.h"
#include "ui/events.h"
#include "ui/settings.h"
#include "ui/text.h"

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

class SongTest : public testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSettings();
    g_settings.paths[kSamplesDir] = "T:\\SAMPLES";
    ASSERT_TRUE(drive_.MakeHostDirectory("samples"));
    InitialiseSong();
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
    MouseAvailable = MouseDetect();
  }
  void TearDown() override {
    DeleteAllExtractFiles();
    FreeAllPatterns();
    g_song.loaded = false;
    gfx::CloseScreen();
  }
  static void DeleteAllExtractFiles();
  void Answer(const std::string& script) {
    input::FlushKeyboard();
    ASSERT_TRUE(input::LoadScriptText(script));
  }
  // Every scripted answer was taken: the dialogs it was meant for were shown.
  static bool ScriptUsedUp() { return input::RemainingScript().empty(); }
  // Writes the module as a host file in the drive's root; returns its DOS path.
  std::string PutModule(const std::string& host_name, const TestModule& module) {
    drive_.WriteHostFile(host_name, ModuleBytes(module));
    return "T:\\" + UpperCase(host_name);
  }
  std::vector<std::string> SampleFolder() const;

  TempDrive drive_;
};
