#include "display/views.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include "sim/file_error.h"
#include "sim/noise_generator.h"
#include "sim/scenario/scenario.h"
#include "sim/simulation_run.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::ReadFile;
using testing::ScratchDir;

constexpr QRgb kWhitePixel = 0xFFFFFFFF;
const QRgb kRedPixel = qRgb(255, 0, 0);
const QRgb kPurplePixel = qRgb(128, 0, 128);
const QRgb kGreenPixel = qRgb(0, 128, 0);
const QRgb kGreyPixel = qRgb(128, 128, 128);

// A scenario read from the given files and four bound views, with the
// views' repaints counted.
class ViewsTest : public ::testing::Test {
 protected:
  void Load(const std::string& world, const std::string& commands) {
    dir_.Write("auv.txt", world);
    dir_.Write("controller.txt", commands);
    ScenarioLoad load = LoadScenario(dir_.path());
    ASSERT_TRUE(load.scenario) << load.error->message;
    scenario_ = std::move(*load.scenario);
    views_.Bind();
    for (int i = 0; i < Views::kCount; ++i) {
      views_.images[i].SetRepaintHook([this, i] { ++repaints_[i]; });
    }
  }
  // A step at (x, y) that measured d, under the command list's current command.
  void Update(double x, double y, double d) {
    StepSample step;
    step.command = scenario_.commands.current;
    step.before.x = x;
    step.before.y = y;
    step.d = d;
    views_.UpdateViews(scenario_.world, scenario_.commands, step);
  }
  // A pixel of view `view` (1 to 4), brought up to date as a paint or a save would.
  QRgb Pixel(int view, int x, int y) {
    views_.BringUpToDate(view - 1);
    return views_.images[view - 1].Picture().pixel(x, y);
  }

  ScratchDir dir_;
  Scenario scenario_;
  Views views_;
  int repaints_[Views::kCount] = {0, 0, 0, 0};
};

// World (-5, 5) is pixel (88, 88); (5, 5) is (264, 88); (0, 8) is (176, 35).
TEST_F(ViewsTest, TargetsAreColouredByTheirIndexAgainstTheCurrentCommand) {
  Load("0 0 0 0\n0\n", "4\nu 0 0 1\ng -5 5 1\ng 5 5 1\nG 0 8 1\n");
  scenario_.commands.current = 1;
  Update(0, -5, 1);
  for (const int view : {2, 3}) {
    SCOPED_TRACE(view);
    EXPECT_EQ(Pixel(view, 88, 88), kRedPixel);
    EXPECT_EQ(Pixel(view, 264, 88), kPurplePixel);
    EXPECT_EQ(Pixel(view, 176, 35), kWhitePixel) << "a 'G' target is not drawn";
  }
  for (const int view : {1, 4}) EXPECT_EQ(Pixel(view, 88, 88), kWhitePixel) << "view " << view;

  // Past the first target: green over the wider red on view 3, which keeps
  // what earlier steps drew; view 2 shows only the new colours.
  scenario_.commands.current = 2;
  Update(0, -5, 1);
  EXPECT_EQ(Pixel(3, 88, 88), kGreenPixel);
  EXPECT_EQ(Pixel(3, 88 + 3, 88), kRedPixel);
  EXPECT_EQ(Pixel(2, 88, 88), kGreenPixel);
  EXPECT_EQ(Pixel(2, 88 + 3, 88), kWhitePixel);
  EXPECT_EQ(Pixel(3, 264, 88), kRedPixel);
}

// World (0, -5) is pixel (176, 264) and (5, -5) is (264, 264).
TEST_F(ViewsTest, ViewTwoShowsOnlyTheLastStepWhileTheOthersAccumulate) {
  Load("0 0 0 0\n0\n", "0\n");
  Update(0, -5, 1);
  Update(5, -5, 1);
  EXPECT_EQ(Pixel(1, 176, 264), kGreyPixel);
  EXPECT_EQ(Pixel(1, 264, 264), kGreyPixel);
  EXPECT_EQ(Pixel(2, 176, 264), kWhitePixel);
  EXPECT_EQ(Pixel(2, 264, 264), kGreyPixel);
  EXPECT_EQ(Pixel(4, 176, 264), kGreyPixel);
  EXPECT_EQ(Pixel(4, 264, 264), kGreyPixel);
  // View 3 draws no disc and no dot; in an empty world it draws nothing at all.
  views_.BringUpToDate(2);
  EXPECT_FALSE(views_.images[2].HasGraphic());
}

TEST_F(ViewsTest, RepaintsAfterEachWorldAndDiscButNotAfterTheTrackDot) {
  Load("0 0 0 0\n1\n0 5 1\n-10 -10 10 -10\n", "1\ng 3 3 1\n");
  Update(0, 0, 4);
  EXPECT_EQ(repaints_[0], 2);
  EXPECT_EQ(repaints_[1], 2);
  EXPECT_EQ(repaints_[2], 1);
  EXPECT_EQ(repaints_[3], 1);
}

TEST_F(ViewsTest, WorldIsDrawnInItsColours) {
  // Circle at (0, 5) radius 1: box columns 158..193, rows 70..104; the
  // wall along y = -8 is on row 317.
  Load("0 0 0 0\n1\n0 5 1\n-9 -8 9 -8\n", "0\n");
  Update(0, 0, 1);
  const QRgb blue = qRgb(0, 0, 255);
  EXPECT_EQ(Pixel(3, 176, 70), blue);
  EXPECT_EQ(Pixel(3, 158, 88), blue);
  EXPECT_EQ(Pixel(3, 176, 88), kWhitePixel) << "circles are filled white";
  EXPECT_EQ(Pixel(3, 176, 317), qRgb(0, 0, 0));
  EXPECT_EQ(Pixel(3, 176, 317 + 1), qRgb(0, 0, 0)) << "walls are 3 pixels wide";
}

TEST_F(ViewsTest, InfiniteRangeDrawsNoDiscButEverythingElse) {
  Load("0 0 0 0\n0\n", "1\ng 5 5 1\n");
  Update(0, 0, std::numeric_limits<double>::infinity());
  EXPECT_EQ(Pixel(2, 264, 88), kRedPixel);
  EXPECT_EQ(Pixel(4, 176, 176), kGreyPixel);
  EXPECT_EQ(Pixel(2, 176 + 5, 176), kWhitePixel);
  EXPECT_EQ(repaints_[0], 2);
}

TEST_F(ViewsTest, TrackDotInheritsThePenWidthOfTheWorldDrawing) {
  const struct {
    const char* name;
    const char* world;
    int width;
  } cases[] = {
      {"circles, no walls", "0 0 0 0\n1\n0 5 1\n", 2},
      {"a wall", "0 0 0 0\n1\n0 5 1\n-9 -8 9 -8\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.world, "0\n");
    Update(0, 0, 1);
    EXPECT_EQ(views_.images[3].canvas().pen.width, c.width);
  }
}

// Little-endian fields of a BMP header.
std::uint32_t Field(const std::string& file, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(file[offset + i])) << (8 * i);
  return value;
}

TEST_F(ViewsTest, SavesDrawnViewsAsUncompressedBitmapsAndSkipsViewsNeverDrawn) {
  Load("0 0 0 0\n0\n-9 -8 9 -8\n", "0\n");
  dir_.Write("Im1.bmp", "older");
  EXPECT_TRUE(views_.SaveBitmaps(dir_.path()).written.empty());
  EXPECT_EQ(ReadFile(dir_ / "Im1.bmp"), "older");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Im2.bmp"));

  Update(0, 0, 1);
  // The save brings the views up to date itself.
  EXPECT_EQ(views_.SaveBitmaps(dir_.path()).written, (std::vector<std::string>{"Im1.bmp", "Im2.bmp", "Im3.bmp", "Im4.bmp"}));
  for (int view = 1; view <= Views::kCount; ++view) {
    const std::string name = "Im" + std::to_string(view) + ".bmp";
    SCOPED_TRACE(name);
    const std::string file = ReadFile(dir_ / name);
    ASSERT_GT(file.size(), 54u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Field(file, 2, 4), file.size());
    EXPECT_EQ(Field(file, 18, 4), 353u);
    EXPECT_EQ(Field(file, 22, 4), 353u);
    EXPECT_EQ(Field(file, 30, 4), 0u) << "uncompressed";
    const QImage saved(QString::fromStdString((dir_ / name).string()));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), views_.images[view - 1].Picture());
  }
}

TEST_F(ViewsTest, EveryFailedSaveIsNamedAndTheOthersAreStillWritten) {
  Load("0 0 0 0\n0\n-9 -8 9 -8\n", "0\n");
  Update(0, 0, 1);
  std::filesystem::create_directory(dir_ / "Im2.bmp");
  std::filesystem::create_directory(dir_ / "Im4.bmp");
  const Views::SavedBitmaps saved = views_.SaveBitmaps(dir_.path());
  EXPECT_EQ(saved.written, (std::vector<std::string>{"Im1.bmp", "Im3.bmp"}));
  EXPECT_EQ(saved.errors, (std::vector<Error>{{ErrorKind::kWrite, "Im2.bmp", "cannot write Im2.bmp: not a regular file"},
                                              {ErrorKind::kWrite, "Im4.bmp", "cannot write Im4.bmp: not a regular file"}}));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "Im3.bmp"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "Im2.bmp"));
}

}  // namespace
}  // namespace norvo

namespace norvo {
namespace {

// The documented sequence of one step, drawn operation by operation.
void DrawStepDirectly(const auv& world, const controller& commands, const StepSample& step,
                      std::array<repere, Views::kCount>& frames) {
  const double x = step.before.x;
  const double y = step.before.y;
  const double d = step.d;
  DrawWorld(world, commands, step.command, frames[0], false);
  DrawRangeDisc(frames[0], x, y, d);
  frames[1].Clear();
  DrawWorld(world, commands, step.command, frames[1], true);
  DrawRangeDisc(frames[1], x, y, d);
  DrawWorld(world, commands, step.command, frames[2], true);
  DrawWorld(world, commands, step.command, frames[3], false);
  frames[3].DrawDisk(x, y, kGrey, 2.0);
}

class ReplayedWorld : public ::testing::TestWithParam<std::string> {};

// The views replay the world from a recording; over whole runs, two of
// them, the pictures and canvas states must be those of drawing every
// operation.
TEST_P(ReplayedWorld, DrawsThePixelsOfEveryOperation) {
  ScratchDir dir;
  ScenarioLoad load = LoadScenario(testing::SourceDir() / GetParam());
  ASSERT_TRUE(load.scenario) << load.error->message;
  Views replayed;
  Views direct;
  long long steps = 0;
  int compared = 0;
  const auto expectSame = [&] {
    for (int i = 0; i < Views::kCount; ++i) {
      SCOPED_TRACE("view " + std::to_string(i + 1) + " after step " + std::to_string(steps));
      ASSERT_EQ(replayed.images[i].HasGraphic(), direct.images[i].HasGraphic());
      ASSERT_TRUE(replayed.images[i].Picture() == direct.images[i].Picture());
      ASSERT_TRUE(replayed.images[i].canvas().SavedState() == direct.images[i].canvas().SavedState());
    }
    ++compared;
  };
  auv world = load.scenario->world;
  controller commands = load.scenario->commands;
  NoiseGenerator noise;
  for (int run = 0; run < 2; ++run) {
    replayed.Bind();
    direct.Bind();
    // The second run of the same list would make no step, so it is rewound
    // to draw over the first run's pictures; the robot goes on from where
    // the first run left it.
    commands.current = 0;
    SimulationRun simulation(world, commands, noise, dir.path());
    while (!simulation.CommandsDone() && simulation.steps() < 3000) {
      const StepSample step = simulation.Step();
      replayed.UpdateViewsEagerly(simulation.robot(), simulation.commands(), step);
      DrawStepDirectly(simulation.robot(), simulation.commands(), step, direct.frames);
      if (++steps % 61 == 1) expectSame();
      if (HasFatalFailure()) return;
    }
    expectSame();
    world = simulation.robot();
    commands = simulation.commands();
    noise = simulation.noise();
  }
  EXPECT_GT(compared, 10);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ReplayedWorld, ::testing::Values("examples/default", "tests/fixtures/overlaps"),
                         [](const auto& info) { return info.param.substr(info.param.rfind('/') + 1); });

// A run does not know the views that draw it: they are handed each step's
// sample by the caller and hold nothing of the run. A run whose views go
// away in the middle steps on, and its log is byte for byte that of a run
// that never had views.
TEST(ViewsOfARun, CanGoAwayWhileTheRunGoesOnWithItsLogUnchanged) {
  ScenarioLoad load = LoadScenario(testing::SourceDir() / "examples/default");
  ASSERT_TRUE(load.scenario) << load.error->message;
  ScratchDir drawn;
  ScratchDir plain;
  SimulationRun withViews(load.scenario->world, load.scenario->commands, NoiseGenerator{}, drawn.path());
  SimulationRun without(load.scenario->world, load.scenario->commands, NoiseGenerator{}, plain.path());
  {
    Views views;
    views.Bind();
    for (int k = 0; k < 50; ++k) {
      ASSERT_FALSE(withViews.CommandsDone());
      const StepSample step = withViews.Step();
      views.UpdateViews(withViews.robot(), withViews.commands(), step);
    }
    views.BringUpToDate();
    ASSERT_TRUE(views.images[0].HasGraphic());
  }
  const RunResult drawnEnd = Simulate(withViews);
  const RunResult plainEnd = Simulate(without);
  EXPECT_EQ(drawnEnd.end, RunEnd::kCommandsDone);
  EXPECT_EQ(drawnEnd.steps, plainEnd.steps);
  EXPECT_GT(drawnEnd.steps, 50);
  EXPECT_TRUE(withViews.noise() == without.noise());
  EXPECT_EQ(ReadFile(drawn / "data.txt"), ReadFile(plain / "data.txt"));
}

}  // namespace
}  // namespace norvo
