#include "app/common/command_line.h"

#include <gtest/gtest.h>

namespace norvo {
namespace {

using Mode = CommandLine::Mode;

TEST(ParseCommandLine, AcceptsOptionsInAnyOrderBeforeTheFolder) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    Mode mode;
    std::vector<std::string> dirs;
    std::optional<long long> maxSteps;
    bool noViews;
  } cases[] = {
      {"nothing: window here", {}, Mode::kWindow, {}, {}, false},
      {"window in a folder", {"scene"}, Mode::kWindow, {"scene"}, {}, false},
      {"batch here", {"--batch"}, Mode::kBatch, {}, {}, false},
      {"batch with everything", {"--batch", "--max-steps", "50", "--no-views", "d"}, Mode::kBatch, {"d"}, 50, true},
      {"options before batch", {"--max-steps", "0", "--batch", "d"}, Mode::kBatch, {"d"}, 0, false},
      {"help wins", {"--batch", "--help"}, Mode::kHelp, {}, {}, false},
      {"version", {"--version"}, Mode::kVersion, {}, {}, false},
      {"several folders", {"--batch", "--no-views", "a", "b", "c"}, Mode::kBatch, {"a", "b", "c"}, {}, true},
      {"check here", {"--check"}, Mode::kCheck, {}, {}, false},
      {"check a folder", {"--check", "d"}, Mode::kCheck, {"d"}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ParseResult parsed = ParseCommandLine(c.arguments);
    ASSERT_FALSE(parsed.error) << *parsed.error;
    EXPECT_EQ(parsed.commandLine.mode, c.mode);
    EXPECT_EQ(parsed.commandLine.dirs, c.dirs);
    EXPECT_EQ(parsed.commandLine.maxSteps, c.maxSteps);
    EXPECT_EQ(parsed.commandLine.noViews, c.noViews);
  }
}

TEST(ParseCommandLine, TakesJobsForBatchRuns) {
  const ParseResult jobs = ParseCommandLine({"--jobs", "8", "--batch", "a", "b"});
  ASSERT_FALSE(jobs.error) << *jobs.error;
  EXPECT_EQ(jobs.commandLine.jobs, 8);
  EXPECT_EQ(ParseCommandLine({"--batch", "a"}).commandLine.jobs, 1);
}

TEST(ParseCommandLine, TakesTheWindowsPace) {
  const ParseResult paced = ParseCommandLine({"--speed", "10", "scene"});
  ASSERT_FALSE(paced.error) << *paced.error;
  EXPECT_EQ(paced.commandLine.mode, Mode::kWindow);
  EXPECT_EQ(paced.commandLine.speed, Pace(10));
  EXPECT_EQ(ParseCommandLine({"--speed", "max"}).commandLine.speed, Pace());
  EXPECT_FALSE(ParseCommandLine({"scene"}).commandLine.speed);
}

TEST(ParseCommandLine, RejectsWhatItCannotUse) {
  const std::vector<std::vector<std::string>> cases = {
      {"--batch", "--max-steps"},      {"--batch", "--max-steps", "-1"}, {"--batch", "--max-steps", "5x"},
      {"--batch", "--max-steps", ""},  {"--batch", "--verbose"},         {"a", "--batch"},     
      {"--batch", "a", "--no-views"},  {"--max-steps", "5"},             {"--no-views"},
      {"a", "b"},                      {"--check", "a", "b"},            {"--check", "--batch"},
      {"--check", "--no-views"},       {"--jobs", "2"},                  {"--batch", "--jobs", "0"},
      {"--batch", "--jobs"},           {"--batch", "--jobs", "two"},     {"--batch", "--progress-fd", "3", "a"},
      {"--speed"},                     {"--speed", "0"},                 {"--speed", "fast"},
      {"--batch", "--speed", "10"},    {"--check", "--speed", "max"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    EXPECT_TRUE(ParseCommandLine(arguments).error);
  }
}

}  // namespace
}  // namespace norvo
