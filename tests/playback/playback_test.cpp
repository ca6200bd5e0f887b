// Playback heard through SDL's disk audio driver: what F5 plays equals the library's render of
// the saved module, F8 stops, F6 loops one pattern, F7 plays one sample once, an edit is heard
// from the next row, a missing device is one message, and Alt+W writes the render as a WAV.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "screens/screens.h"
#include "song/module_files.h"
#include "song/song.h"
#include "tests/screens/editor_drives.h"
#include "tests/support/screen_text.h"
#include "ui/events.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;
constexpr int kFramesPerTick = 960;  // 125 BPM at 48,000 Hz

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Interleaved stereo frames.
using Frames = std::vector<int16_t>;

Frames ReadRaw(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  Frames frames(bytes.size() / 2);
  std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
  return frames;
}

// The whole song as the library renders it, undithered.
Frames Render(const std::string& module_bytes, std::size_t most_frames) {
  openmpt_module* module = openmpt_module_create_from_memory2(
      module_bytes.data(), module_bytes.size(), openmpt_log_func_silent, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr);
  EXPECT_NE(module, nullptr);
  if (module == nullptr) return {};
  openmpt_module_ctl_set_integer(module, "dither", 0);
  Frames frames(2 * most_frames);
  std::size_t done = 0;
  while (done < most_frames) {
    const std::size_t got = openmpt_module_read_interleaved_stereo(
        module, kRate, std::min<std::size_t>(4096, most_frames - done), frames.data() + 2 * done);
    if (got == 0) break;
    done += got;
  }
  openmpt_module_destroy(module);
  frames.resize(2 * done);
  return frames;
}

std::size_t FrameCount(const Frames& frames) { return frames.size() / 2; }
bool Silent(const Frames& f, std::size_t frame) { return f[2 * frame] == 0 && f[2 * frame + 1] == 0; }

// The device may write a buffer of silence before the first fill: where the sound begins.
std::size_t FirstSound(const Frames& f) {
  std::size_t k = 0;
  while (k < FrameCount(f) && Silent(f, k)) ++k;
  return k;
}

// Frames louder than the mixer's fading tail after a sample ends.
std::size_t SoundingFrames(const Frames& f) {
  std::size_t count = 0;
  for (std::size_t k = 0; k < FrameCount(f); ++k) {
    count += std::abs(f[2 * k]) > 512 || std::abs(f[2 * k + 1]) > 512;
  }
  return count;
}

// The largest difference of count frames of a from a_start and b from b_start. The library's
// mixer rounds a few values one step differently where its reads begin, so a render read in
// other pieces may differ by 1 here and there; more than that is another sound.
int MostApart(const Frames& a, std::size_t a_start, const Frames& b, std::size_t b_start,
              std::size_t count) {
  int most = 0;
  for (std::size_t k = 0; k < 2 * count; ++k) {
    most = std::max(most, std::abs(a[2 * a_start + k] - b[2 * b_start + k]));
  }
  return most;
}

// --- a small module: a held tone in pattern 0, a short blip in pattern 1 ---

void Put16(std::string& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<char>(value >> 8);
  bytes[at + 1] = static_cast<char>(value & 0xFF);
}

void PutCell(std::string& bytes, int pattern, int row, int sample, int period, int effect,
             int parameter) {
  const std::size_t at = 1084 + 1024 * pattern + 16 * row;
  bytes[at] = static_cast<char>((sample & 0xF0) | (period >> 8));
  bytes[at + 1] = static_cast<char>(period & 0xFF);
  bytes[at + 2] = static_cast<char>(((sample & 0x0F) << 4) | effect);
  bytes[at + 3] = static_cast<char>(parameter);
}

std::string ToneAndBlipModule() {
  std::string bytes(1084 + 2 * 1024, '\0');
  std::copy_n("playback test", 13, bytes.begin());
  // Slot 1: "tone", 2000 bytes, looped whole. Slot 2: "blip", 8000 bytes, no loop.
  std::copy_n("tone", 4, bytes.begin() + 20);
  Put16(bytes, 20 + 22, 1000);
  bytes[20 + 25] = 64;
  Put16(bytes, 20 + 26, 0);
  Put16(bytes, 20 + 28, 1000);
  std::copy_n("blip", 4, bytes.begin() + 50);
  Put16(bytes, 50 + 22, 4000);
  bytes[50 + 25] = 64;
  Put16(bytes, 50 + 28, 1);
  bytes[950] = 2;  // order: 0, 1
  bytes[951] = 127;
  bytes[953] = 1;
  std::copy_n("M.K.", 4, bytes.begin() + 1080);
  PutCell(bytes, 0, 0, 1, 428, 0xF, 2);  // 2 ticks a row: 40 ms
  PutCell(bytes, 1, 0, 2, 214, 0xF, 1);  // 1 tick a row: the pattern lasts 64 ticks
  for (int i = 0; i < 2000; ++i) bytes += static_cast<char>((i / 8) % 2 ? 90 : -90);
  for (int i = 0; i < 8000; ++i) bytes += static_cast<char>((i / 5) % 2 ? 70 : -70);
  return bytes;
}

class Playback : public EditorOnDrives {
 protected:
  void SetUp() override {
    EditorOnDrives::SetUp();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (root_ / "out.raw").c_str(), 1);
    MouseAvailable = MouseDetect();
    DoubleClickCount = 200;
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    EditorOnDrives::TearDown();
  }
  void PutModule(const std::string& bytes) {
    std::ofstream(root_ / "d" / "song.mod", std::ios::binary) << bytes;
  }
  void PutDemo() {
    fs::copy_file(fs::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod",
                  root_ / "d" / "song.mod");
    fs::permissions(root_ / "d" / "song.mod", fs::perms::owner_write, fs::perm_options::add);
  }
  // Loads D:\SONG.MOD and runs the main screen on the script, which ends with its quit.
  void Run(const std::string& script) {
    ASSERT_TRUE(LoadModule("D:\\SONG.MOD"));
    g_song.loaded = true;
    ASSERT_TRUE(input::LoadScriptText(script));
    MainFileScreen();
    EXPECT_EQ(input::RemainingScript(), "");
  }
  // The song in memory as a save writes it.
  static std::string Saved() {
    std::vector<uint8_t> bytes;
    std::string failed;
    EXPECT_TRUE(SaveModuleToMemory(bytes, failed));
    return std::string(bytes.begin(), bytes.end());
  }
  Frames Heard() const { return ReadRaw(root_ / "out.raw"); }
};

TEST_F(Playback, SongPlaysAsTheLibraryRendersTheSavedModuleAndF8Stops) {
  PutDemo();
  Run("key F5\nwait 1500\nkey F8\nwait 1000\nkey Q\n");
  const Frames heard = Heard();
  const std::size_t start = FirstSound(heard);
  const Frames expected = Render(Saved(), kRate + 4096);
  ASSERT_GE(FrameCount(heard), start + kRate) << "less than a second was heard";
  const std::size_t expected_start = FirstSound(expected);
  ASSERT_LT(start, 4096u) << "the song began late";
  ASSERT_GE(FrameCount(expected), expected_start + kRate);
  EXPECT_LE(MostApart(heard, start, expected, expected_start, kRate), 1);
  // F8 came 1.5 s in, then a second went by: the stop cut that second off.
  EXPECT_LT(FrameCount(heard), 2.2 * kRate);
}

TEST_F(Playback, F6LoopsTheShownPatternOfThePatternEditor) {
  PutModule(ToneAndBlipModule());
  Run("key 2\nkey ;\nkey F6\nwait 3200\nkey F8\nkey Q\nkey Q\nkey y\n");
  const Frames heard = Heard();
  const std::size_t start = FirstSound(heard);
  const std::size_t period = 64 * kFramesPerTick;  // pattern 1 at one tick a row
  ASSERT_GE(FrameCount(heard), start + 2 * period);
  EXPECT_GT(SoundingFrames(heard), kRate / 10);
  std::size_t differing = 0;
  for (std::size_t k = start; k < start + period; ++k) {
    differing += heard[2 * k] != heard[2 * (k + period)];
  }
  EXPECT_EQ(differing, 0u) << "the second pass is not the first again";
}

struct SampleCase {
  const char* name;
  const char* script;
  double seconds;  // how long the sample sounds at its rate
  double within = 0.03;
};

class SamplePreview : public Playback, public testing::WithParamInterface<SampleCase> {};

// Period 428 plays 8287 samples a second; 214 twice as many.
INSTANTIATE_TEST_SUITE_P(
    Keys, SamplePreview,
    testing::Values(
        SampleCase{"SampleManagerSlot", "key 1\nkey Tab\nkey Down\nkey F7\nwait 2500\nkey Q\n",
                   8000 / (3546895.0 / 428)},
        // A loop ends with the preview's four rows of 31 ticks, and the library's fade-out.
        SampleCase{"LoopedSlotForFourSlowRows", "key 1\nkey Tab\nkey F7\nwait 3200\nkey Q\n",
                   4 * 31 * 0.02 + 0.05, 0.1},
        SampleCase{"SampleManagerFileOfTheList", "key 1\nkey F7\nwait 2500\nkey Q\n",
                   4000 / (3546895.0 / 428)},
        SampleCase{"SoundFileAtItsOwnPitch", "key 1\nkey Down\nkey F7\nwait 2500\nkey Q\n",
                   8000 / 16574.0},
        SampleCase{"PatternEditorCellAtItsNote", "key 2\nkey ;\nkey F7\nwait 2500\nkey Q\n",
                   8000 / (3546895.0 / 214)}),
    [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

TEST_P(SamplePreview, PlaysTheSampleOnceAndStops) {
  PutModule(ToneAndBlipModule());
  std::string file(4000, '\0');
  for (int i = 0; i < 4000; ++i) file[i] = static_cast<char>((i / 3) % 2 ? 50 : -50);
  std::ofstream(root_ / "e" / "a.sam", std::ios::binary) << file;
  // b.sam: a WAV file of 8000 frames at 16,574 Hz, listed after a.sam.
  SF_INFO format{};
  format.samplerate = 16574;
  format.channels = 1;
  format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* wav = sf_open((root_ / "e" / "b.sam").c_str(), SFM_WRITE, &format);
  ASSERT_NE(wav, nullptr);
  std::vector<short> tone(8000);
  for (int i = 0; i < 8000; ++i) tone[i] = static_cast<short>((i / 20) % 2 ? 12000 : -12000);
  sf_write_short(wav, tone.data(), 8000);
  sf_close(wav);
  Run(std::string(GetParam().script) + "key Q\nkey y\n");
  const Frames heard = Heard();
  const double sounding = static_cast<double>(SoundingFrames(heard)) / kRate;
  EXPECT_NEAR(sounding, GetParam().seconds, GetParam().within);
  // Stopped when the sample ended, well before the 2.5 s the script waited.
  EXPECT_LT(static_cast<double>(FrameCount(heard)) / kRate, GetParam().seconds + 0.6);
}

TEST_F(Playback, AnEditIsHeardFromTheNextRow) {
  PutModule(ToneAndBlipModule());
  // The held tone plays; its sample's volume becomes 0 after half a second.
  Run("key 2\nkey F5\nwait 500\nkey Alt+V\ntext 0\nkey Enter\nwait 600\nkey F8\nkey Q\n"
      "key Q\nkey y\n");
  const Frames heard = Heard();
  const std::size_t start = FirstSound(heard);
  const std::size_t row = 2 * kFramesPerTick;
  std::size_t silent_from = FrameCount(heard);
  while (silent_from > start && Silent(heard, silent_from - 1)) --silent_from;
  ASSERT_GT(FrameCount(heard) - silent_from, kRate / 5) << "the edit was not heard";
  ASSERT_GT(silent_from - start, kRate / 3) << "silent too early";
  // Up to the edit the song is as rendered unchanged; it falls silent where a row begins.
  const Frames before = Render(ReadFile(root_ / "d" / "song.mod"), silent_from - start);
  EXPECT_LE(MostApart(heard, start, before, FirstSound(before), silent_from - start - 2 * row), 1);
  EXPECT_LT((silent_from - start) % row, 64u) << "not at the start of a row";
}

TEST_F(Playback, NoAudioDeviceIsOneMessageAndNothingElse) {
  PutDemo();
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string reason;
  ASSERT_FALSE(audio::DriverWorks(reason));
  const std::string before = (root_ / "before.png").string();
  const std::string box = (root_ / "box.png").string();
  const std::string after = (root_ / "after.png").string();
  Run("shot " + before + "\nkey F5\nshot " + box + "\nkey x\nshot " + after +
      "\nkey F8\nkey x\nkey Q\n");
  EXPECT_TRUE(testing_screen::ShotShowsText(box, 103, 56, "No audio device: " + reason,
                                            gfx::kWhite));
  EXPECT_EQ(ReadFile(before), ReadFile(after));
  EXPECT_FALSE(fs::exists(root_ / "out.raw"));
}

TEST_F(Playback, AltWWritesTheRenderAsAWavFileAndAsksBeforeReplacingIt) {
  PutDemo();
  const std::string shot = (root_ / "done.png").string();
  Run("key Alt+W\nshot " + shot + "\nkey x\nkey Alt+W\nkey n\nkey Q\n");
  const fs::path wav = root_ / "d" / "song.wav";
  ASSERT_TRUE(fs::exists(wav));
  SF_INFO info{};
  SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.samplerate, kRate);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  Frames written(2 * static_cast<std::size_t>(info.frames));
  EXPECT_EQ(sf_readf_short(file, written.data(), info.frames), info.frames);
  sf_close(file);
  const Frames expected = Render(Saved(), 20 * 60 * kRate);
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_LE(MostApart(written, 0, expected, 0, FrameCount(written)), 1);
  const long seconds = std::lround(static_cast<double>(info.frames) / kRate);
  char length[32];
  std::snprintf(length, sizeof length, "%ld:%02ld", seconds / 60, seconds % 60);
  EXPECT_TRUE(testing_screen::ShotShowsText(
      shot, 103, 56, " SONG.WAV Written  (" + std::string(length) + ")  Press any Key. ",
      gfx::kWhite));
  EXPECT_FALSE(fs::exists(root_ / "out.raw")) << "a render is not played";
}

}  // namespace
