// The ground the screen tests stand on: a fresh folder with D: for modules, E: for samples and
// Z: (home) as the program directory, default settings with MODS on D: and SAMPLES on E:, no
// song, nothing to undo, nothing playing, and the headless screen open. Each test gets a folder of its own, since ctest runs the
// cases of a file side by side.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "history/history.h"
#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "playback/playback.h"
#include "song/song.h"
#include "ui/settings.h"

class EditorOnDrives : public testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "traxel_screens_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* folder : {"d", "e", "home"}) fs::create_directories(root_ / folder);
    dos::InitDrives((root_ / "home").string());
    ASSERT_TRUE(dos::MountDrive('D', (root_ / "d").string()));
    ASSERT_TRUE(dos::MountDrive('E', (root_ / "e").string()));
    ASSERT_EQ(dos::SetCurrentDrive(3), dos::kOk);
    machine::InitMemory();
    SetDefaultSettings();
    g_settings.paths[kProgramDir] = "Z:\\";
    g_settings.paths[kSamplesDir] = "E:\\";
    g_settings.paths[kModsDir] = "D:\\";
    g_start = StartFlags{};
    g_start.start_directory = "D:\\";
    StopPlayback();
    InitialiseSong();
    ClearHistory();
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Writes a file under the root, folders on the way made.
  void WriteFile(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path target = root_ / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << bytes;
  }

  std::filesystem::path root_;
};
