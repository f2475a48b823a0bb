/*
 * Saves scenarios into scratch folders and checks the auv.txt and controller.txt that come out.
 * One test compares the text with literals, one loads a folder, saves over it and loads it again,
 * and one has the save refused. The round trip relies on LoadScenario as well as SaveScenario, so
 * a mistake that both share would show only against the literals.
 */
#include "sim/scenario/scenario_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "sim/file_error.h"
#include "sim/scenario/scenario.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::ReadFile;
using testing::ScratchDir;

// Bytes are compared because == would fail a NaN against itself and pass -0 for 0. The empty case
// returns first, since data() may then be null, which memcmp must not be given.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The lines the writer gives, their fields in the order of the reader's
// and the log's: a change to either table shows here.
TEST(ScenarioWriter, WritesEachLineInTheReadersFieldOrder) {
  Scenario scenario;
  scenario.world.x = 1.5;
  // The sign has to survive as text: the expected line holds -0, where y gives a plain 0.
  scenario.world.theta = -0.0;
  scenario.world.v = 0.1;
  scenario.world.cx = {3};
  scenario.world.cy = {-4};
  scenario.world.r = {0.5};
  scenario.world.xa = {1};
  scenario.world.ya = {2};
  scenario.world.xb = {3};
  scenario.world.yb = {1e300};
  scenario.commands.kinds = {'u', 'g'};
  scenario.commands.p1 = {0.1, 5};
  scenario.commands.p2 = {0.2, -5};
  scenario.commands.p3 = {30, 1};
  const ScratchDir dir;
  SaveScenario(scenario, dir.path());
  EXPECT_EQ(ReadFile(dir / "auv.txt"),
            "% x y theta v\n1.5 0 -0 0.1\n% number of circles, then cx cy r\n1\n3 -4 0.5\n"
            "% walls: xa ya xb yb\n1 2 3 1e+300\n");
  EXPECT_EQ(ReadFile(dir / "controller.txt"),
            "% number of commands, then: u u1 u2 duration, or g x y reach\n2\nu  0.1 0.2 30\ng  5 -5 1\n");
}

TEST(ScenarioWriter, ReadsBackTheSameBitsAndSavesTheCountsOfTheLists) {
  const ScratchDir dir;
  // A negative count reads no circle: every later line is a wall.
  dir.Write("auv.txt", "0.1 nan -inf 5e-324\n-2\n1 2 3\n4 5 6 7\n");
  dir.Write("controller.txt", "3\ng 1 2 0.5\nu 0.1 0.1\n");
  const ScenarioLoad first = LoadScenario(dir.path());
  ASSERT_TRUE(first.scenario) << first.error->message;
  // Overwrites the files just read, so the second load sees only the writer's text; the count -2
  // becomes 0, the length of the circle lists.
  SaveScenario(*first.scenario, dir.path());
  EXPECT_NE(ReadFile(dir / "auv.txt").find("\n0\n"), std::string::npos) << "the circles saved: none";
  const ScenarioLoad again = LoadScenario(dir.path());
  ASSERT_TRUE(again.scenario) << again.error->message;
  const auv& a = first.scenario->world;
  const auv& b = again.scenario->world;
  EXPECT_TRUE(SameBits({a.x, a.y, a.theta, a.v}, {b.x, b.y, b.theta, b.v}));
  for (const auto list : {&auv::xa, &auv::ya, &auv::xb, &auv::yb, &auv::cx, &auv::cy, &auv::r}) {
    EXPECT_TRUE(SameBits(a.*list, b.*list));
  }
  // Both lines after the count are walls, even 1 2 3 with its missing fourth number.
  EXPECT_EQ(b.wallCount(), 2);
  EXPECT_EQ(again.scenario->commands.kinds, first.scenario->commands.kinds);
  EXPECT_TRUE(SameBits(again.scenario->commands.p3, first.scenario->commands.p3));
}

TEST(ScenarioWriter, AKindNoLineCanHoldWritesNoFile) {
  const ScratchDir dir;
  // The world could be written, so this old text survives only if the kind is checked before
  // either file is opened for writing.
  dir.Write("auv.txt", "old");
  Scenario scenario;
  scenario.commands.kinds = {'%'};
  // Each list gets one entry, which leaves the kind as the only thing to refuse.
  scenario.commands.p1 = scenario.commands.p2 = scenario.commands.p3 = {0};
  EXPECT_THROW(SaveScenario(scenario, dir.path()), std::invalid_argument);
  EXPECT_EQ(ReadFile(dir / "auv.txt"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir / "controller.txt"));
}

}  // namespace
}  // namespace norvo
