// Whole runs of the game executable, as a player starts it: wall time and
// peak resident memory of each run (the kernel's own figures, wait4).
//
//   build/bench/startup_bench                     headless runs
//   DISPLAY=:99 build/bench/startup_bench         windowed runs too (Xvfb)
//   IH_BENCH_GAME=/other/ironhaul build/bench/startup_bench   another build
//
// "warm" runs share one data folder, whose cache the first run fills; "cold"
// runs each get a fresh one. Every figure is the median of the iterations.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunFigures {
  double wallSeconds = 0;
  double shownSeconds = -1;  // launch to the line `shownLine` on stderr (-1: never seen)
  double cpuSeconds = 0;  // user + system
  double peakMiB = 0;
  int exitCode = -1;
};

// IH_BENCH_GAME names another build of the game to measure (a before/after pair).
std::string gameExe() {
  const char* other = std::getenv("IH_BENCH_GAME");
  return other && *other ? other : IH_GAME_EXE;
}

// With `shownLine`, the game's stderr is read and the time that line
// arrives is taken (the game writes its log there with --verbose).
RunFigures runGame(std::vector<std::string> args, const std::string& shownLine = "") {
  args.insert(args.begin(), gameExe());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  if (!shownLine.empty() && pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  if (shownLine.empty())
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&quiet, pipeFds[1], 2);
  RunFigures f;
  auto begin = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  if (spawned != 0) {
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    return f;
  }
  if (pipeFds[0] >= 0) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) {
      text.append(buf, static_cast<size_t>(n));
      if (f.shownSeconds < 0 && text.find(shownLine) != std::string::npos)
        f.shownSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    close(pipeFds[0]);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  f.cpuSeconds = use.ru_utime.tv_sec + use.ru_utime.tv_usec * 1e-6 + use.ru_stime.tv_sec + use.ru_stime.tv_usec * 1e-6;
  f.peakMiB = use.ru_maxrss / 1024.0;
  f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&quiet);
  return f;
}

std::string freshFolder() {
  std::string base = (fs::temp_directory_path() / "ih-bench-XXXXXX").string();
  return mkdtemp(base.data()) ? base : std::string();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool haveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// Runs the game once per iteration with `args` (plus --data-dir) and reports
// the medians against a budget in seconds (and MiB when given).
// With `shownLine` the budget is on the time to that line instead of the
// whole run's.
void measure(benchmark::State& state, std::vector<std::string> args, bool warm, double budgetSeconds,
             double budgetMiB = 0, const std::string& shownLine = "") {
  std::string shared = freshFolder();
  if (warm) {
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--data-dir", shared});
    runGame(a);  // fills the cache
  }
  std::vector<double> wall, cpu, peak, shown;
  std::vector<std::string> folders;
  for (auto _ : state) {
    std::string folder = warm ? shared : freshFolder();
    if (!warm) folders.push_back(folder);
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--data-dir", folder});
    RunFigures f = runGame(a, shownLine);
    if (f.exitCode != 0) {
      state.SkipWithError("the game did not end with exit code 0");
      break;
    }
    if (!shownLine.empty() && f.shownSeconds < 0) {
      state.SkipWithError("the game never said its first frame was shown");
      break;
    }
    state.SetIterationTime(shownLine.empty() ? f.wallSeconds : f.shownSeconds);
    shown.push_back(f.shownSeconds);
    wall.push_back(f.wallSeconds);
    cpu.push_back(f.cpuSeconds);
    peak.push_back(f.peakMiB);
  }
  double w = median(wall), m = median(peak);
  state.counters["wall_s"] = w;
  if (!shownLine.empty()) {
    state.counters["shown_s"] = median(shown);
    w = median(shown);
  }
  state.counters["cpu_s"] = median(cpu);
  state.counters["peak_MiB"] = m;
  bool ok = w <= budgetSeconds && (budgetMiB <= 0 || m <= budgetMiB);
  char label[128];
  if (budgetMiB > 0)
    std::snprintf(label, sizeof label, "budget %.2f s, %.0f MiB: %s", budgetSeconds, budgetMiB, ok ? "met" : "over");
  else
    std::snprintf(label, sizeof label, "budget %.2f s: %s", budgetSeconds, ok ? "met" : "over");
  state.SetLabel(label);
  std::error_code ec;
  fs::remove_all(shared, ec);
  for (auto& f : folders) fs::remove_all(f, ec);
}

std::string scriptFile(const std::string& text) {
  static std::string folder = freshFolder();
  std::string path = folder + "/run.script";
  std::ofstream(path) << text;
  return path;
}

const std::vector<std::string> kLevel0 = {"--headless", "--scene", "GamePlay", "--seconds", "10"};

void BM_HeadlessCareerLevel0TenSecondsWarm(benchmark::State& s) { measure(s, kLevel0, true, 0.05, 16); }
void BM_HeadlessCareerLevel0TenSecondsCold(benchmark::State& s) { measure(s, kLevel0, false, 0.10); }

void BM_HeadlessBootToMainMenuWarm(benchmark::State& s) {
  measure(s, {"--headless", "--script", scriptFile("wait until scene MainMenu within 30\nquit\n")}, true, 0.05);
}

// Launch to the first main-menu frame on screen (shown_s, the budget: the
// game's log line after its first present); wall_s is the whole run of that
// one frame, exit included.
void BM_WindowedFirstMenuFrameWarm(benchmark::State& s) {
  if (!haveDisplay()) return s.SkipWithError("no DISPLAY");
  measure(s, {"--scene", "MainMenu", "--frames", "1", "--size", "1280x720", "--verbose"}, true, 0.2, 0,
          "start-up: first frame shown");
}

// Three seconds of the main menu with nobody touching it: its memory, and
// its CPU (cpu_s over 3 s of wall is the share of one core it took).
void BM_WindowedIdleMenuThreeSeconds(benchmark::State& s) {
  if (!haveDisplay()) return s.SkipWithError("no DISPLAY");
  measure(s, {"--scene", "MainMenu", "--seconds", "3", "--size", "1280x720"}, true, 3.5, 100);
  s.counters["cores"] = s.counters["cpu_s"].value / std::max(1e-9, s.counters["wall_s"].value);
}

BENCHMARK(BM_HeadlessCareerLevel0TenSecondsWarm)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessCareerLevel0TenSecondsCold)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessBootToMainMenuWarm)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowedFirstMenuFrameWarm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowedIdleMenuThreeSeconds)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
