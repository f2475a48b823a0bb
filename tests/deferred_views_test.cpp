// The views drawn as a step leaves them (UpdateViews, which leaves part of
// the drawing for later) against every step drawn in full
// (UpdateViewsEagerly): the pictures, the canvases and whether a bitmap
// exists must agree whenever they are looked at.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "display/views.h"
#include "sim/simulate.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::ScopedWorkDir;

const std::string kDefaultWorld = testing::ReadFile(testing::SourceDir() / "examples/default/auv.txt");
const std::string kDefaultCommands = testing::ReadFile(testing::SourceDir() / "examples/default/controller.txt");

struct Run {
  std::string world;     // auv.txt for this run
  std::string commands;  // controller.txt, read once before the first run
  std::optional<long long> maxSteps;
};

struct Scenario {
  const char* name;
  std::vector<Run> runs;
  // Steps, counted over all runs, after which the pictures are compared;
  // they are also compared at the end of every run unless skipEnds.
  std::set<long long> lookAt;
  bool skipEnds = false;
  // Every repaint looks at its picture, as the window's widgets do.
  bool watchRepaints = false;
  // Also compared at the first step drawn with each new current command,
  // of which there must be at least minMoves (the first step of a run counts).
  bool lookAtMoves = false;
  int minMoves = 1;
};

const Scenario kScenarios[] = {
    {"default", {{kDefaultWorld, kDefaultCommands, {}}}, {1, 2, 3, 500, 1001, 1777}, false, false, true, 7},
    {"circles_no_walls",
     {{"-8 -7 0.3 0\n3\n-4 2 1.5\n3 5 1\n5 -3 2\n", kDefaultCommands, {}}},
     {1, 2, 97, 400}},
    {"walls_no_circles",
     {{"-8 -7 0.3 0\n0\n-10 -10 10 -10\n10 -10 10 10\n10 10 -10 10\n-10 10 -10 -10\n-2 -2 2 -2\n",
       kDefaultCommands,
       {}}},
     {1, 2, 97, 400}},
    {"empty_world", {{"0 0 0.2 0\n0\n", "3\nu 0.1 0.1 2\ng 3 3 1\ng -3 3 1\n", {}}}, {1, 2, 25, 60}},
    {"targets_move_often",
     {{kDefaultWorld, "7\ng -6 -1 1\nu 0 0 1\ng 0 3 1\nG 5 5 1\ng -6 -1 1\ng 3 -5 1\ng 0 3 1\n", {}}},
     {1, 2, 40, 600, 900}, false, false, true, 7},
    {"second_start_over_the_first",
     {{kDefaultWorld, kDefaultCommands, 400},
      {"3 3 2 0\n2\n-4 2 1.5\n6 6 1\n-9 0 9 0\n", kDefaultCommands, 300}},
     {150, 401, 402, 650},
     true},
    {"cut_short", {{kDefaultWorld, kDefaultCommands, 137}}, {5, 100}},
    {"one_step", {{kDefaultWorld, "1\nu 0.1 0.1 0\n", {}}}, {}},
    {"overlapping_drawing",
     {{testing::ReadFile(testing::FixturesDir() / "fixtures/overlaps/auv.txt"),
       testing::ReadFile(testing::FixturesDir() / "fixtures/overlaps/controller.txt"),
       {}}},
     {1, 2, 50, 300}},
    {"every_repaint_seen", {{kDefaultWorld, kDefaultCommands, 240}}, {}, false, true},
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

std::size_t Hash(const QImage& picture) {
  if (picture.isNull()) return 0;
  return qHashBits(picture.constBits(), static_cast<std::size_t>(picture.sizeInBytes()));
}

class DeferredViews : public ::testing::TestWithParam<Scenario> {};

TEST_P(DeferredViews, ShowThePicturesOfEveryStepDrawnInFull) {
  const Scenario& scenario = GetParam();
  ScopedWorkDir dir;
  dir.Write("controller.txt", scenario.runs.front().commands);
  dir.Write("auv.txt", scenario.runs.front().world);
  MainWindowState state;
  testing::ScopedForm1 form(state);
  Views deferred;
  Views eager;

  // What each repaint shows, view by view, in order.
  std::vector<std::size_t> seen[2][Views::kCount];
  if (scenario.watchRepaints) {
    for (int i = 0; i < Views::kCount; ++i) {
      deferred.images[i].SetRepaintHook([&, i] { seen[0][i].push_back(Hash(deferred.images[i].Picture())); });
      eager.images[i].SetRepaintHook([&, i] { seen[1][i].push_back(Hash(eager.images[i].Picture())); });
    }
  }

  long long steps = 0;
  int listedLooks = 0;
  int moves = 0;
  int lastCurrent = -1;
  const auto expectSame = [&] {
    for (int i = 0; i < Views::kCount; ++i) {
      SCOPED_TRACE("view " + std::to_string(i + 1) + " after step " + std::to_string(steps));
      ASSERT_EQ(deferred.images[i].HasGraphic(), eager.images[i].HasGraphic());
      ASSERT_TRUE(deferred.images[i].Picture() == eager.images[i].Picture());
      ASSERT_TRUE(deferred.images[i].canvas().SavedState() == eager.images[i].canvas().SavedState());
    }
  };
  state.updateViews = [&](double x, double y, double d) {
    ++steps;
    deferred.UpdateViews(state, x, y, d);
    eager.UpdateViewsEagerly(state, x, y, d);
    const bool moved = state.commandList.current != lastCurrent;
    lastCurrent = state.commandList.current;
    moves += moved ? 1 : 0;
    listedLooks += scenario.lookAt.contains(steps) ? 1 : 0;
    if ((moved && scenario.lookAtMoves) || scenario.lookAt.contains(steps)) expectSame();
  };

  for (std::size_t run = 0; run < scenario.runs.size(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    dir.Write("auv.txt", scenario.runs[run].world);
    // A later run of the same list makes no step; rewound, it draws over
    // the earlier run's pictures.
    state.commandList.current = 0;
    lastCurrent = -1;
    state.dt = 0.1;
    deferred.Bind();
    eager.Bind();
    RunLimits limits;
    limits.maxSteps = scenario.runs[run].maxSteps;
    Simulate(state, limits);
    if (!scenario.skipEnds) expectSame();
    if (::testing::Test::HasFatalFailure()) return;
  }
  expectSame();
  EXPECT_EQ(listedLooks, static_cast<int>(scenario.lookAt.size())) << "a step to look at was never reached";
  EXPECT_GE(moves, scenario.minMoves);

  if (scenario.watchRepaints) {
    for (int i = 0; i < Views::kCount; ++i) {
      SCOPED_TRACE("view " + std::to_string(i + 1));
      EXPECT_EQ(seen[0][i].size(), seen[1][i].size());
      EXPECT_TRUE(seen[0][i] == seen[1][i]) << "a repaint showed another picture";
      EXPECT_GE(seen[0][i].size(), static_cast<std::size_t>(steps));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DeferredViews, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// The pending drawing is the Views' own: a Bind, as every Start makes,
// must not lose it, and drawing every step in full after a deferred step
// draws over it in the right order.
TEST(DeferredViewsMixed, EagerStepsAfterDeferredOnesDrawOverThem) {
  ScopedWorkDir dir;
  dir.Write("controller.txt", "2\ng 4 4 1\ng -4 4 1\n");
  dir.Write("auv.txt", "0 0 0 0\n1\n0 5 1\n-9 -8 9 -8\n");
  MainWindowState state;
  Views mixed;
  Views eager;
  mixed.Bind();
  eager.Bind();
  const double poses[][3] = {{0, 0, 2}, {1, -1, 3}, {2, -2, 1.5}, {3, -3, 2.5}};
  for (int k = 0; k < 4; ++k) {
    state.commandList.current = k / 2;
    if (k % 2 == 0) {
      mixed.UpdateViews(state, poses[k][0], poses[k][1], poses[k][2]);
    } else {
      mixed.UpdateViewsEagerly(state, poses[k][0], poses[k][1], poses[k][2]);
    }
    eager.UpdateViewsEagerly(state, poses[k][0], poses[k][1], poses[k][2]);
    if (k == 1) {
      mixed.Bind();
      eager.Bind();
    }
  }
  mixed.UpdateViews(state, -1, 1, 1);
  eager.UpdateViewsEagerly(state, -1, 1, 1);
  for (int i = 0; i < Views::kCount; ++i) {
    EXPECT_TRUE(mixed.images[i].Picture() == eager.images[i].Picture()) << "view " << i + 1;
  }
}

}  // namespace
}  // namespace norvo
