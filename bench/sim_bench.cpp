// Speed of the simulation without views: one step against worlds of
// growing size, and a whole run of examples/default with its log.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "bench/bench_dir.h"
#include "sim/noise_generator.h"
#include "sim/scenario.h"
#include "sim/simulate.h"
#include "sim/simulation_run.h"

namespace norvo {
namespace {

Scenario Load(const BenchDir& dir) {
  ScenarioLoad load = LoadScenario(dir.path());
  if (!load.scenario) throw std::runtime_error(load.error);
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

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
