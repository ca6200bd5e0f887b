// The play keys on the screens, heard through a capture in place of the audio device: which
// song, pattern or sample each screen plays, the mute and solo keys, the status in the title
// bar, a loop whose pattern is deleted, an edit while the sample files go; and once end to end
// through SDL's disk audio driver.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "history/history.h"
#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "playback/engine.h"
#include "playback/modules.h"
#include "playback/playback.h"
#include "screens/screens.h"
#include "song/song.h"
#include "tests/playback/song_on_drives.h"
#include "tests/support/screen_text.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/paths.h"

namespace fs = std::filesystem;
using namespace playback_test;

namespace {

constexpr std::size_t kCaptured = kRate / 2;

// Three patterns of a note each on another track, played in the order 2, 0, 1.
std::string ThreePatterns() {
  ModuleBytes module(3);
  module.Sample(1, 2000, 8, 90, true).Sample(2, 8000, 5, 70, false).Order({2, 0, 1});
  for (int pattern = 0; pattern < 3; ++pattern) {
    module.Cell(pattern, 0, pattern, 1 + pattern % 2, 428 - 60 * pattern);
  }
  return module.bytes();
}

class Screens : public SongOnDrives {
 protected:
  void SetUp() override {
    SongOnDrives::SetUp();
    MouseAvailable = MouseDetect();
    DoubleClickCount = 200;
    engine::CaptureInsteadOfDevice(&heard_, kCaptured);
    UnmuteAll();
  }
  // Mute keys are kept from play to play: each test begins with every track heard.
  static void UnmuteAll() {
    for (int track = 0; track < 4; ++track) {
      if ((MutedTracks() >> track) & 1) HandleMuteKey(static_cast<uint8_t>(keys::kCtrl1 + track));
    }
  }
  void TearDown() override {
    StopPlayback();
    engine::CaptureInsteadOfDevice(nullptr, 0);
    UnmuteAll();
    SongOnDrives::TearDown();
  }
  // Runs the main screen on the script, which ends with its quit.
  void Run(const std::string& script) {
    ASSERT_TRUE(input::LoadScriptText(script));
    MainFileScreen();
    EXPECT_EQ(input::RemainingScript(), "");
  }
  std::string Shot(const std::string& name) const { return (root_ / name).string(); }
  Frames heard_;
};

struct KeyCase {
  const char* name;
  const char* script;
  std::function<bool(engine::Player&)> expected;
};

class PlayKeys : public Screens, public testing::WithParamInterface<KeyCase> {};

INSTANTIATE_TEST_SUITE_P(
    Screens, PlayKeys,
    testing::Values(
        KeyCase{"MainScreenF5", "key F5\nkey Q\n",
                [](engine::Player& p) { return SongPlayer(p, 0, false); }},
        KeyCase{"MainScreenF6CurrentPattern", "key F6\nkey Q\n",
                [](engine::Player& p) {
                  return PatternPlayer(p, std::max(g_song.current_pattern, 0), 0, false);
                }},
        KeyCase{"PatternEditorShownPattern", "key 2\nkey ;\nkey F6\nkey Q\nkey Q\nkey y\n",
                [](engine::Player& p) { return PatternPlayer(p, 1, 0, false); }},
        KeyCase{"SequenceEditorSongFromTheCursor", "key 3\nkey .\nkey F5\nkey Q\nkey Q\nkey y\n",
                [](engine::Player& p) { return SongPlayer(p, 1, false); }},
        KeyCase{"SequenceEditorPatternAtTheCursor",
                "key 3\nkey .\nkey .\nkey F6\nkey Q\nkey Q\nkey y\n",
                [](engine::Player& p) { return PatternPlayer(p, 1, 0, false); }}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_P(PlayKeys, PlayWhatTheScreenShows) {
  LoadSong(ThreePatterns());
  Run(GetParam().script);
  engine::Player expected;
  ASSERT_TRUE(GetParam().expected(expected));
  EXPECT_EQ(heard_, PlayerRender(expected, kCaptured));
}

struct SampleCase {
  const char* name;
  const char* script;
  double seconds;  // how long the sample sounds at its rate
  double within = 0.03;
};

class SamplePreview : public Screens, public testing::WithParamInterface<SampleCase> {};

// Period 428 plays 8287 samples a second; 214 twice as many.
INSTANTIATE_TEST_SUITE_P(
    Keys, SamplePreview,
    testing::Values(
        SampleCase{"SampleManagerSlot", "key 1\nkey Tab\nkey Down\nkey F7\nkey Q\n",
                   8000 / (3546895.0 / 428)},
        // A loop ends with the preview's four rows of 31 ticks, and the library's fade-out.
        SampleCase{"LoopedSlotForFourSlowRows", "key 1\nkey Tab\nkey F7\nkey Q\n",
                   4 * 31 * 0.02 + 0.05, 0.1},
        SampleCase{"SampleManagerFileOfTheList", "key 1\nkey F7\nkey Q\n",
                   4000 / (3546895.0 / 428)},
        SampleCase{"SoundFileAtItsOwnPitch", "key 1\nkey Down\nkey F7\nkey Q\n", 8000 / 16574.0},
        SampleCase{"PatternEditorCellAtItsNote", "key 2\nkey ;\nkey F7\nkey Q\n",
                   8000 / (3546895.0 / 214)}),
    [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

// Frames louder than the mixer's fading tail after a sample ends.
std::size_t SoundingFrames(const Frames& f) {
  std::size_t count = 0;
  for (std::size_t k = 0; k < FrameCount(f); ++k) {
    count += std::abs(f[2 * k]) > 512 || std::abs(f[2 * k + 1]) > 512;
  }
  return count;
}

TEST_P(SamplePreview, PlaysTheSampleOnceInTheMiddle) {
  engine::CaptureInsteadOfDevice(&heard_, 10 * kRate);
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
  ModuleBytes module(2);
  module.Sample(1, 2000, 8, 90, true).Sample(2, 8000, 5, 70, false);
  module.Cell(0, 0, 0, 1, 428, 0xF, 2).Cell(1, 0, 0, 2, 214, 0xF, 1);
  LoadSong(module.bytes());
  Run(std::string(GetParam().script) + "key Q\nkey y\n");
  const double sounding = static_cast<double>(SoundingFrames(heard_)) / kRate;

  EXPECT_NEAR(sounding, GetParam().seconds, GetParam().within);
  EXPECT_LT(static_cast<double>(FrameCount(heard_)) / kRate, GetParam().seconds + 0.6)
      << "not stopped when the sample ended";
  EXPECT_NEAR(Rms(heard_, 0), Rms(heard_, 1), 1);
}

struct MuteCase {
  const char* name;
  std::vector<uint8_t> keys;
  uint8_t muted;
  const char* shown;
};

class MuteKeys : public Screens, public testing::WithParamInterface<MuteCase> {};

constexpr uint8_t Ctrl(int track) { return static_cast<uint8_t>(keys::kCtrl1 + track - 1); }
constexpr uint8_t Solo(int track) { return static_cast<uint8_t>(keys::kCtrlShift1 + track - 1); }

INSTANTIATE_TEST_SUITE_P(
    Keys, MuteKeys,
    testing::Values(MuteCase{"MuteOne", {Ctrl(2)}, 0x2, "M-2--"},
                    MuteCase{"MuteTwo", {Ctrl(2), Ctrl(4)}, 0xA, "M-2-4"},
                    MuteCase{"MuteAgainUnmutes", {Ctrl(2), Ctrl(4), Ctrl(2)}, 0x8, "M---4"},
                    MuteCase{"Solo", {Solo(3)}, 0xB, "M12-4"},
                    MuteCase{"SoloAgainBringsAllBack", {Ctrl(1), Solo(3), Solo(3)}, 0x0, ""},
                    MuteCase{"SoloAnother", {Solo(3), Solo(1)}, 0xE, "M-234"},
                    MuteCase{"MuteTheSoloedOne", {Solo(3), Ctrl(3)}, 0xF, "M1234"}),
    [](const testing::TestParamInfo<MuteCase>& info) { return std::string(info.param.name); });

TEST_P(MuteKeys, ChangeWhatIsHeardOnlyAndAreShown) {
  LoadSong(ThreePatterns());
  g_song.saved = true;
  const std::string song = Saved();
  const int steps = UndoableSteps();
  DrawTitleBar();
  for (uint8_t key : GetParam().keys) EXPECT_TRUE(HandleMuteKey(key));
  EXPECT_EQ(MutedTracks(), GetParam().muted);
  PlaySong(0);
  engine::Player expected;
  ASSERT_TRUE(SongPlayer(expected, 0, false));
  expected.SetMutedTracks(GetParam().muted);
  EXPECT_EQ(heard_, PlayerRender(expected, kCaptured));
  const std::string shown = GetParam().shown;
  if (shown.empty()) {
    EXPECT_TRUE(testing_screen::AreaIs(524, 2, 572, 14, gfx::kBlue));
  } else {
    EXPECT_TRUE(testing_screen::TextShown(528, 4, shown, gfx::kWhite));
  }
  EXPECT_EQ(Saved(), song);
  EXPECT_TRUE(g_song.saved);
  EXPECT_EQ(UndoableSteps(), steps);
}

// The keys as the window gives them, on every screen where the song plays.
TEST_F(Screens, MuteAndSoloKeysWorkOnEveryScreen) {
  LoadSong(ThreePatterns());
  const std::pair<const char*, uint8_t> cases[] = {
      {"key Ctrl+2\nkey Q\n", 0x2},
      {"key 1\nkey Ctrl+Shift+3\nkey Q\nkey Q\nkey y\n", 0xB},
      {"key 2\nkey Ctrl+4\nkey Q\nkey Q\nkey y\n", 0x8},
      {"key 3\nkey Ctrl+1\nkey Q\nkey Q\nkey y\n", 0x1},
      {"key 5\nkey Ctrl+Shift+2\nkey Esc\nkey Q\n", 0xD},
  };
  for (const auto& [script, muted] : cases) {
    SCOPED_TRACE(script);
    UnmuteAll();
    g_song.saved = true;
    Run(script);
    EXPECT_EQ(MutedTracks(), muted);
  }
}

TEST_F(Screens, TitleBarShowsThePositionSpeedTempoAndMetersWhilePlaying) {
  LoadSong(ThreePatterns());
  HandleMuteKey(Ctrl(2));
  DrawTitleBar();
  PlaySong(0);
  // Half a second at 6 ticks a row: row 4 of pattern 2, the first of the order.
  EXPECT_EQ(PlayPositionText(), " Pos 000  Pat 02  Row 04  Spd 6 BPM 125");
  EXPECT_TRUE(testing_screen::TextShown(4, 4, PlayPositionText(), gfx::kWhite));
  // Pattern 2 plays on track 3: its meter moves, track 2's is muted, the others are still.
  EXPECT_TRUE(testing_screen::AreaIs(400, 9, 403, 10, gfx::kLightGreen));
  EXPECT_TRUE(testing_screen::AreaIs(400, 6, 519, 7, gfx::kDarkGrey));
  EXPECT_TRUE(testing_screen::AreaIs(400, 3, 519, 4, gfx::kBlack));
  EXPECT_TRUE(testing_screen::AreaIs(400, 12, 519, 13, gfx::kBlack));
  EXPECT_TRUE(testing_screen::TextShown(528, 4, "M-2--", gfx::kWhite));
  // A screen drawn anew while it plays shows it all again.
  DrawTitleBar();
  EXPECT_TRUE(testing_screen::TextShown(4, 4, PlayPositionText(), gfx::kWhite));
  EXPECT_TRUE(testing_screen::AreaIs(400, 9, 403, 10, gfx::kLightGreen));
  StopPlayback();
  EXPECT_TRUE(testing_screen::TextShown(4, 4, " MOD File Editor / Creator  Ver. 1.25", gfx::kWhite));
  EXPECT_TRUE(testing_screen::AreaIs(400, 2, 519, 14, gfx::kBlue)) << "no meters while stopped";
  EXPECT_TRUE(testing_screen::TextShown(528, 4, "M-2--", gfx::kWhite));
}

TEST_F(Screens, DeletingTheLoopedPatternStopsTheLoopAndALaterOneFollowsItsNumber) {
  LoadSong(ThreePatterns());
  Run("key 2\nkey ;\nkey F6\nkey Del\nkey y\nshot " + Shot("stopped.png") +
      "\nkey ;\nkey F6\nkey L\nkey Del\nkey y\nshot " + Shot("renumbered.png") +
      "\nkey Q\nkey Q\nkey y\n");
  EXPECT_TRUE(testing_screen::ShotShowsText(Shot("stopped.png"), 4, 4,
                                            " MOD File Editor / Creator  Ver. 1.25", gfx::kWhite));
  // Then the former pattern 2 looped, pattern 0 deleted: it plays on as pattern 0.
  EXPECT_TRUE(testing_screen::ShotShowsText(Shot("renumbered.png"), 4, 4, " Loop  Pat 00  Row",
                                            gfx::kWhite));
}

TEST_F(Screens, PlayKeysDoNothingAtAQuestion) {
  LoadSong(ThreePatterns());
  Run("key 1\nkey W\nkey F5\nkey F6\nkey F8\nkey y\nkey Q\nkey Q\nkey y\n");
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(g_song.samples[1].length, 0) << "the question was answered by the Y after them";
}

TEST_F(Screens, EmptySongPlaysSilenceWithoutAnError) {
  Run("key O\nkey F5\nshot " + Shot("f5.png") + "\nkey Q\n");
  EXPECT_FALSE(testing_screen::ShotShowsText(Shot("f5.png"), 103, 56, "Can't Play", gfx::kWhite));
  ASSERT_GT(FrameCount(heard_), 0u);
  EXPECT_EQ(Rms(heard_, 0) + Rms(heard_, 1), 0);
}

// Another program deletes the song's sample files while it plays: an edit is heard all the
// same (the song keeps its samples' bytes), and the files' going is told once.
TEST_F(Screens, AnEditWhileTheSampleFilesGoIsHeardAndTheirGoingToldOnce) {
  LoadSong(ThreePatterns());
  PlaySong(0);
  const std::string file = FilePart(g_song.extract_files[1].str());
  ASSERT_FALSE(file.empty());
  for (const auto& entry : fs::directory_iterator(root_ / "e")) fs::remove(entry.path());
  // Every wait looks at the song: two edits, one message.
  ASSERT_TRUE(input::LoadScriptText("shot " + Shot("told.png") + "\nkey x\nkey z\nshot " +
                                    Shot("quiet.png") + "\nkey w\n"));
  g_song.samples[1].volume = 10;
  input::WaitForInput();
  input::FlushKeyboard();
  g_song.samples[1].volume = 20;
  input::WaitForInput();
  input::FlushKeyboard();
  EXPECT_TRUE(testing_screen::ShotShowsText(Shot("told.png"), 53, 56,
                                            " * " + file + " and 1 More Gone from Disk *",
                                            gfx::kWhite));
  EXPECT_FALSE(testing_screen::ShotShowsText(Shot("quiet.png"), 53, 56, " * " + file, gfx::kWhite));
  engine::Player edited;
  EXPECT_TRUE(EditedPlayer(edited, -1, false)) << "the edit is not heard";
  EXPECT_NE(PlayPositionText(), "");
}

TEST_F(Screens, NoAudioDeviceIsOneMessageAlsoForF8) {
  engine::CaptureInsteadOfDevice(nullptr, 0);
  LoadSong(ThreePatterns());
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string reason;
  ASSERT_FALSE(audio::DriverWorks(reason));
  Run("shot " + Shot("before.png") + "\nkey F5\nshot " + Shot("f5.png") + "\nkey x\nshot " +
      Shot("after.png") + "\nkey F8\nshot " + Shot("f8.png") + "\nkey x\nkey Q\n");
  unsetenv("SDL_AUDIODRIVER");
  for (const char* shot : {"f5.png", "f8.png"}) {
    EXPECT_TRUE(testing_screen::ShotShowsText(Shot(shot), 23, 56, "No audio device: " + reason,
                                              gfx::kWhite))
        << shot;
  }
  EXPECT_EQ(ReadHost(Shot("before.png")), ReadHost(Shot("after.png")));
}

// Through the device, in real time: what F5 plays equals the library's render of the saved
// module, the title bar shows it, and F8 stops it.
TEST_F(Screens, EndToEndThroughTheDiskAudioDriver) {
  engine::CaptureInsteadOfDevice(nullptr, 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (root_ / "out.raw").c_str(), 1);
  LoadSong(ReadHost(fs::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod"));
  Run("key F5\nwait 1500\nshot " + Shot("playing.png") + "\nkey F8\nwait 1000\nkey Q\n");
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  const std::string raw = ReadHost(root_ / "out.raw");
  Frames heard(raw.size() / 2);
  std::memcpy(heard.data(), raw.data(), heard.size() * 2);
  // The device may write a buffer of silence before the first fill.
  std::size_t start = 0;
  while (start < FrameCount(heard) && heard[2 * start] == 0 && heard[2 * start + 1] == 0) ++start;
  ASSERT_LT(start, 4096u) << "the song began late";
  ASSERT_GE(FrameCount(heard), start + kRate) << "less than a second was heard";
  const Frames expected = LibraryRender(Saved(), kRate + 4096);
  std::size_t expected_start = 0;
  while (expected[2 * expected_start] == 0 && expected[2 * expected_start + 1] == 0) ++expected_start;
  EXPECT_LE(MostApart(heard, start, expected, expected_start, kRate), 1);
  // F8 came 1.5 s in, then a second went by: the stop cut that second off.
  EXPECT_LT(FrameCount(heard), 2.2 * kRate);
  EXPECT_TRUE(testing_screen::ShotShowsText(Shot("playing.png"), 4, 4, " Pos 00", gfx::kWhite));
}

}  // namespace
