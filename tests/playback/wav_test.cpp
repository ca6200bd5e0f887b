// Alt+W: the WAV takes the song's own file's name, holds the whole song as heard (a 90-minute
// one too), is cancelled by Esc without a trace, and a folder or a read-only file of its name is
// refused before anything is rendered; a WAV that is a link into another file system is written
// where the link leads.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/mount.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/keys.h"
#include "playback/engine.h"
#include "playback/modules.h"
#include "playback/playback.h"
#include "playback/wav_file.h"
#include "screens/screens.h"
#include "song/module_files.h"
#include "song/song.h"
#include "tests/playback/song_on_drives.h"
#include "tests/support/screen_text.h"
#include "ui/events.h"

namespace fs = std::filesystem;
using namespace playback_test;

namespace {

TEST(WavName, IsTheSongsFileWithTheExtensionOfAWav) {
  const std::pair<const char*, const char*> cases[] = {
      {"/m/My Song.mod", "/m/My Song.wav"}, {"/m/SONG.MOD", "/m/SONG.WAV"},
      {"/m/Tune.Mod", "/m/Tune.wav"},       {"/m/tune", "/m/tune.wav"},
      {"/m/a.b.mod", "/m/a.b.wav"},         {"/m.d/tune", "/m.d/tune.wav"},
      {"/m/.mod", "/m/.mod.wav"},
  };
  for (const auto& [module, wav] : cases) EXPECT_EQ(WavPathBeside(module), wav) << module;
}

class AltW : public SongOnDrives {
 protected:
  void SetUp() override {
    SongOnDrives::SetUp();
    MouseAvailable = MouseDetect();
    DoubleClickCount = 200;
  }
  void TearDown() override {
    if (MutedTracks() != 0) HandleMuteKey(keys::kCtrlShift1), HandleMuteKey(keys::kCtrlShift1);
    SongOnDrives::TearDown();
  }
  // Loads the module bytes as a file of that host name in D:.
  void LoadAs(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / "d" / name, std::ios::binary) << bytes;
    std::string dos_path;
    ASSERT_TRUE(dos::DosPathOfHost((root_ / "d" / name).string(), dos_path));
    ASSERT_TRUE(LoadModule(dos_path));
    g_song.loaded = true;
  }
  void Run(const std::string& script) {
    ASSERT_TRUE(input::LoadScriptText(script));
    MainFileScreen();
    EXPECT_EQ(input::RemainingScript(), "");
  }
  std::string Shot(const std::string& name) const { return (root_ / name).string(); }
  // Nothing but the files the test made: no partial WAV or temporary file left behind.
  std::vector<std::string> FilesInD() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "d")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

Frames ReadWav(const fs::path& path, SF_INFO& info) {
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (file == nullptr) return {};
  Frames frames(2 * static_cast<std::size_t>(info.frames));
  EXPECT_EQ(sf_readf_short(file, frames.data(), info.frames), info.frames);
  sf_close(file);
  return frames;
}

std::string DemoBytes() { return ReadHost(fs::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod"); }

TEST_F(AltW, WritesTheSongAsHeardBesideItsFileAndAsksBeforeReplacing) {
  LoadAs("My Song.mod", DemoBytes());
  HandleMuteKey(keys::kCtrl1 + 1);
  HandleMuteKey(keys::kCtrl1 + 3);
  Run("key Alt+W\nshot " + Shot("done.png") + "\nkey x\nkey Alt+W\nshot " + Shot("asked.png") +
      "\nkey n\nkey Q\n");
  SF_INFO info{};
  const Frames written = ReadWav(root_ / "d" / "My Song.wav", info);
  EXPECT_EQ(info.samplerate, kRate);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  engine::Player player;
  ASSERT_TRUE(SongPlayer(player, 0, false));
  player.SetMutedTracks(0xA);
  const Frames expected = PlayerRender(player, 20 * 60 * kRate, 4800);
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_EQ(written, expected);
  const long seconds = std::lround(static_cast<double>(info.frames) / kRate);
  char length[48];
  std::snprintf(length, sizeof length, "%ld:%02ld", seconds / 60, seconds % 60);
  EXPECT_TRUE(testing_screen::ShotShowsText(
      Shot("done.png"), 23, 56,
      " My Song.wav Written  (" + std::string(length) + ")  Tracks 2, 4 Muted  Press any Key. ",
      gfx::kWhite));
  EXPECT_TRUE(testing_screen::ShotShowsText(
      Shot("asked.png"), 103, 56, "* WARNING *   My Song.wav exists.  Overwrite  (Y/N)  ?",
      gfx::kWhite));
  EXPECT_EQ(FilesInD(), (std::vector<std::string>{"My Song.mod", "My Song.wav"}));
}

TEST_F(AltW, ASongWithoutAFileAsksForTheName) {
  Run("key O\nkey Alt+W\ntext Fresh\nkey Enter\nshot " + Shot("done.png") + "\nkey x\nkey Q\n");
  EXPECT_TRUE(testing_screen::ShotShowsText(Shot("done.png"), 23, 56, " fresh.wav Written  (",
                                            gfx::kWhite));
  SF_INFO info{};
  ReadWav(root_ / "d" / "fresh.wav", info);
  EXPECT_GT(info.frames, 0);
}

struct RefusedCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* message;
};

class Refused : public AltW, public testing::WithParamInterface<RefusedCase> {};

INSTANTIATE_TEST_SUITE_P(
    Targets, Refused,
    testing::Values(
        RefusedCase{"Folder", [](const fs::path& wav) { fs::create_directory(wav); },
                    " * My Song.wav is a Folder * Render Aborted.  Press any Key."},
        RefusedCase{"ReadOnlyFile",
                    [](const fs::path& wav) {
                      std::ofstream(wav) << "old";
                      fs::permissions(wav, fs::perms::owner_read | fs::perms::group_read);
                    },
                    " * My Song.wav is Read-Only * Render Aborted.  Press any Key."}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_P(Refused, BeforeAnythingIsRendered) {
  LoadAs("My Song.mod", DemoBytes());
  const fs::path wav = root_ / "d" / "My Song.wav";
  GetParam().make(wav);
  const std::vector<std::string> before = FilesInD();
  const std::string old = fs::is_regular_file(wav) ? ReadHost(wav) : "";
  // No question comes first: the key after the shot answers the message.
  Run("key Alt+W\nshot " + Shot("refused.png") + "\nkey x\nkey Q\n");
  EXPECT_TRUE(testing_screen::ShotShowsText(Shot("refused.png"), 53, 56, GetParam().message,
                                            gfx::kWhite));
  EXPECT_EQ(FilesInD(), before);
  if (fs::is_regular_file(wav)) {
    EXPECT_EQ(ReadHost(wav), old);
  }
}

TEST_F(AltW, CancelledRenderLeavesTheOldFileAndNoPartialOne) {
  LoadAs("My Song.mod", DemoBytes());
  const fs::path wav = root_ / "d" / "My Song.wav";
  std::ofstream(wav) << "the old render";
  engine::Player player;
  ASSERT_TRUE(SongPlayer(player, 0, false));
  int pieces = 0;
  const WavOutcome outcome =
      WriteWavFile(player, wav.string(), [&pieces](double) { return ++pieces < 3; });
  EXPECT_EQ(outcome.end, WavEnd::kCancelled);
  EXPECT_EQ(ReadHost(wav), "the old render");
  EXPECT_EQ(FilesInD(), (std::vector<std::string>{"My Song.mod", "My Song.wav"}));
}

TEST_F(AltW, EscDuringTheRenderCancelsIt) {
  LoadAs("My Song.mod", DemoBytes());
  // Esc is waiting when the render looks for keys after its first piece.
  ASSERT_TRUE(input::LoadScriptText("key Esc\nshot " + Shot("cancelled.png") + "\nkey x\n"));
  input::WaitForInput();
  RenderSongToWav();
  EXPECT_EQ(input::RemainingScript(), "");
  EXPECT_TRUE(testing_screen::ShotShowsText(Shot("cancelled.png"), 103, 56,
                                            " Render Cancelled.  Press any Key. ", gfx::kWhite));
  EXPECT_EQ(FilesInD(), (std::vector<std::string>{"My Song.mod"}));
}

// A song of 35 empty patterns at the slowest speed and tempo: 90 minutes and 25 seconds. Then
// one that jumps back to its start: it ends after its first pass.
TEST_F(AltW, TheWholeSongGoesIntoTheFile) {
  struct Case {
    ModuleBytes module;
    double seconds;
    const char* shown;
  };
  ModuleBytes slow(1);
  slow.Order(std::vector<int>(35, 0)).Cell(0, 0, 0, 0, 0, 0xF, 0x1F).Cell(0, 0, 1, 0, 0, 0xF, 0x20);
  ModuleBytes jumps(1);
  jumps.Cell(0, 63, 0, 0, 0, 0xB, 0);
  for (const Case& c : {Case{slow, 35 * 64 * 31 * 2.5 / 32, "1:30:25"},
                        Case{jumps, 64 * 6 * 0.02, "0:08"}}) {
    SCOPED_TRACE(c.shown);
    LoadAs("long.mod", c.module.bytes());
    Run("key Alt+W\nshot " + Shot("done.png") + "\nkey x\nkey Q\n");
    EXPECT_TRUE(testing_screen::ShotShowsText(
        Shot("done.png"), 23, 56, " long.wav Written  (" + std::string(c.shown) + ")  Press",
        gfx::kWhite));
    const fs::path wav = root_ / "d" / "long.wav";
    std::string header(44, '\0');
    std::ifstream(wav, std::ios::binary).read(header.data(), 44);
    uint32_t data_bytes = 0;
    for (int i = 3; i >= 0; --i) data_bytes = (data_bytes << 8) | static_cast<uint8_t>(header[40 + i]);
    EXPECT_EQ(fs::file_size(wav), 44u + data_bytes);
    // The library renders a tenth of a second past the last row of a song that loops.
    EXPECT_NEAR(data_bytes / 4.0 / kRate, c.seconds, 0.15);
    fs::remove(wav);
  }
}

// "My Song.wav" a link to a file on a small file system of its own: the render replaces the file
// the link leads to (its temporary file beside it, so the rename stays on one file system) and
// the link stays. When that file system fills up, the old file is kept and nothing is left.
TEST_F(AltW, AWavThatIsALinkIntoAnotherFileSystemIsWrittenWhereItLeads) {
  struct Case {
    const char* size;
    const char* said;
    bool written;
  };
  ModuleBytes song(1);  // eight seconds: 1.5 MB of WAV
  song.Cell(0, 63, 0, 0, 0, 0xB, 0);
  LoadAs("My Song.mod", song.bytes());
  const fs::path usb = root_ / "usb", wav = root_ / "d" / "My Song.wav";
  for (const Case& c : {Case{"4m", " My Song.wav Written  (0:08)", true},
                        Case{"256k", " * Disk Error Writing My Song.wav * Render Aborted.", false}}) {
    SCOPED_TRACE(c.size);
    fs::create_directories(usb);
    if (mount("none", usb.c_str(), "tmpfs", 0, (std::string("size=") + c.size).c_str()) != 0)
      GTEST_SKIP() << "cannot mount a second file system here (needs root)";
    const std::unique_ptr<const char, int (*)(const char*)> mounted(usb.c_str(), umount);
    std::ofstream(usb / "render.wav") << "the old render";
    fs::create_symlink(usb / "render.wav", wav);
    Run("key Alt+W\nkey y\nshot " + Shot("done.png") + "\nkey x\nkey Q\n");
    EXPECT_TRUE(testing_screen::ShotShowsText(Shot("done.png"), 23, 56, c.said, gfx::kWhite));
    EXPECT_TRUE(fs::is_symlink(wav));
    EXPECT_EQ(fs::file_size(usb / "render.wav") > 1000000, c.written);
    if (!c.written) {
      EXPECT_EQ(ReadHost(usb / "render.wav"), "the old render");
    }
    std::vector<std::string> on_usb;
    for (const auto& entry : fs::directory_iterator(usb)) on_usb.push_back(entry.path().filename());
    EXPECT_EQ(on_usb, std::vector<std::string>{"render.wav"}) << "no temporary file is left";
    EXPECT_EQ(FilesInD(), (std::vector<std::string>{"My Song.mod", "My Song.wav"}));
    fs::remove(wav);
  }
}

// The song loaded from a disk mounted on its folder, rendered after that disk has gone: the WAV
// would lie hidden under the bare mount point, so nothing is written.
TEST_F(AltW, AWavIntoAFolderWhoseDiskHasGoneIsRefused) {
  const fs::path usb = root_ / "d" / "usb";
  fs::create_directories(usb);
  if (mount("none", usb.c_str(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "cannot mount a second file system here (needs root)";
  ModuleBytes song(1);
  std::ofstream(usb / "tune.mod", std::ios::binary) << song.bytes();
  std::string dos_path;
  const bool loaded = dos::DosPathOfHost((usb / "tune.mod").string(), dos_path) && LoadModule(dos_path);
  umount2(usb.c_str(), MNT_DETACH);
  ASSERT_TRUE(loaded);
  g_song.loaded = true;
  Run("key Alt+W\nshot " + Shot("gone.png") + "\nkey x\nkey Q\n");
  EXPECT_TRUE(testing_screen::ShotShowsText(Shot("gone.png"), 53, 56, " * Disk Gone from", gfx::kWhite));
  EXPECT_TRUE(fs::is_empty(usb)) << "a WAV was hidden under the mount";
}

}  // namespace
