// Speed of the simulation without views: one step against worlds of
// growing size, and a whole run of examples/default with its log; the
// noiseless range alone, by the linear minimum and by the index, over a
// sweep of random worlds (20 to 200,000 objects) and around the size where
// the two cross, and the building of the index.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_dir.h"
#include "sim/log_file.h"
#include "sim/noise_generator.h"
#include "sim/range_index.h"
#include "sim/scenario/auv_file.h"
#include "sim/scenario/findings.h"
#include "sim/scenario/scenario.h"
#include "sim/simulate.h"
#include "sim/simulation_run.h"

namespace norvo {
namespace {

Scenario Load(const BenchDir& dir) {
  ScenarioLoad load = LoadScenario(dir.path());
  if (!load.scenario) throw std::runtime_error(load.error->message);
  return std::move(*load.scenario);
}

void BM_Step(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-step-" + std::to_string(benchState.range(0)));
  dir.WriteWorld(static_cast<int>(benchState.range(0)));
  Scenario scenario = Load(dir);
  auv& robot = scenario.world;
  controller& commands = scenario.commands;
  NoiseGenerator noise;
  double u1 = 0.0;
  double u2 = 0.0;
  double d = 0.0;
  for (auto _ : benchState) {
    robot.Step(d, u1, u2, kTimeStep, noise);
    commands.Update(u1, u2, robot.x, robot.y, robot.theta, kTimeStep);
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
    // Each iteration is a whole --batch run: the folder's files read, the
    // noise from the program's start, the log written into the folder.
    Scenario scenario = Load(dir);
    SimulationRun run(std::move(scenario.world), std::move(scenario.commands), NoiseGenerator{}, dir.path());
    steps += Simulate(run).steps;
  }
  benchState.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DefaultRun)->Unit(benchmark::kMillisecond);

// Reading an auv.txt of 200,000 obstacles (17 significant digits a
// number), plainly and with the input check's trace of every line; and one
// of 10,000 lines that each make a finding.
void BM_ReadLargeWorld(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-read");
  dir.WriteRandomWorld(static_cast<int>(benchState.range(0)));
  for (auto _ : benchState) {
    const auv world = ReadAuvFile(dir.path() / "auv.txt");
    benchmark::DoNotOptimize(world.xa.data());
  }
  benchState.SetItemsProcessed(benchState.iterations() * benchState.range(0));
}
BENCHMARK(BM_ReadLargeWorld)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_CheckLargeWorld(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-check");
  dir.WriteRandomWorld(static_cast<int>(benchState.range(0)));
  long long findings = 0;
  for (auto _ : benchState) {
    const auv world = ReadAuvFileWithFindings(dir.path() / "auv.txt", [&](const Finding&) { ++findings; });
    benchmark::DoNotOptimize(world.xa.data());
  }
  benchState.SetItemsProcessed(benchState.iterations() * benchState.range(0));
}
BENCHMARK(BM_CheckLargeWorld)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_CheckManyFindings(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-findings");
  {
    std::ofstream world(dir.path() / "auv.txt");
    world << "0 0 0 0\n0\n";
    // Walls with a number missing: one finding each.
    for (int i = 0; i < benchState.range(0); ++i) world << i << " 1 2\n";
  }
  long long findings = 0;
  for (auto _ : benchState) {
    const auv world = ReadAuvFileWithFindings(dir.path() / "auv.txt", [&](const Finding&) { ++findings; });
    benchmark::DoNotOptimize(world.xa.data());
  }
  benchState.counters["findings"] = static_cast<double>(findings) / static_cast<double>(benchState.iterations());
}
BENCHMARK(BM_CheckManyFindings)->Arg(10000)->Unit(benchmark::kMillisecond);

// Positions spread over the random world, visited in turn.
std::vector<std::pair<double, double>> QueryPoints() {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> place(-100.0, 100.0);
  std::vector<std::pair<double, double>> points(4096);
  for (auto& point : points) point = {place(random), place(random)};
  return points;
}

void BM_RangeLinear(benchmark::State& benchState) {
  const RandomWorld world(static_cast<int>(benchState.range(0)));
  const auto points = QueryPoints();
  std::size_t k = 0;
  for (auto _ : benchState) {
    const auto& [x, y] = points[k];
    const double dw = MinWallDistance(x, y, world.xa, world.ya, world.xb, world.yb);
    const double dc = MinCircleDistance(x, y, world.cx, world.cy, world.r);
    benchmark::DoNotOptimize(dw >= dc ? dc : dw);
    k = (k + 1) % points.size();
  }
  benchState.SetItemsProcessed(benchState.iterations());
}

// The tree whatever the size, to find where it overtakes the linear scan.
void BM_RangeTree(benchmark::State& benchState) {
  const RandomWorld world(static_cast<int>(benchState.range(0)));
  const RangeIndex index(world.xa, world.ya, world.xb, world.yb, world.cx, world.cy, world.r, 0);
  const auto points = QueryPoints();
  std::size_t k = 0;
  for (auto _ : benchState) {
    benchmark::DoNotOptimize(index.NearestDistance(points[k].first, points[k].second));
    k = (k + 1) % points.size();
  }
  benchState.SetItemsProcessed(benchState.iterations());
}

void BM_RangeIndexed(benchmark::State& benchState) {
  const RandomWorld world(static_cast<int>(benchState.range(0)));
  const RangeIndex index(world.xa, world.ya, world.xb, world.yb, world.cx, world.cy, world.r);
  const auto points = QueryPoints();
  std::size_t k = 0;
  double evaluations = 0.0;
  for (auto _ : benchState) {
    benchmark::DoNotOptimize(index.NearestDistance(points[k].first, points[k].second));
    k = (k + 1) % points.size();
  }
  for (const auto& [x, y] : points) evaluations += static_cast<double>(index.EvaluationsAt(x, y));
  benchState.SetItemsProcessed(benchState.iterations());
  benchState.counters["evaluations"] = evaluations / static_cast<double>(points.size());
}

// Queries along a robot's path, a step of 0.06 on a circle of radius 60:
// with the hint a run keeps from one step to the next, and without.
void BM_RangeAlongPath(benchmark::State& benchState) {
  const RandomWorld world(static_cast<int>(benchState.range(0)));
  const RangeIndex index(world.xa, world.ya, world.xb, world.yb, world.cx, world.cy, world.r);
  const bool hinted = benchState.range(1) != 0;
  RangeIndex::Hint hint;
  double angle = 0.0;
  for (auto _ : benchState) {
    const double x = 60.0 * std::cos(angle);
    const double y = 60.0 * std::sin(angle);
    if (!hinted) hint = RangeIndex::Hint{};
    benchmark::DoNotOptimize(index.NearestDistance(x, y, hint));
    angle += 0.001;
  }
  benchState.SetItemsProcessed(benchState.iterations());
}
BENCHMARK(BM_RangeAlongPath)->ArgsProduct({{20, 2000, 20000, 200000}, {0, 1}});

void WorldSizes(benchmark::internal::Benchmark* benchmark) {
  for (const int objects : {20, 2000, 20000, 200000}) benchmark->Arg(objects);
}
void CrossoverSizes(benchmark::internal::Benchmark* benchmark) {
  for (const int objects : {8, 16, 24, 32, 48, 64, 96, 128}) benchmark->Arg(objects);
}
BENCHMARK(BM_RangeLinear)->Apply(WorldSizes)->Apply(CrossoverSizes);
BENCHMARK(BM_RangeIndexed)->Apply(WorldSizes);
BENCHMARK(BM_RangeTree)->Apply(CrossoverSizes);

// A whole step of a run in the random world, its log line included: the
// run's own step, through its index, against the same step with the
// linear minimum (the robot's step, the controller's update and the log
// line, as the run makes them).
void BM_WholeStepIndexed(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-whole-step");
  dir.WriteRandomWorld(static_cast<int>(benchState.range(0)));
  Scenario scenario = Load(dir);
  SimulationRun run(std::move(scenario.world), std::move(scenario.commands), NoiseGenerator{}, dir.path());
  for (auto _ : benchState) benchmark::DoNotOptimize(run.Step());
  benchState.SetItemsProcessed(benchState.iterations());
}
BENCHMARK(BM_WholeStepIndexed)->Apply(WorldSizes);

void BM_WholeStepLinear(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-whole-step");
  dir.WriteRandomWorld(static_cast<int>(benchState.range(0)));
  Scenario scenario = Load(dir);
  auv& robot = scenario.world;
  controller& commands = scenario.commands;
  NoiseGenerator noise;
  LogFile log;
  log.Open(dir.path() / "data.txt");
  log.WriteHeader(robot);
  double u1 = 0.0;
  double u2 = 0.0;
  double d = 0.0;
  long long k = 0;
  for (auto _ : benchState) {
    robot.Step(d, u1, u2, kTimeStep, noise);
    commands.Update(u1, u2, robot.x, robot.y, robot.theta, kTimeStep);
    log.WriteStep(++k, robot, u1, u2, d);
  }
  log.Close();
  benchState.SetItemsProcessed(benchState.iterations());
}
BENCHMARK(BM_WholeStepLinear)->Apply(WorldSizes);

void BM_BuildIndex(benchmark::State& benchState) {
  const RandomWorld world(static_cast<int>(benchState.range(0)));
  for (auto _ : benchState) {
    const RangeIndex index(world.xa, world.ya, world.xb, world.yb, world.cx, world.cy, world.r);
    benchmark::DoNotOptimize(&index);
  }
}
BENCHMARK(BM_BuildIndex)->Apply(WorldSizes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
