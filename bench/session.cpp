// The real editor started as a user starts it, with a module, its input scripted, in the
// headless machine with a real clock and SDL's dummy driver, so that every present converts
// and scales into a window as on a desktop. Each figure is the difference of two runs in the
// same iteration that differ only in what is measured:
// - start: start, the module loaded, the main screen shown, quit (so at most that long to the
//   first present); beside starting /bin/true;
// - keys: a key in the pattern editor (track 1 scrolled a row down or up) to its present, one
//   key's share of 200; the same for a click on track 1's scroll buttons;
// - the pattern sheet: a cursor key to its present, and a note typed, one key's share of 200;
// - pattern editor: one entry (the editor drawn) and exit (the main screen drawn again), one
//   visit's share of 20.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A user's folder with the demo song in it, and the editor's home beside it.
fs::path Folder() {
  static const fs::path path = [] {
    const fs::path folder = fs::temp_directory_path() / "traxel-bench-session";
    fs::remove_all(folder);
    fs::create_directories(folder / "home");
    fs::create_directories(folder / "music");
    fs::copy_file(fs::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod",
                  folder / "music" / "song.mod");
    fs::permissions(folder / "music" / "song.mod", fs::perms::owner_write, fs::perm_options::add);
    setenv("TRAXEL_HOME", (folder / "home").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("TRAXEL_VIDEO");
    unsetenv("TRAXEL_DRIVES");
    unsetenv("TRAXEL_SCREENSHOT");
    return folder;
  }();
  return path;
}

// Runs a program in the music folder (the editor on its script, when one is given) to its
// end; the seconds it took, or a negative figure when it failed.
double Run(const std::string& program, const std::string& script) {
  const fs::path folder = Folder();
  const fs::path script_path = folder / "script";
  std::ofstream(script_path) << script;
  setenv("TRAXEL_INPUT", script_path.c_str(), 1);
  std::vector<std::string> words{program};
  if (!script.empty()) words.push_back("SONG.MOD");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const fs::path previous = fs::current_path();
  fs::current_path(folder / "music");
  const auto start = Clock::now();
  pid_t pid = 0;
  int status = -1;
  const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                                   environ) == 0;
  if (spawned) waitpid(pid, &status, 0);
  const std::chrono::duration<double> took = Clock::now() - start;
  fs::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  return spawned && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

std::string Repeat(const std::string& lines, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += lines;
  return text;
}

// Runs the editor on two scripts per iteration; "ms" is the difference over `share`, in
// milliseconds.
void Difference(benchmark::State& state, const std::string& base, const std::string& measured,
                int share) {
  double with = 0, without = 0;
  for (auto _ : state) {
    const double a = Run(TRAXEL_EDITOR, base);
    const double b = Run(TRAXEL_EDITOR, measured);
    if (a < 0 || b < 0) {
      state.SkipWithError("the editor did not end well on its script");
      break;
    }
    without += a;
    with += b;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ms"] = 1e3 * (with - without) / n / share;
}

// Start to quit with the module loaded, against starting a program that does nothing.
void BM_StartAndQuit(benchmark::State& state) {
  double editor = 0, floor = 0;
  for (auto _ : state) {
    const double a = Run(TRAXEL_EDITOR, "key Q\n");
    const double b = Run("/bin/true", "");
    if (a < 0 || b < 0) {
      state.SkipWithError("a run failed");
      break;
    }
    editor += a;
    floor += b;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ms"] = 1e3 * editor / n;
  state.counters["floor_ms"] = 1e3 * floor / n;
  state.counters["ratio"] = floor > 0 ? editor / floor : 0;
}
BENCHMARK(BM_StartAndQuit)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

constexpr int kKeys = 200;
void BM_KeyInPatternEditor(benchmark::State& state) {
  const std::string quit = "key Q\nkey Q\nkey y\n";
  Difference(state, "key 2\n" + quit, "key 2\n" + Repeat("key .\nkey ,\n", kKeys / 2) + quit,
             kKeys);
}
BENCHMARK(BM_KeyInPatternEditor)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// Track 1's ">" and "<" in turn: a second press on another zone is a click of its own.
void BM_ClickInPatternEditor(benchmark::State& state) {
  const std::string quit = "key Q\nkey Q\nkey y\n";
  Difference(state, "key 2\n" + quit,
             "key 2\n" + Repeat("click 117 121\nclick 117 95\n", kKeys / 2) + quit, kKeys);
}
BENCHMARK(BM_ClickInPatternEditor)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// The pattern sheet: the cursor a row down and up, and notes typed (each one written, played
// as far as the machine has a sound device, and moved on by the edit step) with the cursor
// back up.
void BM_KeyInPatternSheet(benchmark::State& state) {
  const std::string quit = "key Esc\nkey Q\n";
  Difference(state, "key 5\n" + quit, "key 5\n" + Repeat("key Down\nkey Up\n", kKeys / 2) + quit,
             kKeys);
}
BENCHMARK(BM_KeyInPatternSheet)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_NoteInPatternSheet(benchmark::State& state) {
  const std::string quit = "key Esc\nkey Q\nkey y\n";
  Difference(state, "key 5\nkey Z\n" + quit,
             "key 5\nkey Z\n" + Repeat("key Up\nkey Z\n", kKeys / 2) + quit, kKeys);
}
BENCHMARK(BM_NoteInPatternSheet)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

constexpr int kVisits = 20;
void BM_PatternEditorEntryAndExit(benchmark::State& state) {
  const std::string quit = "key Q\nkey y\n";
  Difference(state, "key 2\nkey Q\n" + quit, Repeat("key 2\nkey Q\n", kVisits + 1) + quit,
             kVisits);
}
BENCHMARK(BM_PatternEditorEntryAndExit)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace
