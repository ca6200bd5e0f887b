// How soon the editor answers, in process: the double-click calibration (made at start-up and on
// every entry to and exit from the pattern editor), and the event wait's work for a click on a
// zone that the scripted driver has already delivered, beside a key through the same wait. No
// window and no clock from a real press: bench_window_response times a click to the screen.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/input.h"
#include "ui/events.h"
#include "ui/widgets.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_Calibration(benchmark::State& state) {
  input::LoadScriptText("");
  MouseDetect();
  for (auto _ : state) CalibrateDoubleClick(20);
  state.counters["polls"] = DoubleClickCount;
}
BENCHMARK(BM_Calibration)->Unit(benchmark::kMillisecond);

// One event through PollEvent: a scripted click (script "click") or key, delivered before the
// timing starts; the "ratio" counter is the click's time over the key's.
void BM_PollOfDeliveredClick(benchmark::State& state) {
  input::LoadScriptText("");
  MouseDetect();
  CalibrateDoubleClick(25);
  HotZoneList zones;
  AddHotZone(zones, 0, 0, 639, 479, 0, 'A');
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, 'K');
  double click = 0, key = 0;
  for (auto _ : state) {
    EventInfo info;
    input::LoadScriptText("click 10 10\nkey k\n");
    input::WaitForInput();
    Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(PollEvent(zones, info));
    click += Seconds(start);
    input::WaitForInput();
    start = Clock::now();
    benchmark::DoNotOptimize(PollEvent(zones, info));
    key += Seconds(start);
  }
  state.counters["poll_us"] = 1e6 * click / static_cast<double>(state.iterations());
  state.counters["ratio"] = key > 0 ? click / key : 0;
}
BENCHMARK(BM_PollOfDeliveredClick)->Unit(benchmark::kMicrosecond);

}  // namespace
