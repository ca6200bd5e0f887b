// The player rendered offline: the song as the library renders the saved module, a pattern
// looped at the speed and tempo the song gives it, muted and soloed tracks, an edit taken over
// where a row begins, and the sample preview centred.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "playback/engine.h"
#include "playback/modules.h"
#include "song/song.h"
#include "tests/playback/song_on_drives.h"
#include "tests/support/corpus.h"

namespace fs = std::filesystem;
using namespace playback_test;

namespace {

class Player : public SongOnDrives {};

TEST_F(Player, SongFromAnOrderPositionIsTheLibrarysRenderOfTheSavedModule) {
  LoadSong(ReadHost(fs::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod"));
  engine::Player player;
  ASSERT_TRUE(SongPlayer(player, 0, false));
  const Frames heard = PlayerRender(player, 20 * 60 * kRate);
  const Frames expected = LibraryRender(Saved(), 20 * 60 * kRate);
  ASSERT_EQ(heard.size(), expected.size()) << "the song ends where the library ends it";
  EXPECT_LE(MostApart(heard, 0, expected, 0, FrameCount(heard)), 1);
  EXPECT_TRUE(player.Finished());

  engine::Player later;
  ASSERT_TRUE(SongPlayer(later, 2, false));
  EXPECT_EQ(later.Position().order, 2);
  EXPECT_EQ(later.Position().row, 0);
}

// Frames of a loop's first pass: until the row goes back, in pieces of 16 frames.
std::size_t FirstPassFrames(engine::Player& player) {
  Frames piece(2 * 16);
  std::size_t frames = 0;
  int row = player.Position().row;
  for (;;) {
    frames += player.Render(piece.data(), 16);
    const int now = player.Position().row;
    if (now < row || frames > 60u * kRate) return frames;
    row = now;
  }
}

struct LoopCase {
  const char* name;
  std::vector<int> order;
  int pattern;
  int row;
  double ticks;          // in the first pass
  int tempo;             // 120,000 / tempo frames a tick
};

// Pattern 0 sets speed 4, pattern 2 tempo 64, pattern 3 speed 2 from its row 16; pattern 1 is
// plain.
class LoopTempo : public SongOnDrives, public testing::WithParamInterface<LoopCase> {};

INSTANTIATE_TEST_SUITE_P(
    Patterns, LoopTempo,
    testing::Values(LoopCase{"SpeedSetEarlier", {0, 1}, 1, 0, 64 * 4, 125},
                    LoopCase{"TempoSetEarlier", {2, 1}, 1, 0, 64 * 6, 64},
                    LoopCase{"BothSetEarlier", {0, 2, 1}, 1, 0, 64 * 4, 64},
                    LoopCase{"FirstPlaceCounts", {1, 0, 1}, 1, 0, 64 * 6, 125},
                    LoopCase{"NeverPlayedTakesTheSongsFirst", {0}, 1, 0, 64 * 6, 125},
                    LoopCase{"ItsOwnCommandMidway", {0, 3}, 3, 0, 16 * 4 + 48 * 2, 125},
                    LoopCase{"FromARowAfterItsCommand", {0, 3}, 3, 32, 32 * 2, 125},
                    LoopCase{"FromARowBeforeItsCommand", {2, 0, 3}, 3, 8, 8 * 4 + 48 * 2, 64}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST_P(LoopTempo, FirstPassLastsAsTheSongPlaysThePattern) {
  ModuleBytes module(4);
  module.Sample(1, 2000, 8, 90, true)
      .Order(GetParam().order)
      .Cell(0, 0, 0, 1, 428, 0xF, 4)
      .Cell(1, 0, 1, 1, 428)
      .Cell(2, 0, 0, 1, 428, 0xF, 64)
      .Cell(3, 16, 2, 1, 428, 0xF, 2);
  // With two of the four patterns named by the order, the file's size would be exactly that of
  // an eight-track module (which is refused); a few bytes after the samples keep it four-track.
  LoadSong(module.bytes() + std::string(4, '\0'));
  engine::Player player;
  ASSERT_TRUE(PatternPlayer(player, GetParam().pattern, GetParam().row, false));
  EXPECT_EQ(player.Position().pattern, GetParam().pattern);
  const double expected = GetParam().ticks * 120000.0 / GetParam().tempo;
  EXPECT_NEAR(static_cast<double>(FirstPassFrames(player)), expected, 16);
}

class CorpusPlayer : public Player {};

TEST_F(CorpusPlayer, Between2sSecondPatternLoopsInItsOwnTime) {
  SKIP_WITHOUT_CORPUS();
  LoadSong(ReadHost(corpus::Folder() / "mods" / "between2.mod"));
  engine::Player player;
  ASSERT_TRUE(PatternPlayer(player, 1, 0, false));
  EXPECT_NEAR(static_cast<double>(FirstPassFrames(player)) / kRate, 5.12, 0.001);
}

// Each track plays a sample of its own; a muted track sounds as if its cells were empty.
ModuleBytes FourTracks(unsigned heard_tracks) {
  ModuleBytes module(1);
  for (int track = 0; track < 4; ++track) {
    module.Sample(track + 1, 4000, 3 + 2 * track, 40 + 10 * track, true);
    if ((heard_tracks >> track) & 1) module.Cell(0, track, track, track + 1, 428 - 20 * track);
  }
  return module;
}

TEST_F(Player, MutedTracksAreAbsentFromTheRender) {
  LoadSong(FourTracks(0xF).bytes());
  const std::string before = Saved();
  const bool saved = g_song.saved;
  for (uint8_t muted : {0x0, 0x2, 0x9, 0xE, 0xF}) {
    SCOPED_TRACE(muted);
    engine::Player player;
    ASSERT_TRUE(SongPlayer(player, 0, false));
    player.SetMutedTracks(muted);
    const Frames heard = PlayerRender(player, kRate);
    const Frames expected = LibraryRender(FourTracks(~muted & 0xFu).bytes(), kRate);
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_LE(MostApart(heard, 0, expected, 0, FrameCount(heard)), 1);
    for (int track = 0; track < 4; ++track) {
      EXPECT_EQ(player.Levels().level[track] == 0, ((muted >> track) & 1) != 0) << track;
    }
  }
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(g_song.saved, saved);
}

// A held tone at two ticks a row; its volume becomes 0 half a second in.
TEST_F(Player, AnEditTakesOverWhereTheNextRowBegins) {
  ModuleBytes module(1);
  module.Sample(1, 2000, 8, 90, true).Cell(0, 0, 0, 1, 428, 0xF, 2);
  LoadSong(module.bytes());
  engine::Player player;
  ASSERT_TRUE(SongPlayer(player, 0, false));
  const std::size_t edit_at = kRate / 2 + 100;
  Frames heard = PlayerRender(player, edit_at, 700);
  g_song.samples[1].volume = 0;
  engine::Player rebuilt;
  ASSERT_TRUE(EditedPlayer(rebuilt, -1, false));
  player.Follow(rebuilt);
  const Frames after = PlayerRender(player, kRate / 2, 700);
  heard.insert(heard.end(), after.begin(), after.end());

  const std::size_t row = 2 * kFramesPerTick;
  const std::size_t next_row = (edit_at / row + 1) * row;
  const Frames unchanged = LibraryRender(module.bytes(), next_row + 1);
  EXPECT_LE(MostApart(heard, 0, unchanged, 0, next_row + 1), 1) << "heard before its row";
  for (std::size_t k = next_row + 64; k < FrameCount(heard); ++k) {
    ASSERT_EQ(heard[2 * k], 0) << "still sounding at frame " << k;
  }
}

TEST_F(Player, AnEditToALoopKeepsTheSpeedTheLoopPlaysAt) {
  ModuleBytes module(2);
  module.Sample(1, 2000, 8, 90, true).Cell(0, 0, 0, 1, 428, 0xF, 4).Cell(1, 0, 1, 1, 428);
  LoadSong(module.bytes());
  engine::Player player;
  ASSERT_TRUE(PatternPlayer(player, 1, 0, false));
  PlayerRender(player, kRate / 3);
  PatternAt(1)->cells[40][2].period = 214;
  engine::Player rebuilt;
  ASSERT_TRUE(EditedPlayer(rebuilt, 1, false));
  player.Follow(rebuilt);
  EXPECT_EQ(player.Position().speed, 4);
  // From the edit on: the rest of this pass and the whole next one, four ticks a row.
  const int row_now = player.Position().row;
  FirstPassFrames(player);
  EXPECT_NEAR(static_cast<double>(FirstPassFrames(player)), 64 * 4 * kFramesPerTick, 16)
      << "from row " << row_now;
}

TEST_F(Player, SamplePreviewIsCentredAndEndsWithTheSound) {
  std::vector<uint8_t> data(8000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = (i / 5) % 2 ? 70 : 256 - 70;
  engine::Player player;
  std::string error;
  ASSERT_TRUE(player.Load(SampleModule(data, 64, 0, 0, 1, 428), engine::Ending::kSoundEnds,
                          error));
  const Frames heard = PlayerRender(player, 5 * kRate);
  EXPECT_TRUE(player.Finished());
  EXPECT_LT(FrameCount(heard), 2 * kRate);
  EXPECT_GT(Rms(heard, 0), 1000);
  EXPECT_NEAR(Rms(heard, 0), Rms(heard, 1), 1);
}

}  // namespace
