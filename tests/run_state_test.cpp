// A run's state copied in the middle of a run, with the views' pictures:
// the copy goes on to the bytes of the run it came from.
#include "sim/run_state.h"

#include <array>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/views.h"
#include "sim/log_file.h"
#include "sim/runner.h"
#include "sim/scenario/scenario.h"
#include "sim/simulation_run.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::FixturesDir;
using testing::ReadFile;
using testing::ScratchDir;

Scenario Load(const std::filesystem::path& folder) {
  ScenarioLoad load = LoadScenario(folder);
  if (!load.scenario) throw std::runtime_error(load.error->message);
  return std::move(*load.scenario);
}

// A fixed stream for the random scenarios, so that a failure comes back.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  double Between(double low, double high) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return low + (high - low) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  std::uint64_t state_;
};

// Circles and walls anywhere in the views, and a list of 'u' and 'g'
// commands of which some go-tos are reached and others are left by the
// step limit.
Scenario RandomScenario(std::uint64_t seed) {
  Draws draws(seed);
  Scenario scenario;
  auv& world = scenario.world;
  world.x = draws.Between(-3, 3);
  world.y = draws.Between(-3, 3);
  world.theta = draws.Between(-3, 3);
  world.v = draws.Between(0, 0.5);
  const int circles = static_cast<int>(draws.Between(0, 6));
  for (int i = 0; i < circles; ++i) {
    world.cx.push_back(draws.Between(-12, 12));
    world.cy.push_back(draws.Between(-12, 12));
    world.r.push_back(draws.Between(0.1, 3));
  }
  const int walls = static_cast<int>(draws.Between(0, 30));
  for (int i = 0; i < walls; ++i) {
    for (std::vector<double>* list : {&world.xa, &world.ya, &world.xb, &world.yb}) {
      list->push_back(draws.Between(-15, 15));
    }
  }
  controller& commands = scenario.commands;
  const int count = 1 + static_cast<int>(draws.Between(0, 6));
  for (int i = 0; i < count; ++i) {
    const bool goTo = draws.Between(0, 1) < 0.5;
    commands.kinds.push_back(goTo ? 'g' : 'u');
    commands.p1.push_back(goTo ? draws.Between(-8, 8) : draws.Between(-0.2, 0.3));
    commands.p2.push_back(goTo ? draws.Between(-8, 8) : draws.Between(-0.2, 0.3));
    commands.p3.push_back(goTo ? draws.Between(0.5, 1.5) : draws.Between(0, 40));
  }
  return scenario;
}

struct Case {
  std::string name;
  Scenario scenario;
  std::uint32_t seed;
  double rangeNoise;
  // The golden log, when there is one.
  std::optional<std::string> log;
  // A run drawn on the views before, as by an earlier Start in a window:
  // the canvases then enter with the state it left.
  std::optional<Scenario> earlier;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const char* name : {"basic", "edge", "readers"}) {
    const std::filesystem::path folder = FixturesDir() / "golden" / name;
    cases.push_back({name, Load(folder), kDefaultSeed, kRangeNoiseWidth,
                     ReadFile(folder / "data.txt"), std::nullopt});
  }
  const std::filesystem::path seeded = FixturesDir() / "golden/seeded";
  cases.push_back({"seeded", Load(seeded), 4242, 0.05, ReadFile(seeded / "data.txt"), std::nullopt});
  // Circles alone leave the pen 2 pixels wide, which the track's dots of a
  // world without walls and circles take on.
  Scenario circles = RandomScenario(5);
  circles.world.xa.clear();
  circles.world.ya.clear();
  circles.world.xb.clear();
  circles.world.yb.clear();
  circles.world.cx = {1.0};
  circles.world.cy = {2.0};
  circles.world.r = {1.5};
  Scenario empty = RandomScenario(6);
  empty.world = auv();
  empty.world.v = 0.3;
  cases.push_back({"an empty world after one of circles", empty, 7, 0.0, std::nullopt, circles});
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    cases.push_back({"random " + std::to_string(seed), RandomScenario(seed), static_cast<std::uint32_t>(seed * 977),
                     seed % 3 == 0 ? 0.0 : 0.01 * static_cast<double>(seed), std::nullopt, std::nullopt});
  }
  return cases;
}

constexpr long long kStepLimit = 3000;

// Every field of two samples, bit for bit (a NaN equals itself).
void ExpectSameSample(const StepSample& a, const StepSample& b) {
  EXPECT_EQ(a.k, b.k);
  EXPECT_EQ(a.command, b.command);
  const auto values = [](const StepSample& s) {
    return std::array{s.before.x, s.before.y, s.before.theta, s.before.v, s.d,   s.after.x,
                      s.after.y,  s.after.theta, s.after.v,  s.u1,        s.u2};
  };
  const auto aValues = values(a);
  const auto bValues = values(b);
  for (std::size_t i = 0; i < aValues.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(aValues[i]), std::bit_cast<std::uint64_t>(bValues[i])) << "field " << i;
  }
}

void ExpectSamePictures(const Views& a, const Views& b) {
  for (int i = 0; i < Views::kCount; ++i) {
    EXPECT_EQ(a.images[i].HasGraphic(), b.images[i].HasGraphic()) << "view " << i + 1;
    EXPECT_TRUE(a.images[i].Picture() == b.images[i].Picture()) << "view " << i + 1;
  }
}

// The run is stepped to a point, its state (and the views' snapshot) taken,
// and then the run, a run made from it at that state, and the first run
// put back to that state after its end all go on: they make the same
// samples and pictures, and the run's own log is the golden one.
TEST(RunState, ACopyGoesOnToTheBytesOfTheRunItCameFrom) {
  for (const bool withViews : {false, true}) {
    for (const Case& c : Cases()) {
      SCOPED_TRACE(c.name + (withViews ? " with views" : " without views"));
      const ScratchDir output;
      const RunSettings settings{kTimeStep, c.rangeNoise};
      SimulationRun run(c.scenario.world, c.scenario.commands, NoiseGenerator(c.seed), output.path(), settings);
      Views views;
      RunLimits limits;
      limits.maxSteps = kStepLimit;
      Runner runner(run, limits);
      std::vector<StepSample> samples;
      if (withViews) {
        if (c.earlier) {
          views.Bind();
          SimulationRun earlier(c.earlier->world, c.earlier->commands, NoiseGenerator{});
          Runner earlierRunner(earlier, RunLimits{20, {}, 1});
          earlierRunner.Observe(DrawingOn(views, earlier));
          earlierRunner.RunToEnd();
        }
        views.Bind();
        runner.Observe(DrawingOn(views, run));
      }
      runner.Observe([&](const StepSample& step) { samples.push_back(step); });
      // A third of the way, as far as a run without a limit's end goes.
      SimulationRun probe(c.scenario.world, c.scenario.commands, NoiseGenerator(c.seed), settings);
      Runner(probe, limits).RunToEnd();
      const long long split = probe.steps() / 3;
      ASSERT_GT(probe.steps(), 30);
      runner.RunFor(RunBudget{split, std::nullopt});
      const RunState state = run.State();
      const Views::Snapshot snapshot = views.Save();

      SimulationRun copy(run, state);
      EXPECT_EQ(copy.State(), state);
      Views copyViews;
      copyViews.Restore(snapshot);
      std::vector<StepSample> copySamples;
      Runner copyRunner(copy, limits);
      if (withViews) copyRunner.Observe(DrawingOn(copyViews, copy));
      copyRunner.Observe([&](const StepSample& step) { copySamples.push_back(step); });

      // In turn, so that one drawing on shared pictures would show in the other.
      while (!runner.Ended() || !copyRunner.Ended()) {
        runner.StepOnce();
        copyRunner.StepOnce();
      }
      const RunResult result = runner.Finish();
      EXPECT_FALSE(result.logError);
      EXPECT_EQ(copy.State(), run.State());
      ASSERT_EQ(copySamples.size(), samples.size() - static_cast<std::size_t>(split));
      for (std::size_t i = 0; i < copySamples.size(); ++i) ExpectSameSample(copySamples[i], samples[split + i]);
      if (withViews) ExpectSamePictures(views, copyViews);
      if (c.log) {
        EXPECT_EQ(result.end, RunEnd::kCommandsDone);
        EXPECT_EQ(ReadFile(output / "data.txt"), *c.log);
      }

      // Back to the state and its pictures after the end: the same again.
      copy.Restore(state);
      copyViews.Restore(snapshot);
      copySamples.clear();
      Runner again(copy, limits);
      if (withViews) again.Observe(DrawingOn(copyViews, copy));
      again.Observe([&](const StepSample& step) { copySamples.push_back(step); });
      again.RunToEnd();
      ASSERT_EQ(copySamples.size(), samples.size() - static_cast<std::size_t>(split));
      for (std::size_t i = 0; i < copySamples.size(); ++i) ExpectSameSample(copySamples[i], samples[split + i]);
      if (withViews) ExpectSamePictures(views, copyViews);
    }
  }
}

// The pictures a snapshot holds are the views' as they were: drawing on
// the views it came from, or on views restored from it, leaves it alone.
TEST(RunState, ASnapshotIsNotDrawnOnByTheViewsItCameFromOrWentTo) {
  const Scenario scenario = Load(FixturesDir() / "golden/basic");
  SimulationRun run(scenario.world, scenario.commands, NoiseGenerator{});
  Views views;
  views.Bind();
  Runner runner(run);
  runner.Observe(DrawingOn(views, run));
  runner.RunFor(RunBudget{200, std::nullopt});
  const Views::Snapshot snapshot = views.Save();
  std::vector<QImage> deep;
  for (const QImage& picture : snapshot.pictures) deep.push_back(picture.copy());
  Views restored;
  restored.Restore(snapshot);
  SimulationRun copy(run, run.State());
  Runner copyRunner(copy);
  copyRunner.Observe(DrawingOn(restored, copy));
  for (Runner* each : {&runner, &copyRunner}) each->RunFor(RunBudget{50, std::nullopt});
  views.BringUpToDate();
  restored.BringUpToDate();
  for (int i = 0; i < Views::kCount; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_TRUE(snapshot.pictures[i] == deep[i]);
    EXPECT_TRUE(views.images[i].Picture() == restored.images[i].Picture());
  }
  // The discs and the dots of the 50 steps.
  EXPECT_FALSE(views.images[0].Picture() == deep[0]);
  EXPECT_FALSE(views.images[3].Picture() == deep[3]);
}

}  // namespace
}  // namespace norvo
