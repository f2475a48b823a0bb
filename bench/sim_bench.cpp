// Speed of the simulation without views: one step against worlds of
// growing size, and a whole run of examples/default with its log.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/main_window_state.h"
#include "sim/noise_generator.h"
#include "sim/simulate.h"

namespace norvo {
namespace {

// Builds a throw-away folder holding a world of `obstacles` obstacles, half
// circles and half walls, and one endless go-to command.
std::filesystem::path MakeWorld(int obstacles) {
  const auto dir = std::filesystem::temp_directory_path() / ("norvo-bench-" + std::to_string(obstacles));
  std::filesystem::create_directories(dir);
  std::ofstream world(dir / "auv.txt");
  const int circles = obstacles / 2;
  world << "0 0 0 0.2\n" << circles << "\n";
  for (int i = 0; i < circles; ++i) world << (i % 19) - 9 << " " << (i % 17) - 8 << " 0.3\n";
  for (int i = circles; i < obstacles; ++i) world << -9 + i % 18 << " -9 " << -8 + i % 18 << " 9\n";
  std::ofstream commands(dir / "controller.txt");
  commands << "1\ng 5 5 0\n";
  return dir;
}

void BM_Step(benchmark::State& benchState) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(MakeWorld(static_cast<int>(benchState.range(0))));
  MainWindowState state;
  const Form1Binding binding(state);
  state.dt = 0.1;
  double u1 = 0.0;
  double u2 = 0.0;
  double d = 0.0;
  for (auto _ : benchState) {
    state.robot.Step(d, u1, u2);
    state.commandList.Update(u1, u2, state.robot.x, state.robot.y, state.robot.theta);
    benchmark::DoNotOptimize(d);
  }
  std::filesystem::current_path(previous);
  benchState.SetItemsProcessed(benchState.iterations());
}
BENCHMARK(BM_Step)->Arg(10)->Arg(100)->Arg(1000);

void BM_DefaultRun(benchmark::State& benchState) {
  const auto previous = std::filesystem::current_path();
  const auto dir = std::filesystem::temp_directory_path() / "norvo-bench-default";
  std::filesystem::create_directories(dir);
  for (const char* name : {"auv.txt", "controller.txt"}) {
    std::filesystem::copy_file(std::filesystem::path(NORVO_SOURCE_DIR) / "examples/default" / name, dir / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::current_path(dir);
  long long steps = 0;
  for (auto _ : benchState) {
    // A run consumes its command list, so each iteration starts a new
    // window state, as a new process would.
    MainWindowState state;
    state.dt = 0.1;
    steps += Simulate(state).steps;
  }
  std::filesystem::current_path(previous);
  benchState.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DefaultRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
