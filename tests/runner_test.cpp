#include "sim/runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/scenario/scenario.h"
#include "sim/simulation_run.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::ReadFile;
using testing::ScratchDir;

// A go-to whose reach of 0 is never met: the run ends only by a limit.
Scenario Endless() {
  Scenario scenario;
  scenario.world.xa = {-10.0};
  scenario.world.ya = {-10.0};
  scenario.world.xb = {10.0};
  scenario.world.yb = {-10.0};
  scenario.commands.kinds = {'g'};
  scenario.commands.p1 = {5.0};
  scenario.commands.p2 = {5.0};
  scenario.commands.p3 = {0.0};
  return scenario;
}

// One 'u' command of three steps.
Scenario ThreeSteps() {
  Scenario scenario = Endless();
  scenario.commands.kinds = {'u'};
  scenario.commands.p3 = {0.25};
  return scenario;
}

// How a runner is driven, and where that leaves it.
struct Drive {
  const char* name;
  Scenario (*scenario)();
  std::optional<long long> maxSteps;
  long long stopCheckEvery;
  int stopAtPoll;  // the poll that asks for the stop; 0 never
  // Calls of RunFor with this many steps (none: RunToEnd).
  std::vector<long long> budgets;
  long long steps;
  std::optional<RunEnd> end;
  int polls;
};

TEST(Runner, EndsAsItsLimitsAndBudgetsSay) {
  const Drive drives[] = {
      {"budgets add up", Endless, std::nullopt, 1, 0, {5, 0, 7}, 12, std::nullopt, 12},
      {"a budget past the list's end", ThreeSteps, std::nullopt, 1, 0, {10}, 3, RunEnd::kCommandsDone, 2},
      {"the step limit", Endless, 7, 1, 0, {}, 7, RunEnd::kMaxSteps, 7},
      {"a limit met by the list's last step is done", ThreeSteps, 3, 1, 0, {}, 3, RunEnd::kCommandsDone, 2},
      {"a stop polled every step", Endless, std::nullopt, 1, 3, {}, 3, RunEnd::kStopped, 3},
      {"a stop polled every fourth step", Endless, std::nullopt, 4, 2, {}, 8, RunEnd::kStopped, 2},
      {"polls between budgets count the run's steps", Endless, std::nullopt, 4, 2, {3, 3, 3}, 8,
       RunEnd::kStopped, 2},
      {"the limit before the stop", Endless, 6, 4, 2, {}, 6, RunEnd::kMaxSteps, 1},
  };
  for (const Drive& drive : drives) {
    SCOPED_TRACE(drive.name);
    const Scenario scenario = drive.scenario();
    SimulationRun run(scenario.world, scenario.commands, NoiseGenerator{});
    int polls = 0;
    RunLimits limits;
    limits.maxSteps = drive.maxSteps;
    limits.stopCheckEvery = drive.stopCheckEvery;
    limits.stopRequested = [&] { return ++polls == drive.stopAtPoll; };
    Runner runner(run, limits);
    std::vector<long long> seen;
    runner.Observe([&](const StepSample& step) { seen.push_back(step.k); });
    if (drive.budgets.empty()) {
      runner.RunToEnd();
    } else {
      for (const long long budget : drive.budgets) runner.RunFor(RunBudget{budget, std::nullopt});
    }
    EXPECT_EQ(run.steps(), drive.steps);
    EXPECT_EQ(runner.End(), drive.end);
    EXPECT_EQ(polls, drive.polls);
    ASSERT_EQ(static_cast<long long>(seen.size()), drive.steps) << "every step observed once";
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<long long>(i) + 1);
    EXPECT_FALSE(runner.Ended() && runner.StepOnce()) << "no step after the end";
    EXPECT_EQ(runner.Finish().end, drive.end.value_or(RunEnd::kStopped));
    EXPECT_EQ(run.steps(), drive.steps);
  }
}

TEST(Runner, ADeadlineThatHasPassedMakesNoStepAndStopEndsTheRun) {
  const Scenario scenario = Endless();
  SimulationRun run(scenario.world, scenario.commands, NoiseGenerator{});
  Runner runner(run);
  EXPECT_EQ(runner.RunFor(RunBudget{100, std::chrono::steady_clock::now()}), 0);
  EXPECT_EQ(runner.RunFor(RunBudget{100, std::chrono::steady_clock::now() + std::chrono::hours(1)}), 100);
  // The clock is read only every few steps: neither a budget's steps nor
  // the run's end is overshot for it, and a deadline still ends an endless
  // budget.
  const auto later = std::chrono::steady_clock::now() + std::chrono::hours(1);
  EXPECT_EQ(runner.RunFor(RunBudget{1000, later}), 1000);
  const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  EXPECT_GT(runner.RunFor(RunBudget{std::numeric_limits<long long>::max(), soon}), 0);
  EXPECT_LT(std::chrono::steady_clock::now(), soon + std::chrono::seconds(5));
  const long long made = run.steps();
  runner.Stop();
  EXPECT_EQ(runner.End(), RunEnd::kStopped);
  EXPECT_FALSE(runner.StepOnce());
  EXPECT_EQ(run.steps(), made);

  const Scenario three = ThreeSteps();
  SimulationRun shortRun(three.world, three.commands, NoiseGenerator{});
  Runner shortRunner(shortRun);
  EXPECT_EQ(shortRunner.RunFor(RunBudget{10, later}), 3);
  EXPECT_EQ(shortRunner.End(), RunEnd::kCommandsDone);
}

// Observers see a step in the order they were added; one that throws
// ends the run with a whole log of the steps before it.
TEST(Runner, AnObserversErrorReachesTheCallerWithTheLogClosed) {
  const ScratchDir dir;
  const Scenario scenario = Endless();
  SimulationRun run(scenario.world, scenario.commands, NoiseGenerator{}, dir.path());
  Runner runner(run);
  std::string order;
  runner.Observe([&](const StepSample&) { order += 'a'; });
  runner.Observe([&](const StepSample& step) {
    order += 'b';
    if (step.k == 4) throw std::runtime_error("drawing failed");
  });
  EXPECT_THROW(runner.RunToEnd(), std::runtime_error);
  EXPECT_EQ(order, "abababab");
  EXPECT_EQ(runner.Finish().end, RunEnd::kStopped);
  const std::string log = ReadFile(dir / "data.txt");
  EXPECT_NE(log.find("\r\n  4  "), std::string::npos) << "the step was made and logged before its observers";
  EXPECT_EQ(log.find("\r\n  5  "), std::string::npos);
  testing::ExpectWholeLines(log);
}

}  // namespace
}  // namespace norvo
