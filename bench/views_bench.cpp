// Speed of the views: one step's drawing on examples/default and on worlds
// of growing size, each drawn as a step leaves it (deferred) and in full
// (eager); what clearing one picture costs; a whole batch-style run with
// views, deferred and eager side by side; and the floor of the deferred
// drawing, one range disc on view 1 and one track dot on view 4 per step.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_dir.h"
#include "display/views.h"
#include "sim/noise_generator.h"
#include "sim/simulate.h"

namespace norvo {
namespace {

enum class Drawing { kDeferred, kEager };

void Update(Drawing drawing, Views& views, const MainWindowState& state, double x, double y, double d) {
  if (drawing == Drawing::kDeferred) {
    views.UpdateViews(state, x, y, d);
  } else {
    views.UpdateViewsEagerly(state, x, y, d);
  }
}

// Steps along a line, with the pictures brought up to date at the end.
void DrawSteps(benchmark::State& benchState, Drawing drawing) {
  MainWindowState state;
  Views views;
  views.Bind();
  double x = -8.0;
  for (auto _ : benchState) {
    Update(drawing, views, state, x, -7.0, 1.5);
    x = x < 8.0 ? x + 0.01 : -8.0;
  }
  views.BringUpToDate();
  benchState.SetItemsProcessed(benchState.iterations());
}

void BM_UpdateViewsDefault(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-default");
  dir.CopyDefault();
  DrawSteps(benchState, Drawing::kDeferred);
}
BENCHMARK(BM_UpdateViewsDefault);

void BM_UpdateViewsEagerlyDefault(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-default");
  dir.CopyDefault();
  DrawSteps(benchState, Drawing::kEager);
}
BENCHMARK(BM_UpdateViewsEagerlyDefault);

void BM_UpdateViews(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-" + std::to_string(benchState.range(0)));
  dir.WriteWorld(static_cast<int>(benchState.range(0)));
  DrawSteps(benchState, Drawing::kDeferred);
}
BENCHMARK(BM_UpdateViews)->Arg(10)->Arg(100)->Arg(1000);

void BM_UpdateViewsEagerly(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-" + std::to_string(benchState.range(0)));
  dir.WriteWorld(static_cast<int>(benchState.range(0)));
  DrawSteps(benchState, Drawing::kEager);
}
BENCHMARK(BM_UpdateViewsEagerly)->Arg(10)->Arg(100)->Arg(1000);

void BM_ClearOnePicture(benchmark::State& benchState) {
  ImageControl image(Views::kSize, Views::kSize);
  repere frame(image, -10, 10, -10, 10);
  for (auto _ : benchState) frame.Clear();
  benchState.SetItemsProcessed(benchState.iterations());
}
BENCHMARK(BM_ClearOnePicture);

// A batch run of examples/default with views: Start's dt, Bind, the run,
// then the four bitmaps saved (which brings deferred views up to date).
void RunDefault(benchmark::State& benchState, Drawing drawing) {
  const BenchDir dir("norvo-bench-run-views");
  dir.CopyDefault();
  long long steps = 0;
  for (auto _ : benchState) {
    MainWindowState state;
    const Form1Binding binding(state);
    SensorNoise() = NoiseGenerator{};
    Views views;
    views.Attach(state);
    if (drawing == Drawing::kEager) {
      state.updateViews = [&](double x, double y, double d) { views.UpdateViewsEagerly(state, x, y, d); };
    }
    state.dt = 0.1;
    views.Bind();
    steps += Simulate(state).steps;
    views.SaveBitmaps();
  }
  benchState.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void BM_DefaultRunWithViews(benchmark::State& benchState) { RunDefault(benchState, Drawing::kDeferred); }
BENCHMARK(BM_DefaultRunWithViews)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DefaultRunWithViewsEager(benchmark::State& benchState) { RunDefault(benchState, Drawing::kEager); }
BENCHMARK(BM_DefaultRunWithViewsEager)->Unit(benchmark::kMillisecond)->Iterations(3);

// The poses and ranges of every step of a run of examples/default.
struct Pose {
  double x, y, d;
};
std::vector<Pose> DefaultRunPoses() {
  const BenchDir dir("norvo-bench-run-poses");
  dir.CopyDefault();
  MainWindowState state;
  const Form1Binding binding(state);
  SensorNoise() = NoiseGenerator{};
  std::vector<Pose> poses;
  state.updateViews = [&](double x, double y, double d) { poses.push_back(Pose{x, y, d}); };
  state.dt = 0.1;
  Simulate(state);
  return poses;
}

// What the deferred drawing cannot leave out: the range disc of view 1 and
// the track dot of view 4, at the poses of the run, with nothing else;
// drawn by Qt, or laid down from stamps as the deferred views lay them.
void DrawFloor(benchmark::State& benchState, bool stamped) {
  const std::vector<Pose> poses = DefaultRunPoses();
  Views views;
  views.Bind();
  EllipseStamps stamps;
  if (stamped) {
    views.images[0].canvas().stamps = &stamps;
    views.images[3].canvas().stamps = &stamps;
  }
  std::size_t k = 0;
  for (auto _ : benchState) {
    const Pose& pose = poses[k];
    views.frames[0].DrawCircle(pose.x, pose.y, pose.d, kGrey, kGrey, 1);
    views.frames[3].DrawDisk(pose.x, pose.y, kGrey, 2.0);
    k = k + 1 < poses.size() ? k + 1 : 0;
  }
  views.images[0].canvas().stamps = nullptr;
  views.images[3].canvas().stamps = nullptr;
  benchState.SetItemsProcessed(benchState.iterations());
}

void BM_FloorDiscAndDot(benchmark::State& benchState) { DrawFloor(benchState, false); }
BENCHMARK(BM_FloorDiscAndDot);

void BM_FloorDiscAndDotStamped(benchmark::State& benchState) { DrawFloor(benchState, true); }
BENCHMARK(BM_FloorDiscAndDotStamped);

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
