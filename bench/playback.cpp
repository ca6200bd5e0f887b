// What playing costs the editor: mixing one second of the demo song in the audio device's
// 1024-frame pieces (the figure to hold against a core: 10 ms a second is 1 %), and following
// one edit while playing: the module rebuilt in memory, loaded and brought to the next row.
// Reaches inside the playback room for its player, since the device would pace it in real time.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "playback/engine.h"
#include "playback/status.h"

namespace {

std::vector<uint8_t> DemoBytes() {
  std::ifstream file(std::filesystem::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod",
                     std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

void OneSecondOfAudio(benchmark::State& state) {
  const std::vector<uint8_t> bytes = DemoBytes();
  std::string error;
  engine::Player player;
  if (!player.Load(bytes, engine::Ending::kLoopForever, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<int16_t> buffer(2 * 1024);
  for (auto _ : state) {
    for (int done = 0; done < 48000; done += 1024) player.Render(buffer.data(), 1024);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetLabel("per second of audio");
}
BENCHMARK(OneSecondOfAudio)->Unit(benchmark::kMillisecond);

// The same second with what the editor draws while it plays: the title bar's position and a
// level meter per track, read from the player 50 times a second and drawn where they changed
// (into the framebuffer; presenting it is the window's cost, measured by idle_cpu.sh).
void OneSecondOfAudioWithMeters(benchmark::State& state) {
  setenv("TRAXEL_VIDEO", "headless", 1);
  if (!gfx::RegisterDriver() || !gfx::OpenScreen()) {
    state.SkipWithError("no screen");
    return;
  }
  const std::vector<uint8_t> bytes = DemoBytes();
  std::string error;
  engine::Player player;
  if (!player.Load(bytes, engine::Ending::kLoopForever, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<int16_t> buffer(2 * 1024);
  for (auto _ : state) {
    int drawn = 0;
    for (int done = 0; done < 48000; done += 1024) {
      player.Render(buffer.data(), 1024);
      for (; drawn * 960 < done + 1024; ++drawn) {
        DrawTitleBarStatus(
            TitleBarStatus{PositionText(player.Position()), true, player.Levels(), 0});
      }
    }
    benchmark::DoNotOptimize(gfx::Pixels());
  }
  state.SetLabel("per second of audio, 50 draws");
}
BENCHMARK(OneSecondOfAudioWithMeters)->Unit(benchmark::kMillisecond);

// Loading the rebuilt module and seeking it, with its samples, to a row in the middle of the
// song: what the editor's wait does after an edit before it hands the module over.
void RebuildForAnEdit(benchmark::State& state) {
  const std::vector<uint8_t> bytes = DemoBytes();
  for (auto _ : state) {
    std::string error;
    engine::Player player;
    player.Load(bytes, engine::Ending::kSongEnd, error);
    player.Seek(3, 32);
    benchmark::DoNotOptimize(player.Position());
  }
}
BENCHMARK(RebuildForAnEdit)->Unit(benchmark::kMillisecond);

}  // namespace
