#include "app/command_line.h"

#include <gtest/gtest.h>

namespace norvo {
namespace {

using Mode = CommandLine::Mode;

TEST(ParseCommandLine, AcceptsOptionsInAnyOrderBeforeTheFolder) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    Mode mode;
    std::string dir;
    std::optional<long long> maxSteps;
    bool noViews;
  } cases[] = {
      {"nothing: window here", {}, Mode::kWindow, "", {}, false},
      {"window in a folder", {"scene"}, Mode::kWindow, "scene", {}, false},
      {"batch here", {"--batch"}, Mode::kBatch, "", {}, false},
      {"batch with everything", {"--batch", "--max-steps", "50", "--no-views", "d"}, Mode::kBatch, "d", 50, true},
      {"options before batch", {"--max-steps", "0", "--batch", "d"}, Mode::kBatch, "d", 0, false},
      {"help wins", {"--batch", "--help"}, Mode::kHelp, "", {}, false},
      {"version", {"--version"}, Mode::kVersion, "", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ParseResult parsed = ParseCommandLine(c.arguments);
    ASSERT_FALSE(parsed.error) << *parsed.error;
    EXPECT_EQ(parsed.commandLine.mode, c.mode);
    EXPECT_EQ(parsed.commandLine.dir, c.dir);
    EXPECT_EQ(parsed.commandLine.maxSteps, c.maxSteps);
    EXPECT_EQ(parsed.commandLine.noViews, c.noViews);
  }
}

TEST(ParseCommandLine, RejectsWhatItCannotUse) {
  const std::vector<std::vector<std::string>> cases = {
      {"--batch", "--max-steps"},      {"--batch", "--max-steps", "-1"}, {"--batch", "--max-steps", "5x"},
      {"--batch", "--max-steps", ""},  {"--batch", "--verbose"},         {"--batch", "a", "b"},
      {"--batch", "a", "--no-views"},  {"--max-steps", "5"},             {"--no-views"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    EXPECT_TRUE(ParseCommandLine(arguments).error);
  }
}

}  // namespace
}  // namespace norvo
