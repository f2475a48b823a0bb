/*
 * Tests how a controller.txt becomes a list of commands and how that list then steers a robot. The
 * reader tests write text into a scratch folder, read it back and compare kinds and parameters,
 * also for bad counts and a missing file. The update tests load a list of one command through a
 * shared fixture and call Update, which sets u1 and u2 and moves current on once the command is
 * finished. A fresh read starts at command 0 with no elapsed time.
 */
#include "sim/scenario/controller_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/file_error.h"
#include "sim/scenario/reading_trace.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::ScratchDir;

// The vectors are parallel: index i of kinds, p1, p2 and p3 together describes command i. In the
// short line case, "u 9" gives p1 9 and takes 2 and 3 over from the command before it.
struct ListCase {
  const char* name;
  const char* content;
  std::vector<char> kinds;
  std::vector<double> p1, p2, p3;
};

TEST(ControllerReader, ReadsKindsAndNumbersLeniently) {
  const ListCase cases[] = {
      {"kind needs no blank before its numbers", "1\nu0.2 0.1 0.6\n", {'u'}, {0.2}, {0.1}, {0.6}},
      {"blank kind and trailing words", "2\n 4 4 0.8\nU -3 2 1.1 more words\n", {' ', 'U'}, {4, -3}, {4, 2}, {0.8, 1.1}},
      {"comments between commands", "%a\n2\n%b\ng 1 2 3\n%c\nu 4 5 6\n", {'g', 'u'}, {1, 4}, {2, 5}, {3, 6}},
      {"lines after the last command are not read", "1\ng 1 2 3\ng 4 5 6\n", {'g'}, {1}, {2}, {3}},
      {"short line keeps the previous values", "2\ng 1 2 3\nu 9\n", {'g', 'u'}, {1, 9}, {2, 2}, {3, 3}},
      {"exponent notation", "1\ng 1e1 -2.5E-1 +3\n", {'g'}, {10}, {-0.25}, {3}},
      {"CR LF line ends", "1\r\ng 1 2 3\r\n", {'g'}, {1}, {2}, {3}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir;
    dir.Write("controller.txt", c.content);
    const controller commands = ReadControllerFile(dir / "controller.txt");
    EXPECT_EQ(commands.count(), static_cast<int>(c.kinds.size()));
    EXPECT_EQ(commands.kinds, c.kinds);
    EXPECT_EQ(commands.p1, c.p1);
    EXPECT_EQ(commands.p2, c.p2);
    EXPECT_EQ(commands.p3, c.p3);
    EXPECT_EQ(commands.current, 0);
    EXPECT_EQ(commands.elapsed, 0.0);
  }
}

// The list holds the commands that were really read, whatever the count says. A count of 5 with
// two lines gives 2, and 2147483647 with one line gives 1.
TEST(ControllerReader, CountsWithoutCommands) {
  const struct {
    const char* name;
    const char* content;
    int announced;
    int read;
  } cases[] = {
      {"empty file", "", 0, 0},
      {"unreadable count", "many\ng 1 1 1\n", 0, 0},
      {"zero", "0\ng 1 1 1\n", 0, 0},
      {"negative count reads nothing", "-3\ng 1 1 1\n", -3, 0},
      {"file ends early: the commands read", "5\nu 1 1 1\ng 2 2 2\n", 5, 2},
      {"huge count with few lines", "2147483647\nu 1 1 1\n", 2147483647, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir;
    dir.Write("controller.txt", c.content);
    ReadingTrace trace;
    trace.onLine = [](const TracedLine&) {};
    const controller commands = ReadControllerFile(dir / "controller.txt", &trace);
    EXPECT_EQ(commands.count(), c.read);
    EXPECT_EQ(commands.kinds.size(), static_cast<std::size_t>(c.read));
    // What the file announced is the reading's, not the list's.
    EXPECT_EQ(trace.announced, c.announced);
    EXPECT_EQ(trace.itemsRead, c.read);
  }
}

TEST(ControllerReader, MissingFileIsAnErrorNamingIt) {
  const ScratchDir dir;
  try {
    const controller commands = ReadControllerFile(dir / "controller.txt");
    FAIL() << "no error";
  } catch (const FileError& error) {
    // The message has the bare file name, not the path of the scratch folder.
    EXPECT_STREQ(error.what(), "cannot open controller.txt: No such file or directory");
  }
}

// The command list read from a controller.txt of content `commands`,
// updated with a run's dt, 0.1 unless a case gives another.
class ControllerUpdate : public ::testing::Test {
 protected:
  // Replaces the whole list, so each case starts at current 0 and elapsed 0 whatever the case
  // before left.
  void Use(const std::string& commands) {
    dir_.Write("controller.txt", commands);
    commands_ = ReadControllerFile(dir_ / "controller.txt");
  }
  controller& commands() { return commands_; }
  void Update(double& u1, double& u2, double x, double y, double theta, double dt = 0.1) {
    commands_.Update(u1, u2, x, y, theta, dt);
  }

  const ScratchDir dir_;
  controller commands_;
};

// Elapsed time is a floating-point sum of dt, and the strict comparison lets rounding show in the
// step counts. Three times 0.1 sums to slightly more than 0.3, so 3 steps do; five times 0.1 gives
// exactly 0.5, so a sixth is needed; ten times 0.1 stays just below 1, so it takes 11.
TEST_F(ControllerUpdate, ConstantInputsLastUntilTheSumOfDtExceedsTheDuration) {
  const struct {
    double duration;
    double dt;
    int steps;
  } cases[] = {{0, 0.1, 1},  {-2, 0.1, 1},   {0.3, 0.1, 3}, {0.5, 0.1, 6},
               {1, 0.1, 11}, {2, 0.1, 20},   {1, 0.25, 5},  {1, 0.5, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.duration) + " with dt " + std::to_string(c.dt));
    Use("1\nu 0.1 0.2 " + std::to_string(c.duration) + "\n");
    int steps = 0;
    double u1 = 0;
    double u2 = 0;
    while (commands().current < commands().count()) {
      Update(u1, u2, 0, 0, 0, c.dt);
      ++steps;
      EXPECT_EQ(u1, 0.1);
      EXPECT_EQ(u2, 0.2);
    }
    EXPECT_EQ(steps, c.steps);
    // Finishing a command clears elapsed, so that the next one is timed from zero.
    EXPECT_EQ(commands().elapsed, 0.0);
  }
}

TEST_F(ControllerUpdate, GoToIsReachedWhenReachSquaredExceedsDistancePlusAThousandth) {
  const struct {
    const char* name;
    double reach, distance;
    bool reached;
  } cases[] = {
      {"p3 1, just inside", 1, 0.998, true},
      {"p3 1, just outside", 1, 0.9995, false},
      {"p3 0.5 squares to 0.25", 0.5, 0.248, true},
      {"p3 0.5, not at 0.4", 0.5, 0.4, false},
      {"p3 -1 acts as 1", -1, 0.998, true},
      {"p3 0 never, even on the target", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use("1\ng 0 0 " + std::to_string(c.reach) + "\n");
    double u1 = -1;
    double u2 = -1;
    // The robot stands at (distance, 0) and the target at the origin. With p3 0.5 and distance
    // 0.248, 0.25 exceeds 0.249 and the command ends.
    Update(u1, u2, c.distance, 0, M_PI / 2);
    EXPECT_EQ(commands().current, c.reached ? 1 : 0);
    if (c.reached) {
      EXPECT_EQ(u1, 0.0);
      EXPECT_EQ(u2, 0.0);
    } else {
      EXPECT_EQ(u1 + u2, 0.2);
    }
    EXPECT_EQ(commands().elapsed, 0.0);
  }
}

TEST_F(ControllerUpdate, TurnsTowardTheTargetSideAndLeftWhenAheadOrBehind) {
  // With u2 alone at 0.2 the robot turns left, with u1 alone it turns right. Straight ahead and
  // straight behind have no side, and both go left.
  const struct {
    const char* name;
    double targetX, targetY, theta;
    double u1, u2;
  } cases[] = {
      {"target left", 0, 5, 0, 0, 0.2},
      {"target right", 0, -5, 0, 0.2, 0},
      {"target straight ahead", 5, 0, 0, 0, 0.2},
      {"target straight behind", -5, 0, 0, 0, 0.2},
      {"heading up, target right", 5, 0, M_PI / 2, 0.2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use("1\nG " + std::to_string(c.targetX) + " " + std::to_string(c.targetY) + " 1\n");
    double u1 = -1;
    double u2 = -1;
    Update(u1, u2, 0, 0, c.theta);
    EXPECT_EQ(u1, c.u1);
    EXPECT_EQ(u2, c.u2);
    EXPECT_EQ(commands().current, 0);
  }
}

}  // namespace
}  // namespace norvo
