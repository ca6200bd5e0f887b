// How long the sample editor takes from a zoom or scroll key to its present, on a sample of
// 131,070 bytes (the most a module holds): each key redraws the wave (min/max of every byte
// shown), the scroll bar and the numbers, and the script's wait shows it in a window (SDL's
// dummy driver).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/graphics.h"
#include "platform/input.h"
#include "sample_editor/sample_editor.h"
#include "song/song.h"
#include "ui/events.h"

namespace {

constexpr int kKeys = 40;

void OpenWindow() {
  static const bool opened = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("TRAXEL_VIDEO");
    return gfx::RegisterDriver() && gfx::OpenScreen();
  }();
  (void)opened;
}

std::vector<int8_t> LongestSample() {
  std::vector<int8_t> bytes(131070);
  for (size_t k = 0; k < bytes.size(); ++k) {
    bytes[k] = static_cast<int8_t>(std::lround(100 * std::sin(k * 0.05)));
  }
  return bytes;
}

// One visit of the editor with the keys; the time per key.
void Run(benchmark::State& state, const std::string& first, const std::string& key_line) {
  OpenWindow();
  InitialiseSong();
  SampleSlot& slot = g_song.samples[1];
  slot.allocated = true;
  slot.length = 131070;
  slot.loop_start = 10000;
  slot.loop_end = 50000;
  const std::vector<int8_t> bytes = LongestSample();
  const SampleFiles files{[&](int, std::vector<int8_t>& out) { out = bytes; return true; },
                          nullptr, nullptr};
  std::string script = first;
  for (int k = 0; k < kKeys; ++k) script += key_line;
  script += "key Esc\n";
  double seconds = 0;
  for (auto _ : state) {
    input::LoadScriptText(script);
    const auto start = std::chrono::steady_clock::now();
    SampleEditor(1, files);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms"] = 1000 * seconds / (static_cast<double>(state.iterations()) * (2 * kKeys + 2));
}

// Zoomed in and out around the cursor: the view changes with every key.
void BM_ZoomToPresent(benchmark::State& state) { Run(state, "key +\n", "key +\nkey -\n"); }
BENCHMARK(BM_ZoomToPresent)->Unit(benchmark::kMillisecond);

// Scrolled at a zoom of 2 (65,535 bytes across the screen): every key moves the view.
void BM_ScrollToPresent(benchmark::State& state) { Run(state, "key +\n", "key Right\nkey Left\n"); }
BENCHMARK(BM_ScrollToPresent)->Unit(benchmark::kMillisecond);

}  // namespace
