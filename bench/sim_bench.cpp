// Speed of the simulation without views: one step against worlds of
// growing size, and a whole run of examples/default with its log.
#include <benchmark/benchmark.h>
#include <string>

#include "bench/bench_dir.h"
#include "sim/main_window_state.h"
#include "sim/noise_generator.h"
#include "sim/simulate.h"

namespace norvo {
namespace {

void BM_Step(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-step-" + std::to_string(benchState.range(0)));
  dir.WriteWorld(static_cast<int>(benchState.range(0)));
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
  benchState.SetItemsProcessed(benchState.iterations());
}
BENCHMARK(BM_Step)->Arg(10)->Arg(100)->Arg(1000);

void BM_DefaultRun(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-default");
  dir.CopyDefault();
  long long steps = 0;
  for (auto _ : benchState) {
    // A run consumes its command list, so each iteration starts a new
    // window state, as a new process would.
    MainWindowState state;
    state.dt = 0.1;
    steps += Simulate(state).steps;
  }
  benchState.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DefaultRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
