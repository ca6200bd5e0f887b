// A user's first load after a start: each fixture module loaded, saved back and the editor
// quit, in a fresh headless editor (`build/shell/traxel`) started in the module's folder, 12
// folders deep (or 3, the shallow case), with an empty samples folder or one of 2,000 files
// (arguments: sample files, depth). Each figure is the difference of two runs that differ only
// in what is measured:
// - cold: start with the module, save, quit, less start without a module (the list opens in
//   the same folder) and quit;
// - warm: the same with the module loaded and saved once more in the same process, less once;
// and each has its floor, the same file work in plain system calls in a fresh process
// (`bench_floor_module_file_work`), done twice and each time timed by itself; and one read of the
// samples folder's names in a fresh process, which the editor's names in any case need (the
// `_with_listing` ratio takes it into the floor). Rounds are interleaved
// (every module in turn, then again) and each figure is the median of its rounds. Counters:
// between2.mod and klisje_paa_klisje.mod alone (ms, floor and ratio), the sum over all modules
// that load, and the median and worst ratio of single modules.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 21;  // a module's figure is the difference of two runs of a few ms each

// The user's tree: the editor's home and a mods folder `depth` folders below the root, with its
// samples folder; the floor works in a twin of the mods folder beside it.
struct Tree {
  fs::path root, home, mods, floor_mods;
};

// `depth` folders from the file system's root, the last one named `side`.
fs::path DeepFolder(const fs::path& root, const std::string& side, int depth) {
  fs::path folder = root;
  const int below = depth - static_cast<int>(std::distance(root.begin(), root.end())) + 1;
  for (int level = 1; level <= below; ++level)
    folder /= level == below ? side : "folder" + std::to_string(level);
  return folder;
}

Tree MakeTree(int sample_files, int depth) {
  // A tree of this run's own: two runs at once must not work in each other's folders.
  const fs::path root = fs::temp_directory_path() / ("traxel-bench-first-load-" +
                                                     std::to_string(getpid()) + "-" +
                                                     std::to_string(sample_files) + "-" +
                                                     std::to_string(depth));
  fs::remove_all(root);
  Tree tree{root, root / "home", DeepFolder(root, "mods", depth), DeepFolder(root, "floor", depth)};
  fs::create_directories(tree.home);
  std::ofstream(tree.home / "TRAXEL.INI") << "[PATHS]\nSAMPLES=SAMPLES\nMODS=..\n";  // the list opens in the mods folder
  for (const fs::path& mods : {tree.mods, tree.floor_mods}) {
    fs::create_directories(mods / "samples");
    for (int i = 0; i < sample_files; ++i)
      std::ofstream(mods / "samples" / ("Old sample number " + std::to_string(i) + ".sam")) << "x";
  }
  return tree;
}

// Runs a program in `folder` to its end, output to /dev/null; its seconds, negative on failure.
double Run(const fs::path& folder, const std::vector<std::string>& words) {
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  const auto start = Clock::now();
  pid_t pid = 0;
  int status = -1;
  const bool spawned =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  if (spawned) waitpid(pid, &status, 0);
  const std::chrono::duration<double> took = Clock::now() - start;
  fs::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  return spawned && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

// The editor on a script, with the module named on its command line (none when empty).
double RunEditor(const Tree& tree, const std::string& module, const std::string& script) {
  // Folders nobody changed lately, as a user's are when the editor starts (the run before
  // changed them moments ago).
  for (const fs::path& folder : {tree.mods / "samples", tree.mods})
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
  const fs::path script_path = tree.home / "script";
  std::ofstream(script_path) << script;
  setenv("TRAXEL_INPUT", script_path.c_str(), 1);
  setenv("TRAXEL_HOME", tree.home.c_str(), 1);
  std::vector<std::string> words{TRAXEL_EDITOR};
  if (!module.empty()) words.push_back(module);
  return Run(tree.mods, words);
}

// The file work of a module as the editor saved it: the bytes before the samples and each
// sample's length. False when the file is neither a 31- nor a 15-sample module.
bool WorkOf(const fs::path& module, std::size_t& head, std::vector<std::size_t>& lengths) {
  std::ifstream in(module, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const int samples : {31, 15}) {
    const std::size_t orders = 20 + 30 * samples + 2;
    if (bytes.size() < orders + 128) continue;
    std::size_t sum = 0;
    lengths.clear();
    for (int s = 0; s < samples; ++s) {
      const std::size_t at = 20 + 30 * s + 22;
      const std::size_t words = static_cast<unsigned char>(bytes[at]) * 256u +
                                static_cast<unsigned char>(bytes[at + 1]);
      if (words > 0) lengths.push_back(2 * words);
      sum += 2 * words;
    }
    int patterns = 0;
    for (std::size_t i = 0; i < 128; ++i)
      patterns = std::max(patterns, static_cast<unsigned char>(bytes[orders + i]) + 1);
    const std::size_t patterns_at = orders + 128 + (samples == 31 ? 4 : 0);
    head = patterns_at + 1024u * static_cast<std::size_t>(patterns);
    // A few bytes either way: a sample the header makes longer than its data.
    if (head + sum + 1024 > bytes.size() && head + sum < bytes.size() + 1024) return true;
  }
  return false;
}

struct Module {
  std::string name;
  std::size_t head = 0;
  std::vector<std::size_t> lengths;
  std::vector<double> cold, warm, cold_floor, warm_floor;  // seconds per round
  std::vector<double> listing;  // one read of the samples folder's names, in a fresh process
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

const std::string kSave = "key S\nkey Space\nkey y\n";  // the file exists: overwrite it

// One round of one module: the fixture copied in again (the editor's save changes a module cut
// short), then the runs. False when the editor failed on it.
// The floor done twice in a fresh process, each time timed by itself: the cold and the warm
// seconds, false when it failed.
bool RunFloor(const Tree& tree, const Module& module, double& cold, double& warm) {
  const fs::path report = tree.home / "floor-report";
  std::vector<std::string> words{TRAXEL_FLOOR_FILES, report.string(), "2",
                                 (tree.floor_mods / module.name).string(),
                                 (tree.floor_mods / "samples").string(),
                                 std::to_string(module.head)};
  for (const std::size_t length : module.lengths) words.push_back(std::to_string(length));
  if (Run(tree.floor_mods, words) < 0) return false;
  std::ifstream in(report);
  return static_cast<bool>(in >> cold >> warm);
}

// One read of the samples folder's names in a fresh process: what knowing whether a new
// sample file's name is free in any case costs at least. Negative on failure.
double RunListing(const Tree& tree) {
  const fs::path report = tree.home / "listing-report";
  const std::vector<std::string> words{TRAXEL_FLOOR_FILES, "--list", report.string(),
                                       (tree.floor_mods / "samples").string()};
  if (Run(tree.floor_mods, words) < 0) return -1;
  double seconds = -1;
  std::ifstream in(report);
  return in >> seconds ? seconds : -1;
}

bool Round(const Tree& tree, Module& module) {
  const fs::path fixture = fs::path(TRAXEL_FIXTURES) / "mods" / module.name;
  for (const fs::path& mods : {tree.mods, tree.floor_mods}) {
    fs::copy_file(fixture, mods / module.name, fs::copy_options::overwrite_existing);
    fs::permissions(mods / module.name, fs::perms::owner_write, fs::perm_options::add);
  }
  const double start = RunEditor(tree, "", "key Space\nkey Q\n");  // past the start screen
  const double once = RunEditor(tree, module.name, kSave + "key Q\n");
  const double twice = RunEditor(tree, module.name, kSave + "key L\n" + kSave + "key Q\n");
  if (start < 0 || once < 0 || twice < 0) return false;
  if (module.lengths.empty() && module.head == 0 &&
      !WorkOf(tree.mods / module.name, module.head, module.lengths))
    return false;
  double floor_cold = 0, floor_warm = 0;
  if (!RunFloor(tree, module, floor_cold, floor_warm)) return false;
  fs::last_write_time(tree.floor_mods / "samples",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  const double listing = RunListing(tree);
  if (listing < 0) return false;
  module.listing.push_back(listing);
  module.cold.push_back(once - start);
  module.warm.push_back(twice - once);
  module.cold_floor.push_back(floor_cold);
  module.warm_floor.push_back(floor_warm);
  return true;
}

void FirstLoadAndSave(benchmark::State& state) {
  std::vector<Module> modules;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(TRAXEL_FIXTURES) / "mods", error))
    if (entry.path().extension() == ".mod") {
      modules.emplace_back();
      modules.back().name = entry.path().filename().string();
    }
  std::sort(modules.begin(), modules.end(),
            [](const Module& a, const Module& b) { return a.name < b.name; });
  if (modules.empty()) {
    state.SkipWithError("real-module corpus not found (set TRAXEL_FIXTURES_DIR)");
    return;
  }
  setenv("TRAXEL_VIDEO", "headless", 1);
  unsetenv("TRAXEL_DRIVES");
  unsetenv("TRAXEL_SCREENSHOT");
  const Tree tree = MakeTree(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<bool> failed(modules.size(), false);
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round)
      for (std::size_t i = 0; i < modules.size(); ++i)
        if (!failed[i]) failed[i] = !Round(tree, modules[i]);
  }
  fs::remove_all(tree.root);
  double cold = 0, warm = 0, cold_floor = 0, warm_floor = 0, worst = 0, listing = 0;
  std::vector<double> cold_ratios, warm_ratios, listing_ratios;
  std::string left_out, worst_name;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    Module& m = modules[i];
    if (failed[i] || m.cold.empty()) {
      left_out += " " + m.name;
      continue;
    }
    const double c = Median(m.cold), w = Median(m.warm);
    const double cf = Median(m.cold_floor), wf = Median(m.warm_floor), l = Median(m.listing);
    cold += c, warm += w, cold_floor += cf, warm_floor += wf, listing += l;
    if (cf + l > 0) listing_ratios.push_back(c / (cf + l));
    if (cf > 0) cold_ratios.push_back(c / cf);
    if (wf > 0) warm_ratios.push_back(w / wf);
    if (cf > 0 && c / cf > worst) worst = c / cf, worst_name = m.name;
    for (const char* named : {"between2.mod", "klisje_paa_klisje.mod"}) {
      if (m.name != named) continue;
      const std::string key = m.name.substr(0, m.name.find('_') < m.name.find('.')
                                                       ? m.name.find('_')
                                                       : m.name.find('.'));
      state.counters[key + "_ms"] = 1e3 * c;
      state.counters[key + "_floor_ms"] = 1e3 * cf;
      state.counters[key + "_warm_ms"] = 1e3 * w;
      state.counters[key + "_warm_floor_ms"] = 1e3 * wf;
    }
    std::fprintf(stderr,
                 "%-32s cold %6.2f ms (floor %5.2f)  warm %6.2f ms (floor %5.2f)  listing %5.2f\n",
                 m.name.c_str(), 1e3 * c, 1e3 * cf, 1e3 * w, 1e3 * wf, 1e3 * l);
  }
  state.counters["all_ms"] = 1e3 * cold;
  state.counters["all_floor_ms"] = 1e3 * cold_floor;
  state.counters["all_warm_ms"] = 1e3 * warm;
  state.counters["all_warm_floor_ms"] = 1e3 * warm_floor;
  state.counters["median_ratio"] = Median(cold_ratios);
  state.counters["median_warm_ratio"] = Median(warm_ratios);
  state.counters["all_listing_ms"] = 1e3 * listing;
  state.counters["median_ratio_with_listing"] = Median(listing_ratios);
  state.counters["worst"] = worst;
  state.SetLabel("worst " + worst_name + (left_out.empty() ? "" : "; not loaded:" + left_out));
}

BENCHMARK(FirstLoadAndSave)
    ->Args({0, 12})
    ->Args({2000, 12})
    ->Args({0, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
