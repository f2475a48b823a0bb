#include "app/common/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/common/quoted_name.h"

namespace norvo {

std::optional<std::uint32_t> ParseSeed(const std::string& text) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<double> ParseWidth(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0.0) return std::nullopt;
  return value;
}

namespace {

// An argument as a message shows it: in single quotes, or in the $'...'
// form where it holds a control character, so that it makes no line of
// its own.
std::string Shown(const std::string& argument) {
  return HasControlCharacter(argument) ? QuotedName(argument) : "'" + argument + "'";
}

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t comma = text.find(',', at);
    parts.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) return parts;
    at = comma + 1;
  }
}

std::optional<CommandLine::SeedRange> ParseSeedRange(const std::string& text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) return std::nullopt;
  const std::optional<std::uint32_t> first = ParseSeed(text.substr(0, dash));
  const std::optional<std::uint32_t> last = ParseSeed(text.substr(dash + 1));
  if (!first || !last || *first > *last) return std::nullopt;
  return CommandLine::SeedRange{*first, *last};
}

// False for a list that is not usable.
bool ParseExports(const std::string& text, DatasetOptions& exports) {
  for (const std::string& name : SplitCommas(text)) {
    if (name == "tum") {
      exports.tum = true;
    } else if (name == "kitti") {
      exports.kitti = true;
    } else if (name == "csv") {
      exports.csv = true;
    } else if (name == "map") {
      exports.map = true;
    } else if (name == "bag") {
      // Whether the bag support is there is told when the runs are
      // planned (PlanRuns), which loads it.
      exports.bag = true;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<OdometryAlphas> ParseAlphas(const std::string& text) {
  const std::vector<std::string> parts = SplitCommas(text);
  OdometryAlphas alphas{};
  if (parts.size() != alphas.size()) return std::nullopt;
  for (std::size_t i = 0; i < alphas.size(); ++i) {
    const std::optional<double> alpha = ParseWidth(parts[i]);
    if (!alpha) return std::nullopt;
    alphas[i] = *alpha;
  }
  return alphas;
}

std::optional<long long> ParseCount(const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 0) return std::nullopt;
  return value;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseResult result;
  CommandLine& line = result.commandLine;
  bool batch = false;
  bool check = false;
  bool batchOnlyOptionsSeen = false;
  bool windowOnlyOptionsSeen = false;
  bool seedSeen = false;
  bool runOptionsSeen = false;
  bool datasetOptionsSeen = false;
  bool mapResolutionSeen = false;
  // The text after the option at `i`, advancing i past it; none, with the
  // error set, at the end of the arguments.
  const auto value = [&](std::size_t& i, const char* option, const char* what) -> const std::string* {
    if (i + 1 == arguments.size()) {
      result.error = std::string(option) + " needs " + what;
      return nullptr;
    }
    return &arguments[++i];
  };
  const auto refuse = [&](const std::string& option, const char* what, const std::string& text) {
    result.error = option + " needs " + what + ", not " + Shown(text);
    return result;
  };
  // The number after the option at `i`, advancing i past it.
  const auto count = [&](std::size_t& i, const char* option, const char* what,
                         long long least) -> std::optional<long long> {
    if (i + 1 == arguments.size()) {
      result.error = std::string(option) + " needs " + what;
      return std::nullopt;
    }
    const std::string& text = arguments[++i];
    const std::optional<long long> value = ParseCount(text);
    if (!value || *value < least) {
      result.error = std::string(option) + " needs " + what + " of " + std::to_string(least) + " or more, not " +
                     Shown(text);
      return std::nullopt;
    }
    return value;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool isOption = argument.size() > 1 && argument[0] == '-';
    if (!line.dirs.empty() && (isOption || !batch)) {
      result.error = (isOption ? "options go before the folders: " : "unexpected argument after the folder: ") +
                     QuotedName(argument);
      return result;
    }
    if (argument == "--help" || argument == "-h") {
      line.mode = CommandLine::Mode::kHelp;
      return result;
    }
    if (argument == "--version") {
      line.mode = CommandLine::Mode::kVersion;
      return result;
    }
    if (argument == "--batch") {
      batch = true;
    } else if (argument == "--check") {
      check = true;
    } else if (argument == "--no-views") {
      line.noViews = true;
      batchOnlyOptionsSeen = true;
    } else if (argument == "--max-steps") {
      line.maxSteps = count(i, "--max-steps", "a whole number of steps", 0);
      if (!line.maxSteps) return result;
      batchOnlyOptionsSeen = true;
    } else if (argument == "--jobs") {
      const std::optional<long long> jobs = count(i, "--jobs", "a whole number of folders", 1);
      if (!jobs) return result;
      // More threads than this would only wait for one another, each with
      // its stack.
      if (*jobs > kMaxJobs) {
        result.error = "--jobs needs a whole number of folders from 1 to " + std::to_string(kMaxJobs) + ", not " +
                       Shown(arguments[i]);
        return result;
      }
      line.jobs = static_cast<int>(*jobs);
      batchOnlyOptionsSeen = true;
    } else if (argument == "--speed") {
      if (i + 1 == arguments.size()) {
        result.error = "--speed needs a number of steps per second or max";
        return result;
      }
      const std::string& speed = arguments[++i];
      line.speed = Pace::Parse(speed);
      if (!line.speed) {
        result.error = "--speed needs a whole number of steps per second from 1 to 1000000 or max, not " + Shown(speed);
        return result;
      }
      windowOnlyOptionsSeen = true;
    } else if (argument == "--seed" || argument == "--seeds" || argument == "--range-noise" ||
               argument == "--out" || argument == "--export" || argument == "--odometry" ||
               argument == "--map-resolution") {
      const char* what = argument == "--seed"          ? "a whole number from 0 to 4294967295"
                         : argument == "--seeds"       ? "a range A-B of seeds from 0 to 4294967295 with A <= B"
                         : argument == "--range-noise" ? "a finite width of 0 or more"
                         : argument == "--out"         ? "a folder"
                         : argument == "--export"      ? "a comma list of tum, kitti, csv, map and bag"
                         : argument == "--odometry"    ? "four finite numbers of 0 or more, separated by commas"
                                                       : "a finite cell size above 0";
      const std::string* text = value(i, argument.c_str(), what);
      if (text == nullptr) return result;
      if (argument == "--seed") {
        const std::optional<std::uint32_t> seed = ParseSeed(*text);
        if (!seed) return refuse(argument, what, *text);
        line.seed = *seed;
        seedSeen = true;
        runOptionsSeen = true;
      } else if (argument == "--range-noise") {
        const std::optional<double> width = ParseWidth(*text);
        if (!width) return refuse(argument, what, *text);
        line.rangeNoise = *width;
        runOptionsSeen = true;
      } else if (argument == "--seeds") {
        line.seeds = ParseSeedRange(*text);
        if (!line.seeds) return refuse(argument, what, *text);
        if (static_cast<long long>(line.seeds->last) - line.seeds->first + 1 > kMaxSeedRuns) {
          result.error = "--seeds makes at most " + std::to_string(kMaxSeedRuns) + " runs, not " + Shown(*text);
          return result;
        }
        datasetOptionsSeen = true;
      } else if (argument == "--out") {
        if (text->empty()) return refuse(argument, what, *text);
        line.out = *text;
        datasetOptionsSeen = true;
      } else if (argument == "--export") {
        if (!ParseExports(*text, line.exports)) return refuse(argument, what, *text);
        datasetOptionsSeen = true;
      } else if (argument == "--odometry") {
        line.exports.odometry = ParseAlphas(*text);
        if (!line.exports.odometry) return refuse(argument, what, *text);
        datasetOptionsSeen = true;
      } else {
        const std::optional<double> resolution = ParseWidth(*text);
        if (!resolution || !(*resolution > 0.0)) return refuse(argument, what, *text);
        line.exports.mapResolution = *resolution;
        mapResolutionSeen = true;
        datasetOptionsSeen = true;
      }
    } else if (isOption) {
      result.error = "unknown option " + QuotedName(argument);
      return result;
    } else {
      line.dirs.push_back(argument);
    }
  }
  if (batch && check) {
    result.error = "--batch and --check do not go together";
    return result;
  }
  if (batchOnlyOptionsSeen && !batch) {
    result.error = "--max-steps, --no-views and --jobs go with --batch";
    return result;
  }
  if (windowOnlyOptionsSeen && (batch || check)) {
    result.error = "--speed goes with the window";
    return result;
  }
  if (runOptionsSeen && check) {
    result.error = "--check runs nothing: --seed and --range-noise go with --batch or the window";
    return result;
  }
  if (datasetOptionsSeen && !batch) {
    result.error = "--out, --seeds, --export, --odometry and --map-resolution go with --batch";
    return result;
  }
  if (line.seeds && seedSeen) {
    result.error = "--seed and --seeds do not go together";
    return result;
  }
  if (line.seeds && !line.out) {
    result.error = "--seeds needs --out: each run writes into OUT/<folder name>/seed-N/";
    return result;
  }
  if (mapResolutionSeen && !line.exports.map) {
    result.error = "--map-resolution goes with --export map";
    return result;
  }
  line.mode = batch ? CommandLine::Mode::kBatch : check ? CommandLine::Mode::kCheck : CommandLine::Mode::kWindow;
  return result;
}

std::string UsageText() {
  return "usage: norvo-simu [--speed N|max] [--seed N] [--range-noise A] [DIR]\n"
         "       norvo-simu --batch [--max-steps N] [--no-views] [--jobs N]\n"
         "                  [--seed N | --seeds A-B] [--range-noise A] [--out DIR]\n"
         "                  [--export LIST] [--odometry A1,A2,A3,A4]\n"
         "                  [--map-resolution R] [DIR...]\n"
         "       norvo-simu --check [DIR]\n"
         "       norvo-simu --help | --version\n"
         "\n"
         "Simulates the robot of DIR/auv.txt under the commands of DIR/controller.txt\n"
         "(DIR defaults to the current directory) and writes DIR/data.txt and the\n"
         "four views DIR/Im1.bmp to DIR/Im4.bmp.\n"
         "\n"
         "  (no option)      open the window; Start runs the simulation\n"
         "  --speed N|max    the window's pace: N steps per second, or as fast as\n"
         "                   possible; by default the pace chosen last time\n"
         "  --seed N         start the range noise from seed N, 0 to 4294967295\n"
         "                   (default 1, the program's usual noise)\n"
         "  --range-noise A  the width of the uniform range noise (default 1e-6;\n"
         "                   0 gives the exact distance)\n"
         "  --batch          make one run without a window and print a summary;\n"
         "                   with several folders, one run in each, each summary\n"
         "                   after its folder's name\n"
         "  --max-steps N    with --batch: end each run after N steps\n"
         "  --no-views       with --batch: draw nothing and save no bitmap\n"
         "  --jobs N         with --batch: make up to N runs at once (default 1)\n"
         "  --out DIR        with --batch: write into DIR (made if missing) instead\n"
         "                   of the scenario folder; with several folders into\n"
         "                   DIR/<folder name>/; a table of the runs in DIR/runs.csv\n"
         "  --seeds A-B      with --batch and --out: run every folder once per seed\n"
         "                   from A to B into DIR/<folder name>/seed-N/\n"
         "  --export LIST    with --batch: also write, beside data.txt, a comma\n"
         "                   list of tum (groundtruth.tum), kitti (groundtruth.kitti),\n"
         "                   csv (data.csv), map (map.pgm, map.yaml) and bag\n"
         "                   (data.bag, a ROS 1 bag; where built with ROS)\n"
         "  --odometry A1,A2,A3,A4\n"
         "                   with --batch: write odometry.tum and odometry.csv\n"
         "                   (and odometry.kitti with kitti), noisy odometry\n"
         "                   with these motion-model parameters\n"
         "  --map-resolution R\n"
         "                   with --export map: the cell size (default 0.05)\n"
         "  --check          list what the lenient reading of auv.txt and\n"
         "                   controller.txt supplied, dropped or changed; run nothing\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "Exit status: 0 done, 1 a file could not be read or written,\n"
         "2 bad command line, 3 --check found something, 129/130/143 stopped by\n"
         "SIGHUP/SIGINT/SIGTERM; for several runs, the worst of theirs.\n";
}

}  // namespace norvo
