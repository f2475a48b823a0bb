// The window's timeline without a window: a run's checkpoints, and its
// views at any step drawn again from them.
#include "app/window/run_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window/packed_views.h"
#include "sim/runner.h"
#include "sim/scenario/scenario.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::SourceDir;

Scenario Load(const std::filesystem::path& folder) {
  ScenarioLoad load = LoadScenario(folder);
  if (!load.scenario) throw std::runtime_error(load.error->message);
  return std::move(*load.scenario);
}

// examples/default's world with a go-to it never reaches: a run as long
// as it is let go.
Scenario Circling() {
  Scenario scenario = Load(SourceDir() / "examples/default");
  scenario.commands = controller();
  scenario.commands.kinds = {'u', 'g'};
  scenario.commands.p1 = {0.1, 5.0};
  scenario.commands.p2 = {0.12, 5.0};
  scenario.commands.p3 = {30.0, 0.0};
  return scenario;
}

struct Drawn {
  Views::Snapshot views;
  StepSample step;
};

// The steps `ks` of a run of `steps` as a Start draws them on `views`, the
// run kept in `history` as the window keeps it.
std::map<long long, Drawn> RunAndKeep(const Scenario& scenario, long long steps, const std::vector<long long>& ks,
                                      RunHistory& history, Views& views) {
  SimulationRun run(scenario.world, scenario.commands, NoiseGenerator(77), RunSettings{kTimeStep, 0.02});
  views.Bind();
  history.BeginRun(run, views);
  std::map<long long, Drawn> drawn;
  for (const long long k : ks) drawn[k];
  if (drawn.contains(0)) drawn[0].views = views.Save();
  Runner runner(run, RunLimits{steps, {}, 1});
  runner.Observe(DrawingOn(views, run));
  runner.Observe([&](const StepSample& step) {
    history.Add(step, run, views);
    if (const auto at = drawn.find(step.k); at != drawn.end()) at->second = Drawn{views.Save(), step};
  });
  runner.RunToEnd();
  return drawn;
}

void ExpectDrawn(Views& views, const Drawn& expected) {
  for (int i = 0; i < Views::kCount; ++i) {
    EXPECT_TRUE(views.images[i].Picture() == expected.views.pictures[i]) << "view " << i + 1;
    EXPECT_EQ(views.images[i].canvas().SavedState(), expected.views.canvases[i]) << "view " << i + 1;
  }
}

// Steps shown in any order, from checkpoints kept under a budget small
// enough to have been halved many times over, are the steps as the run
// drew them, pictures, canvases and samples.
TEST(RunHistory, AnyStepAfterJumpsBackAndForthIsTheStepAsTheRunDrewIt) {
  constexpr long long kSteps = 30000;
  constexpr std::size_t kBudget = 150 << 10;
  std::vector<long long> ks = {0, 1, kSteps, kSteps - 1, 255, 256, 257, 4095, 4096, 17000};
  std::uint64_t state = 12345;
  for (int i = 0; i < 14; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    ks.push_back(static_cast<long long>((state >> 33) % (kSteps + 1)));
  }
  RunHistory history(kBudget);
  Views views;
  const std::map<long long, Drawn> expected = RunAndKeep(Circling(), kSteps, ks, history, views);
  EXPECT_EQ(history.Steps(), kSteps);
  EXPECT_LE(history.CheckpointBytes(), kBudget);
  EXPECT_GT(history.Spacing(), RunHistory::kLeastSpacing) << "the budget thinned the checkpoints";
  EXPECT_GE(history.Checkpoints(), 1u);
  Views replay;
  for (const long long k : ks) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(history.DrawTowards(replay, k));
    EXPECT_EQ(history.DrawnStep(), k);
    ExpectDrawn(replay, expected.at(k));
    if (k >= 1) {
      EXPECT_EQ(history.DrawnSample().k, k);
      EXPECT_EQ(history.DrawnSample().after.x, expected.at(k).step.after.x);
      EXPECT_EQ(history.DrawnSample().d, expected.at(k).step.d);
      EXPECT_EQ(history.DrawnSample().command, expected.at(k).step.command);
    }
  }
  // Drawn a slice at a time, to a deadline: the same. The step before the
  // last lies thousands of steps after its checkpoint at any spacing the
  // budget leaves.
  const long long far = kSteps - 1;
  ASSERT_TRUE(history.DrawTowards(replay, 0));
  int slices = 1;
  while (!history.DrawTowards(replay, far, std::chrono::steady_clock::now() + std::chrono::microseconds(300))) ++slices;
  EXPECT_GT(slices, 1);
  ExpectDrawn(replay, expected.at(far));
  // The steps made again from the start, without views, are the run's.
  long long count = 0;
  history.ForEachStep([&](const StepSample& step) {
    ++count;
    if (const auto at = expected.find(step.k); at != expected.end() && step.k >= 1) {
      EXPECT_EQ(step.after.y, at->second.step.after.y) << step.k;
    }
  });
  EXPECT_EQ(count, kSteps);
}

// A packed snapshot is the very pictures, format, resolution and
// canvases; a view never drawn stays without a graphic.
TEST(RunHistory, PackedViewsUnpackToTheSamePicturesInLittleMemory) {
  RunHistory history;
  Views views;
  const std::map<long long, Drawn> drawn = RunAndKeep(Circling(), 3000, {0, 3000}, history, views);
  for (const long long k : {0LL, 3000LL}) {
    SCOPED_TRACE(k);
    const Views::Snapshot& snapshot = drawn.at(k).views;
    const PackedViews packed(snapshot);
    const Views::Snapshot unpacked = packed.Unpack();
    EXPECT_EQ(unpacked.bound, snapshot.bound);
    for (int i = 0; i < Views::kCount; ++i) {
      const QImage& a = snapshot.pictures[i];
      const QImage& b = unpacked.pictures[i];
      EXPECT_EQ(a.isNull(), b.isNull());
      EXPECT_TRUE(a == b);
      EXPECT_EQ(a.format(), b.format());
      EXPECT_EQ(a.dotsPerMeterX(), b.dotsPerMeterX());
      EXPECT_EQ(a.dotsPerMeterY(), b.dotsPerMeterY());
      EXPECT_EQ(unpacked.canvases[i], snapshot.canvases[i]);
    }
    if (k == 3000) {
      EXPECT_LT(packed.Bytes(), std::size_t{4} * Views::kSize * Views::kSize * 4 / 8);
    }
  }
}

// Runs of every length about the packer's blocks of pixels, ending at any
// column and at the row's end, come back pixel for pixel.
TEST(RunHistory, PackedViewsKeepRunsOfAnyLength) {
  Views::Snapshot snapshot;
  QImage picture(Views::kSize, 6, QImage::Format_RGB32);
  std::uint32_t colour = 0xff000000u;
  const int lengths[] = {1, 7, 8, 9, 15, 16, 17, 2, 24, 31, 33, 3, 64, 5, 4};
  std::size_t next = 0;
  for (int row = 0; row < picture.height(); ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(row));
    for (int column = 0; column < picture.width();) {
      // Row 3 is one colour whole; row 5 only differs in its last pixel.
      int length = lengths[next++ % std::size(lengths)];
      if (row == 3) length = picture.width();
      if (row == 5) length = column == 0 ? picture.width() - 1 : 1;
      colour += 0x010203u;
      for (int i = 0; i < length && column < picture.width(); ++i) line[column++] = colour;
    }
  }
  snapshot.pictures[0] = picture;
  const Views::Snapshot unpacked = PackedViews(snapshot).Unpack();
  EXPECT_TRUE(unpacked.pictures[0] == picture);
  EXPECT_TRUE(unpacked.pictures[1].isNull());
}

}  // namespace
}  // namespace norvo
