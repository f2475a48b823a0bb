/*
 * Hands argument lists, without the program's name, straight to ParseCommandLine and inspects the
 * ParseResult that comes back; no process is started and no folder has to exist. A result carries
 * either an error text or a filled commandLine, so each test looks at the error first and reads
 * the fields only when there is none. The accepting tests compare mode, folders and option values,
 * including what an option left out gives. The refusing tests go from the mere presence of an
 * error to its exact words, which also show which complaint comes first when several apply.
 */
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
    // Empty means that the option wasn't given, which is different from any number: a run without
    // it has no step limit to compare with.
    std::optional<long long> maxSteps;
    bool noViews;
  } cases[] = {
      {"nothing: window here", {}, Mode::kWindow, {}, {}, false},
      {"window in a folder", {"scene"}, Mode::kWindow, {"scene"}, {}, false},
      {"batch here", {"--batch"}, Mode::kBatch, {}, {}, false},
      {"batch with everything", {"--batch", "--max-steps", "50", "--no-views", "d"}, Mode::kBatch, {"d"}, 50, true},
      {"options before batch", {"--max-steps", "1", "--batch", "d"}, Mode::kBatch, {"d"}, 1, false},
      {"help wins", {"--batch", "--help"}, Mode::kHelp, {}, {}, false},
      {"version", {"--version"}, Mode::kVersion, {}, {}, false},
      {"several folders", {"--batch", "--no-views", "a", "b", "c"}, Mode::kBatch, {"a", "b", "c"}, {}, true},
      {"check here", {"--check"}, Mode::kCheck, {}, {}, false},
      {"check a folder", {"--check", "d"}, Mode::kCheck, {"d"}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ParseResult parsed = ParseCommandLine(c.arguments);
    // The message after the macro is evaluated only when the check fails, so the error is
    // dereferenced only when there is one.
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
  // Without --jobs the count is 1, not 0 or unset.
  EXPECT_EQ(ParseCommandLine({"--batch", "a"}).commandLine.jobs, 1);
}

TEST(ParseCommandLine, TakesTheWindowsPaceAndOutputFolder) {
  const ParseResult paced = ParseCommandLine({"--speed", "10", "--out", "results", "scene"});
  ASSERT_FALSE(paced.error) << *paced.error;
  EXPECT_EQ(paced.commandLine.mode, Mode::kWindow);
  EXPECT_EQ(paced.commandLine.speed, Pace(10));
  EXPECT_EQ(paced.commandLine.out, std::optional<std::string>("results"));
  EXPECT_EQ(paced.commandLine.dirs, std::vector<std::string>{"scene"});
  // "max" yields a default-made Pace, while leaving the option out leaves speed unset, as the next
  // line checks. The two cases must stay apart.
  EXPECT_EQ(ParseCommandLine({"--speed", "max"}).commandLine.speed, Pace());
  EXPECT_FALSE(ParseCommandLine({"scene"}).commandLine.speed);
}

TEST(ParseCommandLine, RejectsWhatItCannotUse) {
  // The values for --max-steps show how strict the number reader is: a sign, as in "+5", text
  // after the digits, as in "5x", an empty text and 0 are all refused. Options must stand before
  // the folder, so "a" followed by "--batch" fails, and only batch mode takes more than one
  // folder.
  const std::vector<std::vector<std::string>> cases = {
      {"--batch", "--max-steps"},      {"--batch", "--max-steps", "-1"}, {"--batch", "--max-steps", "5x"},
      {"--batch", "--max-steps", ""},  {"--batch", "--max-steps", "0"},  {"--batch", "--max-steps", "+5"},
      {"--batch", "--verbose"},        {"a", "--batch"},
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

// Each refusal as the table words it: a value that is missing or refused,
// each group of options out of its mode, and each option that needs
// another, in the order they are looked for.
TEST(ParseCommandLine, WordsEachRefusal) {
  // Several rows sit one past a limit: 1025 for the 1024 jobs, 4294967296 for the largest 32-bit
  // seed, and the seeds 0-1000000, which count both ends and so make 1000001 runs. Where a row
  // breaks two rules, as --check with both --jobs and --out does, the expected text shows which is
  // reported.
  const struct {
    std::vector<std::string> arguments;
    // A null pointer marks a row that must be accepted, here a folder name with a line end in it.
    const char* error;
  } cases[] = {
      {{"--batch", "--max-steps"}, "--max-steps needs a whole number from 1 to 9223372036854775807"},
      {{"--batch", "--max-steps", "0"}, "--max-steps needs a whole number from 1 to 9223372036854775807, not '0'"},
      {{"--batch", "--jobs", "1025"}, "--jobs needs a whole number of folders from 1 to 1024, not '1025'"},
      {{"--speed", "0"}, "--speed needs a whole number of steps per second from 1 to 1000000 or max, not '0'"},
      {{"--seed", "4294967296"}, "--seed needs a whole number from 0 to 4294967295, not '4294967296'"},
      {{"--batch", "--seeds", "0-1000000", "--out", "o"}, "--seeds makes at most 1000000 runs, not '0-1000000'"},
      {{"--batch", "--out", "a\nb", "d"}, nullptr},
      {{"--batch", "--out", ""}, "--out needs a folder, not ''"},
      {{"--batch", "--range-noise", "x\033"}, "--range-noise needs a finite width of 0 or more, not $'x\\033'"},
      {{"--check", "--batch"}, "--batch and --check do not go together"},
      {{"--check", "--jobs", "2", "--out", "o"}, "--max-steps, --no-views and --jobs go with --batch"},
      {{"--batch", "--speed", "max"}, "--speed goes with the window"},
      {{"--check", "--range-noise", "0"}, "--check runs nothing: --seed and --range-noise go with --batch or the window"},
      {{"--export", "tum"}, "--seeds, --export, --odometry and --map-resolution go with --batch"},
      {{"--check", "--out", "o"}, "--check writes nothing: --out goes with --batch or the window"},
      {{"--out", ""}, "--out needs a folder, not ''"},
      {{"--batch", "--seed", "2", "--seeds", "1-3", "--out", "o"}, "--seed and --seeds do not go together"},
      {{"--batch", "--seeds", "1-3"}, "--seeds needs --out: each run writes into OUT/<folder name>/seed-N/"},
      {{"--batch", "--export", "tum", "--map-resolution", "1"}, "--map-resolution goes with --export map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ParseResult parsed = ParseCommandLine(c.arguments);
    if (c.error == nullptr) {
      EXPECT_FALSE(parsed.error) << *parsed.error;
    } else {
      // Wrapped in an optional string so that the texts are compared and not the pointers, and so
      // that a line wrongly accepted shows as a plain mismatch instead of dereferencing an empty
      // error.
      EXPECT_EQ(parsed.error, std::optional<std::string>(c.error));
    }
  }
}

}  // namespace
}  // namespace norvo
