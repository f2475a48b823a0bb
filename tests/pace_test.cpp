/*
 * Checks a stepping rate: its text form, its moves between presets, its label and the steps it
 * owes. Pace(n) stands for n steps a second and Pace() for no limit, written "max".
 */
#include "app/common/pace.h"

#include <gtest/gtest.h>

namespace norvo {
namespace {

// Accepted rates run from 1 to 1000000, with the whole text used: a trailing letter, a leading
// space or capitals give nullopt. Accepted paces must also survive Text and Parse again.
TEST(Pace, ParsesWhatItWritesAndRejectsTheRest) {
  const struct {
    const char* text;
    std::optional<Pace> pace;
  } cases[] = {
      {"max", Pace()},         {"1", Pace(1)},      {"10", Pace(10)},     {"1000000", Pace(1000000)},
      {"0", std::nullopt},     {"-5", std::nullopt}, {"1000001", std::nullopt}, {"10x", std::nullopt},
      {"", std::nullopt},      {"MAX", std::nullopt}, {" 10", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Pace::Parse(c.text), c.pace);
    if (c.pace) {
      EXPECT_EQ(Pace::Parse(c.pace->Text()), c.pace);
    }
  }
}

// Both ends hold still: Slower keeps 1, Faster keeps the unlimited pace.
TEST(Pace, StepsThroughThePresetsAndSnapsFromBetweenThem) {
  const struct {
    const char* name;
    Pace from;
    Pace slower;
    Pace faster;
  } cases[] = {
      {"slowest stays slowest", Pace(1), Pace(1), Pace(2)},
      {"real time", Pace(10), Pace(5), Pace(20)},
      {"between presets", Pace(7), Pace(5), Pace(10)},
      {"beyond the last preset", Pace(50000), Pace(10000), Pace()},
      {"as fast as possible", Pace(), Pace(10000), Pace()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.from.Slower(), c.slower);
    EXPECT_EQ(c.from.Faster(), c.faster);
  }
}

// A pace is real time when rate times step length is one second, as 20 × 0.05. Steps due are whole
// steps elapsed minus those done: 0.25 s at 10 gives 2.
TEST(Pace, LabelsRealTimeAndOwesStepsByTheClock) {
  EXPECT_EQ(Pace().Label(0.1), "as fast as possible");
  EXPECT_EQ(Pace(10).Label(0.1), "10 steps/s (real time)");
  EXPECT_EQ(Pace(20).Label(0.1), "20 steps/s");
  EXPECT_EQ(Pace(1).Label(0.1), "1 step/s");
  EXPECT_EQ(Pace(20).Label(0.05), "20 steps/s (real time)");
  EXPECT_EQ(Pace(10).StepsDue(0.0, 0), 0);
  EXPECT_EQ(Pace(10).StepsDue(0.25, 0), 2);
  EXPECT_EQ(Pace(10).StepsDue(1.0, 7), 3);
  EXPECT_EQ(Pace(10).StepsDue(1.0, 12), 0) << "ahead of the clock owes nothing";
}

}  // namespace
}  // namespace norvo
