// Many folders in one process: 200 folders of examples/default through
// norvo-simu --batch's own folder runs, one job and one job per core, with
// and without views. A folder's run is what a separate `--batch DIR` makes;
// what is measured is everything after the command line: reading, steps,
// log, views and bitmaps, the threads and the printing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/batch/folder_runs.h"
#include "app/batch/live_run_table.h"
#include "app/batch/run_table.h"
#include "app/common/command_line.h"
#include "bench/bench_dir.h"

namespace norvo {
namespace {

constexpr int kFolders = 200;

// Standard output and error go to /dev/null while it lives: the summaries
// would drown the figures.
class Silenced {
 public:
  Silenced() {
    std::fflush(stdout);
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      saved_[fd - 1] = dup(fd);
      dup2(null, fd);
    }
    close(null);
  }
  ~Silenced() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      dup2(saved_[fd - 1], fd);
      close(saved_[fd - 1]);
    }
  }
  Silenced(const Silenced&) = delete;
  Silenced& operator=(const Silenced&) = delete;

 private:
  int saved_[2] = {-1, -1};
};

// range(0): jobs, 0 for one per core; range(1): 1 with views.
void BM_FolderRuns(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-folders");
  dir.CopyDefault();
  CommandLine commandLine;
  commandLine.mode = CommandLine::Mode::kBatch;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  commandLine.jobs = benchState.range(0) == 0 ? cores : static_cast<int>(benchState.range(0));
  commandLine.noViews = benchState.range(1) == 0;
  for (int i = 0; i < kFolders; ++i) {
    const std::filesystem::path folder = dir.path() / ("scene" + std::to_string(i));
    std::filesystem::create_directory(folder);
    for (const char* name : {"auv.txt", "controller.txt"}) std::filesystem::copy_file(dir.path() / name, folder / name);
    commandLine.dirs.push_back(folder.string());
  }
  for (auto _ : benchState) {
    const Silenced silenced;
    benchmark::DoNotOptimize(RunFolders(commandLine));
  }
  benchState.counters["jobs"] = commandLine.jobs;
  benchState.counters["folders/s"] =
      benchmark::Counter(static_cast<double>(kFolders), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FolderRuns)
    ->ArgNames({"jobs", "views"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A sweep of short runs into --out: range(0) seeds of range(1) steps each,
// without views, on one thread per core. What runs.csv costs shows beside
// BM_RunTable's figures, and against the same sweep of an earlier build.
void BM_Sweep(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-sweep");
  dir.CopyDefault();
  CommandLine commandLine;
  commandLine.mode = CommandLine::Mode::kBatch;
  commandLine.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  commandLine.noViews = true;
  commandLine.maxSteps = benchState.range(1);
  commandLine.seeds = CommandLine::SeedRange{1, static_cast<std::uint32_t>(benchState.range(0))};
  commandLine.out = (dir.path() / "sweep").string();
  commandLine.dirs.push_back(dir.path().string());
  for (auto _ : benchState) {
    const Silenced silenced;
    benchmark::DoNotOptimize(RunFolders(commandLine));
  }
  benchState.counters["runs/s"] = benchmark::Counter(static_cast<double>(benchState.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Sweep)->ArgNames({"seeds", "steps"})->Args({20000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// runs.csv of range(0) rows: range(1) 1 kept current as a sweep keeps it,
// each row added with the clock of a run finishing every 20 microseconds
// (a sweep as fast as BM_Sweep's), then published at the end; 0 written
// once at the end only, as before.
void BM_RunTable(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-table");
  const auto rows = static_cast<std::size_t>(benchState.range(0));
  RunRow row{"default", 0, 1e-6, RunSummary{}};
  row.summary.end = RunEnd::kMaxSteps;
  row.summary.steps = 2272;
  row.summary.finalState = RobotState{{-3.5714146718297336, -7.997802356431357, -3.160000000000016}, 0.2};
  for (auto _ : benchState) {
    if (benchState.range(1) == 1) {
      LiveRunTable table(dir.path() / "runs.csv", rows);
      auto now = LiveRunTable::Clock::now();
      for (std::size_t i = 0; i < rows; ++i) {
        row.seed = static_cast<std::uint32_t>(i + 1);
        table.Add(i, row);
        now += std::chrono::microseconds(20);
        table.Keep(now);
      }
      benchmark::DoNotOptimize(table.Finish());
    } else {
      std::vector<RunRow> all;
      all.reserve(rows);
      for (std::size_t i = 0; i < rows; ++i) {
        row.seed = static_cast<std::uint32_t>(i + 1);
        all.push_back(row);
      }
      benchmark::DoNotOptimize(WriteRunsCsv(dir.path() / "runs.csv", all));
    }
  }
  benchState.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RunTable)
    ->ArgNames({"rows", "live"})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
