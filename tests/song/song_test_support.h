// Shared pieces of the song tests: the module builder of tests/support, and a fixture that
// gives each test a fresh song, default settings and a temporary drive T: whose SAMPLES folder
// receives the extracted samples.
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
#include "tests/support/module_bytes.h"
#include "tests/support/temp_drive.h"
#include "ui/events.h"
#include "ui/settings.h"
#include "ui/text.h"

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
