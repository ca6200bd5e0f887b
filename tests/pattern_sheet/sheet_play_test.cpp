// The sheet and the player, heard through SDL's disk audio driver: a typed note sounds,
// Shift+F6 loops the shown pattern from the cursor row, and while F6 plays the bar rides on
// the playing row until a cursor key stops it.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pattern_sheet/sheet_state.h"
#include "platform/input.h"
#include "screens/screens.h"
#include "song/module_files.h"
#include "song/periods.h"
#include "tests/screens/editor_drives.h"
#include "tests/support/screen_text.h"
#include "ui/events.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
using Frames = std::vector<int16_t>;

void Put16(std::string& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<char>(value >> 8);
  bytes[at + 1] = static_cast<char>(value & 0xFF);
}

void PutCell(std::string& bytes, int row, int track, int sample, int period, int effect,
             int parameter) {
  const std::size_t at = 1084 + 16 * row + 4 * track;
  bytes[at] = static_cast<char>((sample & 0xF0) | (period >> 8));
  bytes[at + 1] = static_cast<char>(period & 0xFF);
  bytes[at + 2] = static_cast<char>(((sample & 0x0F) << 4) | effect);
  bytes[at + 3] = static_cast<char>(parameter);
}

// One pattern at two ticks a row (40 ms): a held tone on row 0 of track 1, a square blip an
// octave up on row 32 of track 2.
std::string ToneThenBlipModule() {
  std::string bytes(1084 + 1024, '\0');
  std::copy_n("sheet test", 10, bytes.begin());
  std::copy_n("tone", 4, bytes.begin() + 20);
  Put16(bytes, 20 + 22, 1000);
  bytes[20 + 25] = 64;
  Put16(bytes, 20 + 28, 1000);
  std::copy_n("blip", 4, bytes.begin() + 50);
  Put16(bytes, 50 + 22, 4000);
  bytes[50 + 25] = 64;
  Put16(bytes, 50 + 28, 1);
  bytes[950] = 1;
  bytes[951] = 127;
  std::copy_n("M.K.", 4, bytes.begin() + 1080);
  PutCell(bytes, 0, 0, 1, 428, 0xF, 2);
  PutCell(bytes, 32, 1, 2, 214, 0, 0);
  PutCell(bytes, 32, 2, 0, 0, 0xF, 2);
  for (int i = 0; i < 2000; ++i) bytes += static_cast<char>((i / 8) % 2 ? 90 : -90);
  for (int i = 0; i < 8000; ++i) bytes += static_cast<char>((i / 5) % 2 ? 70 : -70);
  return bytes;
}

Frames ReadRaw(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(file), {});
  Frames frames(bytes.size() / 2);
  std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
  return frames;
}

std::size_t FirstSound(const Frames& f) {
  std::size_t k = 0;
  while (2 * k + 1 < f.size() && f[2 * k] == 0 && f[2 * k + 1] == 0) ++k;
  return k;
}

// The module as the library plays it from a row, undithered.
Frames RenderFrom(const std::string& bytes, int row, std::size_t frames) {
  openmpt_module* module = openmpt_module_create_from_memory2(
      bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr);
  EXPECT_NE(module, nullptr);
  if (module == nullptr) return {};
  openmpt_module_ctl_set_integer(module, "dither", 0);
  // A seek also sounds the notes of earlier rows that still ring (the held tone), as playing
  // from a row does.
  openmpt_module_ctl_set_boolean(module, "seek.sync_samples", 1);
  openmpt_module_set_position_order_row(module, 0, row);
  Frames out(2 * frames);
  const std::size_t got = openmpt_module_read_interleaved_stereo(module, kRate, frames, out.data());
  out.resize(2 * got);
  openmpt_module_destroy(module);
  return out;
}

// The row number under the bar in a shot, and the row the title bar says is playing; -1 when
// none is found.
int RowUnderTheBar(const std::string& shot) {
  for (int row = 0; row < kRows; ++row) {
    char text[3];
    std::snprintf(text, sizeof text, "%02d", row);
    const uint8_t colour = row % 4 == 0 ? gfx::kYellow : gfx::kLightGrey;
    if (testing_screen::ShotShowsText(shot, 10, kFirstRowY + kShownRows / 2 * kRowPitch, text,
                                      colour)) {
      return row;
    }
  }
  return -1;
}

int RowPlaying(const std::string& shot) {
  for (int row = 0; row < kRows; ++row) {
    char text[32];
    std::snprintf(text, sizeof text, " Loop  Pat 00  Row %02d", row);
    if (testing_screen::ShotShowsText(shot, 4, 4, text, gfx::kWhite)) return row;
  }
  return -1;
}

class SheetPlaying : public EditorOnDrives {
 protected:
  void SetUp() override {
    EditorOnDrives::SetUp();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (root_ / "out.raw").c_str(), 1);
    std::ofstream(root_ / "d" / "song.mod", std::ios::binary) << module_;
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    EditorOnDrives::TearDown();
  }
  // The main screen on the song; the script opens the sheet and ends with the main screen's
  // quit.
  void Run(const std::string& script) {
    ASSERT_TRUE(LoadModule("D:\\SONG.MOD"));
    g_song.loaded = true;
    SetTypingOctave(1);
    ASSERT_TRUE(input::LoadScriptText(script));
    MouseAvailable = MouseDetect();
    MainFileScreen();
    EXPECT_EQ(input::RemainingScript(), "");
  }
  std::string Shot(const char* name) const { return (root_ / name).string(); }
  Frames Heard() const { return ReadRaw(root_ / "out.raw"); }

  const std::string module_ = ToneThenBlipModule();
};

TEST_F(SheetPlaying, ShiftF6LoopsThePatternFromTheCursorRow) {
  Run("key 5\nkey PgDn\nkey PgDn\nkey Shift+F6\nwait 600\nkey F8\nkey Esc\nkey Q\n");
  const Frames heard = Heard();
  const std::size_t start = FirstSound(heard);
  const std::size_t compared = kRate / 5;
  std::vector<uint8_t> saved;
  std::string failed;
  ASSERT_TRUE(SaveModuleToMemory(saved, failed));
  const Frames expected = RenderFrom(std::string(saved.begin(), saved.end()), 32, compared + 4096);
  const std::size_t expected_start = FirstSound(expected);
  ASSERT_GE(heard.size() / 2, start + compared) << "too little was heard";
  ASSERT_GE(expected.size() / 2, expected_start + compared);
  int most_apart = 0;
  for (std::size_t k = 0; k < 2 * compared; ++k) {
    most_apart = std::max(most_apart, std::abs(heard[2 * start + k] - expected[2 * expected_start + k]));
  }
  EXPECT_LE(most_apart, 1) << "the loop did not begin with row 32";
}

TEST_F(SheetPlaying, ATypedNoteIsHeard) {
  Run("key 5\nkey Q\nwait 500\nkey Esc\nkey Q\nkey y\n");
  const Frames heard = Heard();
  std::size_t loud = 0;
  for (std::size_t k = 0; 2 * k < heard.size(); ++k) loud += std::abs(heard[2 * k]) > 512;
  EXPECT_GT(loud, kRate / 10u);
  EXPECT_EQ(g_song.patterns.front().cells[0][0].period, 428);
}

TEST_F(SheetPlaying, TheBarFollowsTheRowPlayingUntilACursorKey) {
  Run("key 5\nkey F6\nwait 700\nshot " + Shot("playing.png") + "\nkey Down\nshot " +
      Shot("stopped.png") + "\nwait 300\nshot " + Shot("later.png") + "\nkey F8\nkey Esc\nkey Q\n");
  const int playing = RowPlaying(Shot("playing.png"));
  ASSERT_GT(playing, 4) << "the pattern did not play on";
  EXPECT_EQ(RowUnderTheBar(Shot("playing.png")), playing);
  const int stopped = RowUnderTheBar(Shot("stopped.png"));
  EXPECT_EQ(RowUnderTheBar(Shot("later.png")), stopped);
  EXPECT_NE(RowPlaying(Shot("later.png")), stopped) << "the pattern went on playing";
}

}  // namespace
