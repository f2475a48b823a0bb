// Many folders in one process: 200 folders of examples/default through
// norvo-simu --batch's own folder runs, one job and one job per core, with
// and without views. A folder's run is what a separate `--batch DIR` makes;
// what is measured is everything after the command line: reading, steps,
// log, views and bitmaps, the threads and the printing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/batch/command_line.h"
#include "app/batch/folder_runs.h"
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

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
