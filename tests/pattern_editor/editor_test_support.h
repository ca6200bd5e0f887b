// What the pattern editor's tests share: songs built in the test, the editor run headless on
// a script, a direct set-up of the editor state for single commands, and pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history/history.h"
#include "pattern_editor/editor_state.h"
#include "pattern_editor/pattern_editor.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "pictures/pictures.h"
#include "song/module_files.h"
#include "song/song.h"
#include "tests/support/temp_drive.h"
#include "ui/events.h"
#include "ui/settings.h"

namespace editor_test {

// A song of empty patterns; pattern i carries i in the parameter of row 0, track 4 so that a
// test can tell the patterns apart after they were renumbered.
inline void MakeSong(int patterns, int sample_count = 31) {
  InitialiseSongState();
  ClearOrderList();
  ResetSampleTable();
  ClearExtractFileTable();
  FreeAllPatterns();
  for (int i = 0; i < patterns; ++i) {
    SelectPattern(i);
    AddEmptyPattern();
    PatternAt(i)->cells[0][3].parameter = static_cast<uint8_t>(i);
  }
  g_song.sample_count = static_cast<uint8_t>(sample_count);
  g_song.order.length = 1;
  g_song.loaded = true;
  g_song.saved = true;
  g_settings.notes_at_load = false;
  ClearHistory();
}

inline int MarkOf(int pattern) { return PatternAt(pattern)->cells[0][3].parameter; }

inline SampleSlot& Allocate(int slot, int32_t length = 1000, uint8_t volume = 64) {
  SampleSlot& s = g_song.samples[slot];
  s.allocated = true;
  s.length = length;
  s.volume = volume;
  s.name = "Slot" + std::to_string(slot);
  return s;
}

inline void OpenScreen() {
  ASSERT_TRUE(gfx::RegisterDriver());
  ASSERT_TRUE(gfx::OpenScreen());
}

// Runs the whole screen; a trailing "key Q" leaves it.
inline void RunEditor(const std::string& script, bool mouse = true) {
  OpenScreen();
  const std::string head = mouse ? "" : "mouse off\n";
  ASSERT_TRUE(input::LoadScriptText(head + script + "\nkey Q\n"));
  input::FlushKeyboard();
  MouseAvailable = MouseDetect();
  RunPatternEditor();
}

// For single commands without the screen loop: the editor as on entry, the script answering
// any prompt, and the event of a key press (button none) unless the test sets another.
inline void StartVisit(const std::string& script = "") {
  OpenScreen();
  ASSERT_TRUE(input::LoadScriptText(script));
  input::FlushKeyboard();
  MouseAvailable = MouseDetect();
  ResetEditorState();
  SelectPattern(0);
}

inline void SetClick(uint8_t button, uint16_t x, uint16_t y = 0) {
  g_editor.event = EventInfo{};
  g_editor.event.button = button;
  g_editor.event.x = x;
  g_editor.event.y = y;
}

inline NoteCell& Cell(int pattern = 0, int row = 0, int track = 1) {
  return PatternAt(pattern)->cells[row][track - 1];
}

// Every pixel of the 8 x 8 glyphs of the text at (x, y): lit ones in the colour, unlit ones
// not in it.
inline bool TextAt(int x, int y, const std::string& text, uint8_t colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = gfx::Glyph(static_cast<uint8_t>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        const bool lit = (glyph[row] & (0x80 >> bit)) != 0;
        const int px = x + 8 * static_cast<int>(i) + bit;
        if ((gfx::GetPixel(px, y + row) == colour) != lit) return false;
      }
    }
  }
  return true;
}

// A module file written onto a temporary drive under the name, with its samples in SAMPLES
// there, and loaded as the main file screen loads it. True when a song is in memory.
inline bool LoadModuleFile(const std::string& name, const std::string& bytes, const TempDrive& drive) {
  namespace fs = std::filesystem;
  const fs::path folder = drive.Host();
  fs::create_directories(folder / "samples");
  std::ofstream(folder / name, std::ios::binary) << bytes;
  const bool notes_at_load = g_settings.notes_at_load;
  SetDefaultSettings();
  g_settings.notes_at_load = notes_at_load;
  g_settings.paths[kSamplesDir] = drive.Dos("SAMPLES");
  g_settings.paths[kModsDir] = drive.Dos();
  InitialiseSong();
  g_song.loaded = LoadModule(drive.Dos(UpperCase(name))).loaded;
  ClearHistory();
  return g_song.loaded;
}

// A picture file of one colour: the image block's size words, then per row the planes 3..0.
inline void WritePictureFile(const std::filesystem::path& path, uint8_t colour) {
  constexpr int kPlaneBytes = (kPictureWidth + 7) / 8;
  std::vector<uint8_t> block(kPictureFileSize, 0);
  block[0] = kPictureWidth - 1;
  block[2] = kPictureHeight - 1;
  for (int row = 0; row < kPictureHeight; ++row) {
    for (int plane = 0; plane < 4; ++plane) {
      const bool set = (colour >> (3 - plane)) & 1;
      for (int i = 0; i < kPlaneBytes; ++i) {
        block[4 + (row * 4 + plane) * kPlaneBytes + i] = set ? 0xFF : 0;
      }
    }
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(block.data()), static_cast<long>(block.size()));
}

inline bool AnyPixel(int x1, int y1, int x2, int y2, uint8_t colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (gfx::GetPixel(x, y) == colour) return true;
  return false;
}

}  // namespace editor_test
