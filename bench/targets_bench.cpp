// The views' cost against the length of the command list: one run of a
// fixed number of steps (with its step's pose and range made up, so that
// only the drawing is timed) on examples/default's world, drawn as a batch run
// draws it (deferred, brought up to date and saved at the end), through 10
// to 10,000 go-to commands that follow one another evenly over the run.
// Before the targets had a layer of their own, each move of the current
// command redrew every target, and the cost grew as commands x moves.
#include <benchmark/benchmark.h>

#include <cmath>

#include "display/views.h"
#include "sim/controller.h"
#include "sim/scenario/auv_file.h"
#include "sim/step_sample.h"

namespace norvo {
namespace {

// About as many steps per command as the robot takes to cross from one
// target to the next in the longest list (36 each for 10,000), kept for
// every length: the sweep compares equal runs.
constexpr int kSteps = 360000;

// `count` go-to commands at targets on a spiral over the view.
controller Targets(int count) {
  controller commands;
  for (int i = 0; i < count; ++i) {
    const double angle = i * 2.399963;
    const double radius = 2.0 + std::fmod(i * 0.618034, 7.0);
    commands.kinds.push_back('g');
    commands.p1.push_back(radius * std::cos(angle));
    commands.p2.push_back(radius * std::sin(angle));
    commands.p3.push_back(1.0);
  }
  return commands;
}

void BM_RunThroughCommands(benchmark::State& benchState) {
  const auv world = ReadAuvFile(std::filesystem::path(NORVO_SOURCE_DIR) / "examples/default/auv.txt");
  controller commands = Targets(static_cast<int>(benchState.range(0)));
  for (auto _ : benchState) {
    Views views;
    views.Bind();
    StepSample step;
    for (int k = 0; k < kSteps; ++k) {
      step.k = k + 1;
      step.command = static_cast<int>(static_cast<long long>(k) * commands.count() / kSteps);
      commands.current = step.command;
      step.before.x = 6.0 * std::cos(k * 0.001);
      step.before.y = 6.0 * std::sin(k * 0.0013);
      step.d = 1.0 + 0.5 * std::sin(k * 0.01);
      views.UpdateViews(world, commands, step);
    }
    views.BringUpToDate();
    benchmark::DoNotOptimize(views.images[2].Picture().constBits());
  }
  benchState.SetItemsProcessed(benchState.iterations() * kSteps);
  benchState.counters["commands"] = static_cast<double>(commands.count());
}
BENCHMARK(BM_RunThroughCommands)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
