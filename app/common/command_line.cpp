#include "app/common/command_line.h"

#include <array>
#include <string_view>

#include "app/common/quoted_name.h"

namespace norvo {
namespace {

// An argument as a message shows it: in single quotes, or in the $'...'
// form where it holds a control character, so that it makes no line of
// its own.
std::string ArgumentInMessage(const std::string& argument) {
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

// Where an option may be given.
enum ModeSet : unsigned { kInWindow = 1, kInBatch = 2, kInCheck = 4 };

// The options that may be given only in some modes, by what their refusal
// tells, in the order the refusals are looked for. The message is the list
// of the group's options given between its two parts.
enum class Group { kAny, kBatchLimits, kWindowOnly, kRunNoise, kOutput, kDataset };
struct GroupRule {
  Group group;
  unsigned modes;
  std::string_view before;
  std::string_view after;
};
constexpr std::array<GroupRule, 5> kGroupRules = {{
    {Group::kBatchLimits, kInBatch, "", " go with --batch"},
    {Group::kWindowOnly, kInWindow, "", " goes with the window"},
    {Group::kRunNoise, kInBatch | kInWindow, "--check runs nothing: ", " go with --batch or the window"},
    {Group::kOutput, kInBatch | kInWindow, "--check writes nothing: ", " goes with --batch or the window"},
    {Group::kDataset, kInBatch, "", " go with --batch"},
}};

// What taking an option's value gives: kTaken, kRefused (the message is
// "OPTION needs <needs>, not 'VALUE'"), or a message of its own.
struct Taken {
  bool ok = true;
  std::string message;
};
const Taken kTaken{};
const Taken kRefused{false, {}};

// One option: its name, what follows it (empty for a flag), where it
// goes, what its value must be, how the value is taken into the command
// line, and its lines in --help (continued lines after '\n').
struct Option {
  std::string_view name;
  std::string_view argument;
  Group group;
  std::string needs;
  Taken (*take)(const std::string& value, CommandLine& line);
  std::string help;
};

Taken Check(bool usable) { return usable ? kTaken : kRefused; }

// In the order --help lists them. --batch and --check set the mode, and
// --help, -h and --version end the parsing; they take nothing here.
const Option kOptions[] = {
    {"--speed", "N|max", Group::kWindowOnly,
     "a whole number of steps per second from 1 to " + std::to_string(Pace::kMostStepsPerSecond) + " or max",
     [](const std::string& value, CommandLine& line) {
       line.speed = Pace::Parse(value);
       return Check(line.speed.has_value());
     },
     "the window's pace: N steps per second, or as fast as\npossible; by default the pace chosen last time"},
    {"--seed", "N", Group::kRunNoise, std::string(kSeedNeeds),
     [](const std::string& value, CommandLine& line) {
       const std::optional<std::uint32_t> seed = ParseSeed(value);
       line.seed = seed.value_or(line.seed);
       return Check(seed.has_value());
     },
     "start the range noise from seed N, 0 to 4294967295\n(default " + std::to_string(kDefaultSeed) +
         ", the program's usual noise)"},
    {"--range-noise", "A", Group::kRunNoise, std::string(kRangeNoiseNeeds),
     [](const std::string& value, CommandLine& line) {
       const std::optional<double> width = ParseWidth(value);
       line.rangeNoise = width.value_or(line.rangeNoise);
       return Check(width.has_value());
     },
     "the width of the uniform range noise (default 1e-6;\n0 gives the exact distance)"},
    {"--batch", "", Group::kAny, "", nullptr,
     "make one run without a window and print a summary;\nwith several folders, one run in each, each summary\n"
     "after its folder's name"},
    {"--max-steps", "N", Group::kBatchLimits, std::string(kMaxStepsNeeds),
     [](const std::string& value, CommandLine& line) {
       line.maxSteps = ParseMaxSteps(value);
       return Check(line.maxSteps.has_value());
     },
     "with --batch: end each run after N steps"},
    {"--no-views", "", Group::kBatchLimits, "",
     [](const std::string&, CommandLine& line) {
       line.noViews = true;
       return kTaken;
     },
     "with --batch: draw nothing and save no bitmap"},
    // More threads than kMaxJobs would only wait for one another, each
    // with its stack.
    {"--jobs", "N", Group::kBatchLimits, "a whole number of folders from 1 to " + std::to_string(kMaxJobs),
     [](const std::string& value, CommandLine& line) {
       const std::optional<long long> jobs = ParseWholeNumber(value);
       if (!jobs || *jobs < 1 || *jobs > kMaxJobs) return kRefused;
       line.jobs = static_cast<int>(*jobs);
       return kTaken;
     },
     "with --batch: make up to N runs at once (default 1)"},
    {"--out", "DIR", Group::kOutput, "a folder",
     [](const std::string& value, CommandLine& line) {
       if (value.empty()) return kRefused;
       line.out = value;
       return kTaken;
     },
     "write data.txt, the bitmaps and the window's saves\ninto DIR (made if missing) instead of the scenario\n"
     "folder; with --batch and several folders into\nDIR/<folder name>/, and a table of the runs in\n"
     "DIR/runs.csv"},
    {"--seeds", "A-B", Group::kDataset, "a range A-B of seeds from 0 to 4294967295 with A <= B",
     [](const std::string& value, CommandLine& line) {
       line.seeds = ParseSeedRange(value);
       if (!line.seeds) return kRefused;
       if (static_cast<long long>(line.seeds->last) - line.seeds->first + 1 > kMaxSeedRuns) {
         return Taken{false, "--seeds makes at most " + std::to_string(kMaxSeedRuns) + " runs, not " + ArgumentInMessage(value)};
       }
       return kTaken;
     },
     "with --batch and --out: run every folder once per seed\nfrom A to B into DIR/<folder name>/seed-N/"},
    {"--export", "LIST", Group::kDataset, "a comma list of tum, kitti, csv, map and bag",
     [](const std::string& value, CommandLine& line) { return Check(ParseExports(value, line.exports)); },
     "with --batch: also write, beside data.txt, a comma\nlist of tum (groundtruth.tum), kitti (groundtruth.kitti),\n"
     "csv (data.csv), map (map.pgm, map.yaml) and bag\n(data.bag, a ROS 1 bag; where built with ROS)"},
    {"--odometry", "A1,A2,A3,A4", Group::kDataset, "four finite numbers of 0 or more, separated by commas",
     [](const std::string& value, CommandLine& line) {
       line.exports.odometry = ParseAlphas(value);
       return Check(line.exports.odometry.has_value());
     },
     "with --batch: write odometry.tum and odometry.csv\n(and odometry.kitti with kitti), noisy odometry\n"
     "with these motion-model parameters"},
    {"--map-resolution", "R", Group::kDataset, "a finite cell size above 0",
     [](const std::string& value, CommandLine& line) {
       const std::optional<double> resolution = ParseWidth(value);
       if (!resolution || !(*resolution > 0.0)) return kRefused;
       line.exports.mapResolution = *resolution;
       return kTaken;
     },
     "with --export map: the cell size (default 0.05)"},
    {"--check", "", Group::kAny, "", nullptr,
     "list what the lenient reading of auv.txt and\ncontroller.txt supplied, dropped or changed; run nothing"},
    {"--help", "", Group::kAny, "", nullptr, "show this text"},
    {"--version", "", Group::kAny, "", nullptr, "show the version"},
};
constexpr std::size_t kOptionCount = std::size(kOptions);

// The index in kOptions of `name`; kOptionCount for none.
std::size_t OptionIndex(std::string_view name) {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    if (kOptions[i].name == name) return i;
  }
  return kOptionCount;
}

// Which options were given, by their index in kOptions.
class Given {
 public:
  void Add(std::size_t index) { given_[index] = true; }
  bool Has(std::string_view name) const { return given_[OptionIndex(name)]; }
  bool Has(std::size_t index) const { return given_[index]; }

 private:
  std::array<bool, kOptionCount + 1> given_{};
};

// What one given option needs of the others, looked for in this order
// once every group is where it may be.
struct Relation {
  std::string_view option;
  bool (*holds)(const Given& given, const CommandLine& line);
  std::string_view message;
};
const Relation kRelations[] = {
    {"--seed", [](const Given& given, const CommandLine&) { return !given.Has("--seeds"); },
     "--seed and --seeds do not go together"},
    {"--seeds", [](const Given& given, const CommandLine&) { return given.Has("--out"); },
     "--seeds needs --out: each run writes into OUT/<folder name>/seed-N/"},
    {"--map-resolution", [](const Given&, const CommandLine& line) { return line.exports.map; },
     "--map-resolution goes with --export map"},
};

// "a", "a and b", "a, b and c": the options of `group`, in table order.
std::string GroupList(Group group) {
  std::vector<std::string_view> names;
  for (const Option& option : kOptions) {
    if (option.group == group) names.push_back(option.name);
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseResult result;
  CommandLine& line = result.commandLine;
  Given given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool isOption = argument.size() > 1 && argument[0] == '-';
    if (!line.dirs.empty() && (isOption || !given.Has("--batch"))) {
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
    if (!isOption) {
      line.dirs.push_back(argument);
      continue;
    }
    const std::size_t index = OptionIndex(argument);
    if (index == kOptionCount) {
      result.error = "unknown option " + QuotedName(argument);
      return result;
    }
    const Option& option = kOptions[index];
    given.Add(index);
    if (option.take == nullptr) continue;
    std::string value;
    if (!option.argument.empty()) {
      if (i + 1 == arguments.size()) {
        result.error = std::string(option.name) + " needs " + option.needs;
        return result;
      }
      value = arguments[++i];
    }
    const Taken taken = option.take(value, line);
    if (!taken.ok) {
      result.error = !taken.message.empty() ? taken.message
                                            : std::string(option.name) + " needs " + option.needs + ", not " +
                                                  ArgumentInMessage(value);
      return result;
    }
  }
  if (given.Has("--batch") && given.Has("--check")) {
    result.error = "--batch and --check do not go together";
    return result;
  }
  const unsigned mode = given.Has("--batch") ? kInBatch : given.Has("--check") ? kInCheck : kInWindow;
  for (const GroupRule& rule : kGroupRules) {
    if ((rule.modes & mode) != 0) continue;
    for (std::size_t i = 0; i < kOptionCount; ++i) {
      if (kOptions[i].group == rule.group && given.Has(i)) {
        result.error = std::string(rule.before) + GroupList(rule.group) + std::string(rule.after);
        return result;
      }
    }
  }
  for (const Relation& relation : kRelations) {
    if (given.Has(relation.option) && !relation.holds(given, line)) {
      result.error = std::string(relation.message);
      return result;
    }
  }
  line.mode = mode == kInBatch   ? CommandLine::Mode::kBatch
              : mode == kInCheck ? CommandLine::Mode::kCheck
                                 : CommandLine::Mode::kWindow;
  return result;
}

std::string UsageText() {
  // The options' column: two spaces, the option and what follows it, and
  // its text from here; an option too long for the column has its text
  // start on the next line.
  constexpr std::size_t kTextColumn = 19;
  const std::string indent(kTextColumn, ' ');
  std::string options = "  (no option)      open the window; Start runs the simulation\n";
  for (const Option& option : kOptions) {
    std::string head = "  ";
    head += option.name;
    if (!option.argument.empty()) (head += ' ') += option.argument;
    options += head + (head.size() + 1 < kTextColumn ? std::string(kTextColumn - head.size(), ' ') : "\n" + indent);
    for (const char c : option.help) options += c == '\n' ? "\n" + indent : std::string(1, c);
    options += '\n';
  }
  return "usage: norvo-simu [--speed N|max] [--seed N] [--range-noise A] [--out DIR] [DIR]\n"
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
         "\n" +
         options +
         "\n"
         "Exit status: 0 done, 1 a file could not be read or written,\n"
         "2 bad command line, 3 --check found something, 129/130/143 stopped by\n"
         "SIGHUP/SIGINT/SIGTERM; for several runs, the worst of theirs.\n";
}

}  // namespace norvo
