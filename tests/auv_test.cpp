/*
 * Checks how auv.txt is read into a robot and how one time step changes that robot. The reading
 * tests write small files into a scratch folder and compare the whole resulting world, odd and
 * incomplete input included. The step tests compare the pose and speed with hand-worked values,
 * and the measured range with a separate measurement drawn from a copy of the same noise
 * generator.
 */
#include "sim/scenario/auv_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "sim/file_error.h"
#include "sim/noise_generator.h"
#include "sim/range_sensor.h"
#include "sim/scenario/reading_trace.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::ScratchDir;
using List = std::vector<double>;

// The cases fill this by position, so the order of the fields matters: the state, the announced
// count, three circle lists, then four wall lists.
struct World {
  double x, y, theta, v;
  // The circle count as the file announced it.
  int announced;
  List cx, cy, r;
  List xa, ya, xb, yb;
};

struct ReadCase {
  const char* name;
  const char* content;
  World expected;
};

// The comparisons are exact, and comparing whole lists also catches a missing or surplus circle or
// wall. The announced count comes from the trace, because it can differ from the number of circles
// read: 3 announced with one circle line gives lists of length 1.
void ExpectWorld(const auv& robot, const ReadingTrace& trace, const World& w) {
  EXPECT_EQ(robot.x, w.x);
  EXPECT_EQ(robot.y, w.y);
  EXPECT_EQ(robot.theta, w.theta);
  EXPECT_EQ(robot.v, w.v);
  EXPECT_EQ(trace.announced, w.announced);
  EXPECT_EQ(robot.cx, w.cx);
  EXPECT_EQ(robot.cy, w.cy);
  EXPECT_EQ(robot.r, w.r);
  EXPECT_EQ(robot.xa, w.xa);
  EXPECT_EQ(robot.ya, w.ya);
  EXPECT_EQ(robot.xb, w.xb);
  EXPECT_EQ(robot.yb, w.yb);
}

// A short line takes its missing numbers from the line before it in the same section, or 0 on the
// section's first line. With count -2, "1 2 3" becomes the wall 1 2 3 0, and "4 5 6 7" the next
// one.
TEST(AuvReader, ReadsLeniently) {
  const ReadCase cases[] = {
      {"state line ignores extra numbers", "1 2 0.5 3 9\n0\n", {1, 2, 0.5, 3, 0, {}, {}, {}, {}, {}, {}, {}}},
      {"wall gives first end point then second", "0 0 0 0\n0\n1 2 3 4\n",
       {0, 0, 0, 0, 0, {}, {}, {}, {1}, {2}, {3}, {4}}},
      {"comments anywhere change nothing",
       "%a\n1 1 1 1\n%b\n1\n%c\n5 6 7\n%d\n1 2 3 4\n%e\n",
       {1, 1, 1, 1, 1, {5}, {6}, {7}, {1}, {2}, {3}, {4}}},
      {"circle count 0: next line is a wall", "0 0 0 0\n0\n5 6 7 8\n",
       {0, 0, 0, 0, 0, {}, {}, {}, {5}, {6}, {7}, {8}}},
      {"negative count: every later line a wall", "0 0 0 0\n-2\n1 2 3\n4 5 6 7\n",
       {0, 0, 0, 0, -2, {}, {}, {}, {1, 4}, {2, 5}, {3, 6}, {0, 7}}},
      {"fractional count truncates", "0 0 0 0\n2.7\n1 1 1\n2 2 2\n3 3 3 3\n",
       {0, 0, 0, 0, 2, {1, 2}, {1, 2}, {1, 2}, {3}, {3}, {3}, {3}}},
      {"empty last line adds a wall with the previous values", "0 0 0 0\n0\n1 2 3 4\n\n",
       {0, 0, 0, 0, 0, {}, {}, {}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"blank then percent is a wall", "0 0 0 0\n0\n1 2 3 4\n %x\n",
       {0, 0, 0, 0, 0, {}, {}, {}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"short circle line keeps the previous circle's values", "0 0 0 0\n2\n1 2 3\n9\n",
       {0, 0, 0, 0, 2, {1, 9}, {2, 2}, {3, 3}, {}, {}, {}, {}}},
      {"first short line of a section starts from 0", "0 0 0 0\n1\n7\n",
       {0, 0, 0, 0, 1, {7}, {0}, {0}, {}, {}, {}, {}}},
      {"file ends before the announced circles", "0 0 0 0\n3\n1 1 1\n",
       {0, 0, 0, 0, 3, {1}, {1}, {1}, {}, {}, {}, {}}},
      {"huge count with few lines", "0 0 0 0\n2147483647\n1 1 1\n",
       {0, 0, 0, 0, 2147483647, {1}, {1}, {1}, {}, {}, {}, {}}},
      {"CR LF line ends", "1 2 3 4\r\n1\r\n5 6 7\r\n1 2 3 4\r\n",
       {1, 2, 3, 4, 1, {5}, {6}, {7}, {1}, {2}, {3}, {4}}},
      {"empty file", "", {0, 0, 0, 0, 0, {}, {}, {}, {}, {}, {}, {}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir;
    dir.Write("auv.txt", c.content);
    ReadingTrace trace;
    trace.onLine = [](const TracedLine&) {};
    const auv robot = ReadAuvFile(dir / "auv.txt", &trace);
    ExpectWorld(robot, trace, c.expected);
  }
}

TEST(AuvReader, MissingOrUnreadableFileIsAnErrorNamingIt) {
  const ScratchDir dir;
  // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the type;
  // without the rethrow the test would fail.
  EXPECT_THROW(
      {
        try {
          const auv robot = ReadAuvFile(dir / "auv.txt");
        } catch (const FileError& error) {
          EXPECT_STREQ(error.what(), "cannot open auv.txt: No such file or directory");
          throw;
        }
      },
      FileError);
  // A directory under the file's name exists but cannot be read as a file, and must give the same
  // error type.
  std::filesystem::create_directory(dir / "auv.txt");
  EXPECT_THROW(ReadAuvFile(dir / "auv.txt"), FileError);
}

struct StepCase {
  const char* name;
  double x, y, theta, v, u1, u2;
  double x1, y1, theta1, v1;
};

// The expected values fit theta + dt * (u2 - u1) and v + dt * (u1 + u2 - v). In the last case both
// inputs are 0, so v goes from 2 to 2 - 0.1 * 2 = 1.8, while y moves with the old speed: 3 + 2 *
// 0.1 = 3.2.
TEST(AuvStep, IntegratesOneEulerStepFromTheOldState) {
  const StepCase cases[] = {
      {"straight at speed 1", 0, 0, 0, 1, 0.5, 0.5, 0.1, 0, 0, 1},
      {"turn from rest uses the old speed 0", 0, 0, 0, 0, 0, 1, 0, 0, 0.1, 0.1},
      {"heading up moves along y", 2, 3, M_PI / 2, 2, 0, 0, 2 + std::cos(M_PI / 2) * 2 * 0.1, 3.2, M_PI / 2, 1.8},
  };
  NoiseGenerator noise;
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    auv robot;
    robot.x = c.x;
    robot.y = c.y;
    robot.theta = c.theta;
    robot.v = c.v;
    double d = 0;
    robot.Step(d, c.u1, c.u2, 0.1, noise);
    EXPECT_EQ(robot.x, c.x1);
    EXPECT_DOUBLE_EQ(robot.y, c.y1);
    EXPECT_DOUBLE_EQ(robot.theta, c.theta1);
    EXPECT_DOUBLE_EQ(robot.v, c.v1);
  }
}

// The range is measured, with one draw, at the pose the step starts from.
TEST(AuvStep, MeasuresAtThePoseBeforeTheMotionAndNeverWrapsTheHeading) {
  const ScratchDir dir;
  // Speed 1 along x, one circle of radius 1 around (0, 5), and no walls.
  dir.Write("auv.txt", "0 0 0 1\n1\n0 5 1\n");
  auv robot = ReadAuvFile(dir / "auv.txt");
  NoiseGenerator noise;
  double d = 0;
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    // The copy draws the same noise as the step will. It must be taken, and the expected range
    // computed, before Step changes both the generator and the pose.
    NoiseGenerator draw = noise;
    const double expected =
        MeasureRange(robot.x, robot.y, robot.xa, robot.ya, robot.xb, robot.yb, robot.cx, robot.cy, robot.r, draw);
    robot.Step(d, 0.0, 1.0, 0.1, noise);
    EXPECT_EQ(d, expected);
    EXPECT_EQ(noise, draw) << "one draw per step";
    if (i == 0) {
      // From the origin the circle's edge is 5 - 1 = 4 away; the tolerance leaves room for the
      // noise.
      EXPECT_NEAR(d, 4.0, 1e-6);
      EXPECT_EQ(robot.x, 0.1);
    }
  }
  // Each step adds 0.1, so 100 steps give 10 radians, more than a full turn; a wrapped heading
  // would be near 3.72. The tolerance covers the rounding summed over the steps.
  EXPECT_NEAR(robot.theta, 10.0, 1e-9);
}

}  // namespace
}  // namespace norvo
