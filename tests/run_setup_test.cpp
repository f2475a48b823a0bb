#include "sim/run_setup.h"

#include <gtest/gtest.h>

#include <limits>

namespace norvo {
namespace {

// The texts the command line and the window's Noise dialog take, at each
// bound and just past it.
TEST(RunSetup, ParsesEachSettingWithinItsBounds) {
  EXPECT_EQ(ParseSeed("0"), 0u);
  EXPECT_EQ(ParseSeed("4294967295"), 4294967295u);
  EXPECT_EQ(ParseMaxSteps("1"), 1);
  EXPECT_EQ(ParseMaxSteps("9223372036854775807"), std::numeric_limits<long long>::max());
  EXPECT_EQ(ParseWidth("0"), 0.0);
  EXPECT_EQ(ParseWidth("2.5e-3"), 2.5e-3);
  for (const char* text : {"", "-1", "+1", " 1", "1 ", "4294967296", "1x", "0x10"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseSeed(text), std::nullopt);
  }
  for (const char* text : {"", "0", "-1", "+5", "5x", "9223372036854775808"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseMaxSteps(text), std::nullopt);
  }
  for (const char* text : {"", "-1e-6", "inf", "nan", "1e400", "1,5", " 1"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseWidth(text), std::nullopt);
  }
}

// Python checks its numbers with the same rules as the texts.
TEST(RunSetup, ChecksNumbersAsItParsesTexts) {
  EXPECT_FALSE(MaxStepsAllowed(0));
  EXPECT_TRUE(MaxStepsAllowed(1));
  EXPECT_FALSE(SeedAllowed(-1));
  EXPECT_TRUE(SeedAllowed(4294967295LL));
  EXPECT_FALSE(SeedAllowed(4294967296LL));
  EXPECT_TRUE(RangeNoiseAllowed(0.0));
  EXPECT_FALSE(RangeNoiseAllowed(-1e-300));
  EXPECT_FALSE(RangeNoiseAllowed(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(RangeNoiseAllowed(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
}  // namespace norvo
