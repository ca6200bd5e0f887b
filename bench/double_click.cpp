// How long the double-click wait really lasts after calibrating it for a quarter of a second:
// each iteration times one scripted click with no second press, which waits the full count.
// The "ratio" counter should stay within 0.8 to 1.2.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/input.h"
#include "ui/events.h"
#include "ui/widgets.h"

namespace {

constexpr int kIntervalHundredths = 25;

void BM_DoubleClickWait(benchmark::State& state) {
  input::LoadScriptText("");
  MouseDetect();
  CalibrateDoubleClick(kIntervalHundredths);
  HotZoneList zones;
  AddHotZone(zones, 0, 0, 639, 479, 0, 'A');
  double total_seconds = 0;
  for (auto _ : state) {
    input::LoadScriptText("click 10 10\n");
    input::WaitForInput();  // the press is now counted by the driver
    EventInfo info;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(PollEvent(zones, info));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    total_seconds += took.count();
  }
  const double mean = total_seconds / static_cast<double>(state.iterations());
  state.counters["polls"] = DoubleClickCount;
  state.counters["ratio"] = mean / (kIntervalHundredths / 100.0);
}
BENCHMARK(BM_DoubleClickWait)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
