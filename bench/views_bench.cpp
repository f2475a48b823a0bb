// Speed of the views: one step's drawing on examples/default and on worlds
// of growing size, the floor that clearing one picture sets, and a whole
// batch-style run with views.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_dir.h"
#include "display/views.h"
#include "sim/simulate.h"

namespace norvo {
namespace {

void DrawSteps(benchmark::State& benchState) {
  MainWindowState state;
  Views views;
  views.Bind();
  double x = -8.0;
  for (auto _ : benchState) {
    views.UpdateViews(state, x, -7.0, 1.5);
    x = x < 8.0 ? x + 0.01 : -8.0;
  }
  benchState.SetItemsProcessed(benchState.iterations());
}

void BM_UpdateViewsDefault(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-default");
  dir.CopyDefault();
  DrawSteps(benchState);
}
BENCHMARK(BM_UpdateViewsDefault);

void BM_UpdateViews(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-" + std::to_string(benchState.range(0)));
  dir.WriteWorld(static_cast<int>(benchState.range(0)));
  DrawSteps(benchState);
}
BENCHMARK(BM_UpdateViews)->Arg(10)->Arg(100)->Arg(1000);

void BM_ClearOnePicture(benchmark::State& benchState) {
  ImageControl image(Views::kSize, Views::kSize);
  repere frame(image, -10, 10, -10, 10);
  for (auto _ : benchState) frame.Clear();
  benchState.SetItemsProcessed(benchState.iterations());
}
BENCHMARK(BM_ClearOnePicture);

void BM_DefaultRunWithViews(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-run-views");
  dir.CopyDefault();
  long long steps = 0;
  for (auto _ : benchState) {
    MainWindowState state;
    Form1 = &state;
    Views views;
    views.Attach(state);
    state.dt = 0.1;
    views.Bind();
    steps += Simulate(state).steps;
    views.SaveBitmaps();
    Form1 = nullptr;
  }
  benchState.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DefaultRunWithViews)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
