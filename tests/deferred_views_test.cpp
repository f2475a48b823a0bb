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
#include "sim/noise_generator.h"
#include "sim/scenario/auv_file.h"
#include "sim/scenario/controller_file.h"
#include "sim/simulation_run.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::StepAt;

using testing::ScratchDir;

const std::string kDefaultWorld = testing::ReadFile(testing::SourceDir() / "examples/default/auv.txt");
const std::string kDefaultCommands = testing::ReadFile(testing::SourceDir() / "examples/default/controller.txt");

// examples/default's world with the robot started at `pose` ("x y theta v").
std::string DefaultWorldFrom(const std::string& pose) {
  return pose + kDefaultWorld.substr(kDefaultWorld.find("\n% Number of circles"));
}

struct Run {
  std::string world;     // auv.txt for this run
  std::string commands;  // controller.txt, read once for the first run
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
    // The robot drives out of the world, its range disc growing past the
    // picture by far more than the picture's size; and one that starts a
    // million units away, its disc's outline crossing the picture.
    {"robot_drives_off", {{kDefaultWorld, "1\nu 0.1 0.1 100000\n", 20000}}, {1, 2, 3000, 9000, 14000, 20000}},
    {"start_far_away",
     {{DefaultWorldFrom("1000000 -7 0.3 0"),
       "1\nu 0.1 0.1 100000\n",
       20000}},
     {1, 2, 10000, 20000}},
    // Discs too large for every box's rows to be worked out: 3,200 units
    // away (a disc 113,000 pixels across whose rows still are), and 50,000
    // units away, where Qt's square has wrapped and its discs soon cover
    // view 1.
    {"start_past_the_worked_out_sizes",
     {{DefaultWorldFrom("3200 -7 0.3 0"),
       "1\nu 0.1 0.1 100000\n",
       400}},
     {1, 2, 200, 400}},
    {"start_where_the_square_wraps",
     {{DefaultWorldFrom("50000 -7 0.3 0"),
       "1\nu 0.1 0.1 100000\n",
       60}},
     {1, 2, 3, 30, 60}},
    // A robot 5,000 units away whose range reaches a rock outside the views'
    // frame: its disc, some 175,000 pixels across, lies wholly beside the
    // views, which Qt's steps from its wrapped square still cover.
    {"far_disc_beside_the_views",
     {{"-5000 0 0 0\n5\n-4 2 1.5\n3 5 1\n5 -3 2\n0 -6 0.8\n-30 0 3\n"
       "-10 -10 10 -10\n10 -10 10 10\n10 10 -10 10\n-10 10 -10 -10\n-2 -2 2 -2\n-7 6 -3 8\n",
       "1\nu 0.1 0 100000\n",
       200}},
     {1, 2, 100, 200}},
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

std::size_t Hash(const QImage& picture) {
  if (picture.isNull()) return 0;
  return qHashBits(picture.constBits(), static_cast<std::size_t>(picture.sizeInBytes()));
}

class DeferredViews : public ::testing::TestWithParam<Scenario> {};

TEST_P(DeferredViews, ShowThePicturesOfEveryStepDrawnInFull) {
  const Scenario& scenario = GetParam();
  ScratchDir dir;
  dir.Write("controller.txt", scenario.runs.front().commands);
  Views deferred;
  Views eager;
  // Qt draws every shape of the steps drawn in full, however far outside.
  for (ImageControl& image : eager.images) image.canvas().culls = false;

  // What each repaint shows, view by view, in order; a view is brought up
  // to date before it is shown, as the window does before it paints.
  std::vector<std::size_t> seen[2][Views::kCount];
  if (scenario.watchRepaints) {
    for (int i = 0; i < Views::kCount; ++i) {
      deferred.images[i].SetRepaintHook([&, i] {
        deferred.BringUpToDate(i);
        seen[0][i].push_back(Hash(deferred.images[i].Picture()));
      });
      eager.images[i].SetRepaintHook([&, i] {
        eager.BringUpToDate(i);
        seen[1][i].push_back(Hash(eager.images[i].Picture()));
      });
    }
  }

  long long steps = 0;
  int listedLooks = 0;
  int moves = 0;
  int lastCurrent = -1;
  // Looking at a picture is a read: it is brought up to date first.
  const auto expectSame = [&] {
    deferred.BringUpToDate();
    for (int i = 0; i < Views::kCount; ++i) {
      SCOPED_TRACE("view " + std::to_string(i + 1) + " after step " + std::to_string(steps));
      ASSERT_EQ(deferred.images[i].HasGraphic(), eager.images[i].HasGraphic());
      ASSERT_TRUE(deferred.images[i].Picture() == eager.images[i].Picture());
      ASSERT_TRUE(deferred.images[i].canvas().SavedState() == eager.images[i].canvas().SavedState());
    }
  };

  controller commands = ReadControllerFile(dir / "controller.txt");
  NoiseGenerator noise;
  for (std::size_t run = 0; run < scenario.runs.size(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    dir.Write("auv.txt", scenario.runs[run].world);
    // A later run of the same list would make no step; rewound, it draws
    // over the earlier run's pictures. The noise goes on from run to run,
    // as in one window.
    commands.current = 0;
    lastCurrent = -1;
    SimulationRun simulation(ReadAuvFile(dir / "auv.txt"), commands, noise, dir.path());
    deferred.Bind();
    eager.Bind();
    const std::optional<long long> maxSteps = scenario.runs[run].maxSteps;
    while (!simulation.CommandsDone() && (!maxSteps || simulation.steps() < *maxSteps)) {
      const StepSample step = simulation.Step();
      ++steps;
      deferred.UpdateViews(simulation.robot(), simulation.commands(), step);
      eager.UpdateViewsEagerly(simulation.robot(), simulation.commands(), step);
      const bool moved = step.command != lastCurrent;
      lastCurrent = step.command;
      moves += moved ? 1 : 0;
      listedLooks += scenario.lookAt.contains(steps) ? 1 : 0;
      if ((moved && scenario.lookAtMoves) || scenario.lookAt.contains(steps)) expectSame();
      if (::testing::Test::HasFatalFailure()) return;
    }
    commands = simulation.commands();
    noise = simulation.noise();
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
  ScratchDir dir;
  dir.Write("controller.txt", "2\ng 4 4 1\ng -4 4 1\n");
  dir.Write("auv.txt", "0 0 0 0\n1\n0 5 1\n-9 -8 9 -8\n");
  const auv world = ReadAuvFile(dir / "auv.txt");
  const controller commands = ReadControllerFile(dir / "controller.txt");
  Views mixed;
  Views eager;
  mixed.Bind();
  eager.Bind();
  const double poses[][3] = {{0, 0, 2}, {1, -1, 3}, {2, -2, 1.5}, {3, -3, 2.5}};
  for (int k = 0; k < 4; ++k) {
    const StepSample step = StepAt(k / 2, poses[k][0], poses[k][1], poses[k][2]);
    if (k % 2 == 0) {
      mixed.UpdateViews(world, commands, step);
    } else {
      mixed.UpdateViewsEagerly(world, commands, step);
    }
    eager.UpdateViewsEagerly(world, commands, step);
    if (k == 1) {
      mixed.Bind();
      eager.Bind();
    }
  }
  mixed.UpdateViews(world, commands, StepAt(1, -1, 1, 1));
  eager.UpdateViewsEagerly(world, commands, StepAt(1, -1, 1, 1));
  mixed.BringUpToDate();
  for (int i = 0; i < Views::kCount; ++i) {
    EXPECT_TRUE(mixed.images[i].Picture() == eager.images[i].Picture()) << "view " << i + 1;
  }
}

// Reading a picture draws nothing: what a step left for later stays out of
// the picture until BringUpToDate, which draws it, view by view, to the
// pixels of every step drawn in full.
TEST(DeferredViewsReading, APictureIsAsTheStepsLeftItUntilBroughtUpToDate) {
  ScratchDir dir;
  dir.Write("controller.txt", "2\ng 4 4 1\ng -4 4 1\n");
  dir.Write("auv.txt", "0 0 0 0\n1\n0 5 1\n-9 -8 9 -8\n");
  const auv world = ReadAuvFile(dir / "auv.txt");
  const controller commands = ReadControllerFile(dir / "controller.txt");
  Views deferred;
  Views eager;
  deferred.Bind();
  eager.Bind();
  for (const StepSample& step : {StepAt(0, 0, 0, 2), StepAt(0, 1, -1, 3)}) {
    deferred.UpdateViews(world, commands, step);
    eager.UpdateViewsEagerly(world, commands, step);
  }
  // Through a const reference, as a paint or a save reads them. Each view
  // still lacks its world (views 1, 3 and 4), or all of its drawing (view
  // 2); the disc of view 1 is there, drawn at once.
  const Views& reader = deferred;
  const QRgb grey = qRgb(128, 128, 128);
  const QRgb blue = qRgb(0, 0, 255);
  ASSERT_TRUE(reader.images[0].HasGraphic());
  EXPECT_EQ(reader.images[0].Picture().pixel(176, 176), grey) << "the disc is drawn at once";
  EXPECT_NE(reader.images[0].Picture().pixel(176, 70), blue) << "the circle waits";
  ASSERT_EQ(eager.images[0].Picture().pixel(176, 70), blue);
  for (int i = 0; i < Views::kCount; ++i) {
    EXPECT_FALSE(reader.images[i].Picture() == eager.images[i].Picture()) << "view " << i + 1 << " read as drawn";
  }
  EXPECT_FALSE(reader.images[1].HasGraphic()) << "view 2 waits whole";

  // One view brought up to date leaves the others as they were.
  const QImage viewFourBefore = reader.images[3].Picture();
  deferred.BringUpToDate(0);
  EXPECT_TRUE(reader.images[0].Picture() == eager.images[0].Picture());
  EXPECT_TRUE(reader.images[3].Picture() == viewFourBefore);
  EXPECT_FALSE(reader.images[3].Picture() == eager.images[3].Picture());

  deferred.BringUpToDate();
  for (int i = 0; i < Views::kCount; ++i) {
    SCOPED_TRACE("view " + std::to_string(i + 1));
    EXPECT_TRUE(reader.images[i].Picture() == eager.images[i].Picture());
    EXPECT_TRUE(deferred.images[i].canvas().SavedState() == eager.images[i].canvas().SavedState());
  }
}

}  // namespace
}  // namespace norvo
