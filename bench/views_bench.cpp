// Speed of the views: one step's drawing on examples/default and on worlds
// of growing size, each drawn as a step leaves it (deferred) and in full
// (eager); what clearing one picture costs; a whole batch-style run with
// views, deferred and eager side by side; and the floor of the deferred
// drawing, one range disc on view 1 and one track dot on view 4 per step.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_dir.h"
#include "display/views.h"
#include "sim/noise_generator.h"
#include "sim/scenario/scenario.h"
#include "sim/simulation_run.h"

namespace norvo {
namespace {

enum class Drawing { kDeferred, kEager };

void Update(Drawing drawing, Views& views, const Scenario& scenario, const StepSample& step) {
  if (drawing == Drawing::kDeferred) {
    views.UpdateViews(scenario.world, scenario.commands, step);
  } else {
    views.UpdateViewsEagerly(scenario.world, scenario.commands, step);
  }
}

Scenario Load(const BenchDir& dir) {
  ScenarioLoad load = LoadScenario(dir.path());
  if (!load.scenario) throw std::runtime_error(load.error->message);
  return std::move(*load.scenario);
}

// Steps along a line in the world of `dir`, with the pictures brought up
// to date at the end. With farRanges, the range grows and shrinks between
// 20 and 40 world units, so that every disc reaches far past the picture
// and few have the size of the one before, as in a large world with few
// obstacles near.
void DrawSteps(benchmark::State& benchState, Drawing drawing, const BenchDir& dir, bool farRanges = false) {
  const Scenario scenario = Load(dir);
  Views views;
  views.Bind();
  StepSample step;
  step.command = scenario.commands.current;
  step.before.x = -8.0;
  step.before.y = -7.0;
  step.d = farRanges ? 20.0 : 1.5;
  double growth = 0.013;
  for (auto _ : benchState) {
    Update(drawing, views, scenario, step);
    step.before.x = step.before.x < 8.0 ? step.before.x + 0.01 : -8.0;
    if (farRanges) {
      step.d += growth;
      if (step.d > 40.0 || step.d < 20.0) growth = -growth;
    }
  }
  views.BringUpToDate();
  benchState.SetItemsProcessed(benchState.iterations());
}

void BM_UpdateViewsDefault(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-default");
  dir.CopyDefault();
  DrawSteps(benchState, Drawing::kDeferred, dir);
}
BENCHMARK(BM_UpdateViewsDefault);

void BM_UpdateViewsEagerlyDefault(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-default");
  dir.CopyDefault();
  DrawSteps(benchState, Drawing::kEager, dir);
}
BENCHMARK(BM_UpdateViewsEagerlyDefault);

void BM_UpdateViews(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-" + std::to_string(benchState.range(0)));
  dir.WriteWorld(static_cast<int>(benchState.range(0)));
  DrawSteps(benchState, Drawing::kDeferred, dir);
}
BENCHMARK(BM_UpdateViews)->Arg(10)->Arg(100)->Arg(1000);

void BM_UpdateViewsEagerly(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-" + std::to_string(benchState.range(0)));
  dir.WriteWorld(static_cast<int>(benchState.range(0)));
  DrawSteps(benchState, Drawing::kEager, dir);
}
BENCHMARK(BM_UpdateViewsEagerly)->Arg(10)->Arg(100)->Arg(1000);

void BM_UpdateViewsFarRanges(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-far");
  dir.CopyDefault();
  DrawSteps(benchState, Drawing::kDeferred, dir, true);
}
BENCHMARK(BM_UpdateViewsFarRanges);

void BM_UpdateViewsEagerlyFarRanges(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-far");
  dir.CopyDefault();
  DrawSteps(benchState, Drawing::kEager, dir, true);
}
BENCHMARK(BM_UpdateViewsEagerlyFarRanges);

void BM_ClearOnePicture(benchmark::State& benchState) {
  ImageControl image(Views::kSize, Views::kSize);
  repere frame(image, -10, 10, -10, 10);
  for (auto _ : benchState) frame.Clear();
  benchState.SetItemsProcessed(benchState.iterations());
}
BENCHMARK(BM_ClearOnePicture);

// A batch run of examples/default with views: both files read, the run
// made (its data.txt created), Bind, every step drawn, then the four
// bitmaps saved (which brings deferred views up to date). With
// `commands`, examples/default's world under that command list.
void RunDefault(benchmark::State& benchState, Drawing drawing, const char* commands = nullptr,
                const char* start = nullptr) {
  const BenchDir dir("norvo-bench-run-views");
  dir.CopyDefault();
  if (commands != nullptr) std::ofstream(dir.path() / "controller.txt") << commands;
  if (start != nullptr) {
    // The default world with the robot's start pose replaced.
    std::ifstream in(dir.path() / "auv.txt");
    std::stringstream world;
    world << in.rdbuf();
    std::string text = world.str();
    const std::string pose = "-8 -7 0.3 0";
    text.replace(text.find(pose), pose.size(), start);
    std::ofstream(dir.path() / "auv.txt") << text;
  }
  long long steps = 0;
  for (auto _ : benchState) {
    const Scenario scenario = Load(dir);
    SimulationRun run(scenario.world, scenario.commands, NoiseGenerator{}, dir.path());
    Views views;
    views.Bind();
    while (!run.CommandsDone()) {
      const StepSample step = run.Step();
      if (drawing == Drawing::kDeferred) {
        views.UpdateViews(run.robot(), run.commands(), step);
      } else {
        views.UpdateViewsEagerly(run.robot(), run.commands(), step);
      }
    }
    steps += run.Finish(RunEnd::kCommandsDone).steps;
    views.SaveBitmaps(dir.path());
  }
  benchState.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void BM_DefaultRunWithViews(benchmark::State& benchState) { RunDefault(benchState, Drawing::kDeferred); }
BENCHMARK(BM_DefaultRunWithViews)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DefaultRunWithViewsEager(benchmark::State& benchState) { RunDefault(benchState, Drawing::kEager); }
BENCHMARK(BM_DefaultRunWithViewsEager)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20,000 steps of the robot driving straight out of the world: its range
// disc grows to 13,000 pixels across, far past the views.
constexpr const char* kDriveOff = "1\nu 0.1 0.1 2000\n";
void BM_FarRobotRunWithViews(benchmark::State& benchState) {
  RunDefault(benchState, Drawing::kDeferred, kDriveOff);
}
BENCHMARK(BM_FarRobotRunWithViews)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same 20,000 steps heading up the picture: the top of its disc, where
// the outline's slope is below one, crosses the views.
void BM_FarRobotUpRunWithViews(benchmark::State& benchState) {
  RunDefault(benchState, Drawing::kDeferred, kDriveOff, "-8 -7 1.4 0");
}
BENCHMARK(BM_FarRobotUpRunWithViews)->Unit(benchmark::kMillisecond)->Iterations(5);

// 60,000 steps of the same robot started a million units away: its range
// disc is 35 million pixels across, beyond where Qt steps down an outline,
// and crosses the views.
constexpr const char* kFarStart = "1\nu 0.1 0.1 6000\n";
void BM_FarStartRunWithViews(benchmark::State& benchState) {
  RunDefault(benchState, Drawing::kDeferred, kFarStart, "1000000 0 0.3 0");
}
BENCHMARK(BM_FarStartRunWithViews)->Unit(benchmark::kMillisecond)->Iterations(5);

// Robots started where Qt steps down the outline of a disc far larger than
// the views: 3,200 units away (a disc 113,000 pixels across, its rows
// still worked out), 50,000 units away (Qt's square wrapped; its discs
// soon cover view 1), 3,000 steps each; and 212,000 units away on the
// world's diagonal (walked step by step, its disc just reaching a corner
// of the views), 300 steps.
void BM_WalkedSizesStartRunWithViews(benchmark::State& benchState) {
  static constexpr struct {
    const char* commands;
    const char* start;
  } kStarts[] = {
      {"1\nu 0.1 0.1 300\n", "3200 0 0.3 0"},
      {"1\nu 0.1 0.1 300\n", "50000 0 0.3 0"},
      {"1\nu 0.1 0.1 30\n", "150000 150000 0.8 0"},
  };
  const auto& start = kStarts[static_cast<std::size_t>(benchState.range(0))];
  RunDefault(benchState, Drawing::kDeferred, start.commands, start.start);
}
BENCHMARK(BM_WalkedSizesStartRunWithViews)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The poses and ranges of every step of a run of examples/default.
struct RangeAt {
  double x, y, d;
};
std::vector<RangeAt> DefaultRunPoses() {
  const BenchDir dir("norvo-bench-run-poses");
  dir.CopyDefault();
  const Scenario scenario = Load(dir);
  SimulationRun run(scenario.world, scenario.commands, NoiseGenerator{}, dir.path());
  std::vector<RangeAt> poses;
  while (!run.CommandsDone()) {
    const StepSample step = run.Step();
    poses.push_back(RangeAt{step.before.x, step.before.y, step.d});
  }
  run.Finish(RunEnd::kCommandsDone);
  return poses;
}

// What the deferred drawing cannot leave out: the range disc of view 1 and
// the track dot of view 4, at the poses of the run, with nothing else;
// drawn by Qt, or laid down from stamps as the deferred views lay them.
void DrawFloor(benchmark::State& benchState, bool stamped) {
  const std::vector<RangeAt> poses = DefaultRunPoses();
  Views views;
  views.Bind();
  EllipseStamps stamps;
  if (stamped) {
    views.images[0].canvas().stamps = &stamps;
    views.images[3].canvas().stamps = &stamps;
  }
  std::size_t k = 0;
  for (auto _ : benchState) {
    const RangeAt& pose = poses[k];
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
