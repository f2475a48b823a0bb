/*
 * Checks the text the window shows about a run: the whole readout, the heading and the current
 * command. The robot and the commands are read from files in a scratch directory, so the readers'
 * results feed the text functions as they come.
 */
#include "app/window/readout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/scenario/auv_file.h"
#include "sim/scenario/controller_file.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

TEST(Readout, ShowsTheStateStepPoseInputsRangeCommandAndFolder) {
  const testing::ScratchDir dir;
  dir.Write("auv.txt", "-8 -7 0.3 0.25\n0\n");
  dir.Write("controller.txt", "3\nu 0.1 0.1 3\ng -6 -1 1\ng 0 3 1\n");
  const auv robot = ReadAuvFile(dir / "auv.txt");
  controller commands = ReadControllerFile(dir / "controller.txt");
  // The index counts from zero, so 1 selects the second command and is shown as "command 2 of 3".
  commands.current = 1;
  ReadoutInput input;
  input.state = WindowState::kPaused;
  // The time shown is step times time step, 57 * 0.1 = 5.7. The heading 0.3 from the file is in
  // radians, about 17.2 degrees.
  input.run = RunPosition{57, 0.5, -0.5, 3.25};
  input.pace = "10 steps/s (real time)";
  input.folder = "/data/scene";
  input.notes = {"error: cannot create data.txt: not a regular file (the run goes on)"};
  EXPECT_EQ(ReadoutText(input, robot, commands, 0.1),
            "Paused \u00b7 pace 10 steps/s (real time)\n"
            "step 57   t = 5.7\n"
            "x = -8  y = -7  \u03b8 = 17.2\u00b0 (log 0.3)  v = 0.25\n"
            "u1 = 0.5  u2 = -0.5  d = 3.25\n"
            "command 2 of 3: g -6 -1 1\n"
            "folder /data/scene\n"
            "error: cannot create data.txt: not a regular file (the run goes on)");
}

// The heading is wrapped for display only, into (-180, 180] degrees, with
// the log's value beside it.
TEST(Readout, ShowsTheHeadingWrappedInDegreesBesideTheLogsValue) {
  // For 47.3 radians, about 2710.1 degrees, taking off eight turns (2880) leaves -169.9. A tiny
  // negative angle must round to 0.0 without a minus sign.
  const struct {
    double theta;
    const char* shown;
  } cases[] = {
      {0.0, "0.0\u00b0 (log 0)"},
      {47.3, "-169.9\u00b0 (log 47.3)"},
      {std::numbers::pi, "180.0\u00b0 (log 3.14159)"},
      {-std::numbers::pi, "180.0\u00b0 (log -3.14159)"},
      {-std::numbers::pi / 2, "-90.0\u00b0 (log -1.5708)"},
      {7 * std::numbers::pi, "180.0\u00b0 (log 21.9911)"},
      {-0.0001, "0.0\u00b0 (log -0.0001)"},
      {2 * std::numbers::pi + 0.5, "28.6\u00b0 (log 6.78319)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theta);
    EXPECT_EQ(HeadingText(c.theta), c.shown);
    const double degrees = WrappedDegrees(c.theta);
    // The lower bound is excluded and the upper one included, so -pi and pi both show as 180.0 and
    // a heading has one form.
    EXPECT_GT(degrees, -180.0);
    EXPECT_LE(degrees, 180.0);
  }
  // NaN has to pass through as NaN; it fails both range comparisons above, so it is tested apart.
  EXPECT_TRUE(std::isnan(WrappedDegrees(std::nan(""))));
}

TEST(Readout, NamesTheCommandOrSaysTheListIsDone) {
  const testing::ScratchDir dir;
  // The second command's kind is the byte 0x01, which would be invisible if printed as it is.
  dir.Write("controller.txt", "2\nu 1 2 3\n\x01 4 5 6\n");
  controller commands = ReadControllerFile(dir / "controller.txt");
  EXPECT_EQ(CommandText(commands), "command 1 of 2: u 1 2 3");
  commands.current = 1;
  EXPECT_EQ(CommandText(commands), "command 2 of 2: \\x01 4 5 6") << "a control byte is shown as a code";
  // An index equal to the count is valid and means that the list is finished; there is no command
  // to read at it.
  commands.current = 2;
  EXPECT_EQ(CommandText(commands), "commands done (2 of 2)");
}

}  // namespace
}  // namespace norvo
