#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/common/pace.h"
#include "sim/dataset/dataset_recorder.h"
#include "sim/run_setup.h"

namespace norvo {

struct CommandLine {
  enum class Mode { kWindow, kBatch, kCheck, kHelp, kVersion };
  Mode mode = Mode::kWindow;
  // The scenario folders in the order given; none means the current
  // directory. Only a batch run takes more than one.
  std::vector<std::string> dirs;
  std::optional<long long> maxSteps;
  bool noViews = false;
  // The window's pace, from --speed; none for the one chosen last time.
  std::optional<Pace> speed;
  // Folders of a batch run made at the same time, each on a thread of its own.
  int jobs = 1;
  // The range noise generator's seed, and the width of its noise.
  std::uint32_t seed = kDefaultSeed;
  double rangeNoise = kRangeNoiseWidth;
  // --seeds A-B: every folder once per seed from A to B, both included.
  struct SeedRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
  };
  std::optional<SeedRange> seeds;
  // Where a batch run or the window writes instead of the scenario folder.
  std::optional<std::string> out;
  // The data set files to write beside data.txt.
  DatasetOptions exports;
};

struct ParseResult {
  CommandLine commandLine;
  // One line naming the problem when the arguments are unusable.
  std::optional<std::string> error;
};

// norvo-simu [--speed N|max] [--seed N] [--range-noise A] [--out DIR] [DIR]
// norvo-simu --batch [--max-steps N] [--no-views] [--jobs N] [--seed N | --seeds A-B]
//            [--range-noise A] [--out DIR] [--export LIST] [--odometry A1,A2,A3,A4]
//            [--map-resolution R] [DIR...]
// norvo-simu --check [DIR]
// norvo-simu --help | --version
// Options may come in any order before the folders. The folders are not
// checked here. One table of the options drives the parsing, the refusals
// and --help.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The most runs made at once, --jobs.
inline constexpr long long kMaxJobs = 1024;

// The most runs one --seeds range makes.
inline constexpr long long kMaxSeedRuns = 1000000;

// The text of --help.
std::string UsageText();

}  // namespace norvo
