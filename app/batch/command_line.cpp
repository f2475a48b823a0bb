/*
 * Turns the argument list into a CommandLine, or into one line of error text, in a single pass
 * from left to right. Values are stored as their options are met, while local flags remember which
 * kinds were seen. Whether those kinds fit together is judged after the loop, so "--jobs 2
 * --batch" is as good as "--batch --jobs 2". The first problem ends the parse and leaves the
 * CommandLine partly filled, so a caller has to look at the error before using it.
 */
#include "app/batch/command_line.h"

#include <algorithm>
#include <charconv>

namespace norvo {
namespace {

// The whole text must be one decimal number: "12x" stops short of the end, "" and "+5" do not
// parse, and a number too large for long long comes back as an error code. "-5" parses and is then
// refused by its sign.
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
  // The number after the option at `i`, advancing i past it.
  const auto count = [&](std::size_t& i, const char* option, const char* what,
                         long long least) -> std::optional<long long> {
    if (i + 1 == arguments.size()) {
      result.error = std::string(option) + " needs " + what;
      return std::nullopt;
    }
    // The next argument is the value whatever it looks like, so "--max-steps --batch" complains
    // about '--batch' instead of reading it as an option.
    const std::string& text = arguments[++i];
    const std::optional<long long> value = ParseCount(text);
    if (!value || *value < least) {
      result.error = std::string(option) + " needs " + what + " of " + std::to_string(least) + " or more, not '" +
                     text + "'";
      return std::nullopt;
    }
    return value;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument count as folders.
    const bool isOption = argument.size() > 1 && argument[0] == '-';
    // No option can follow a folder, so `batch` is settled when the first folder is met. "--batch
    // a b" gives two folders, while "a b" is refused at b.
    if (!line.dirs.empty() && (isOption || !batch)) {
      result.error = (isOption ? "options go before the folders: " : "unexpected argument after the folder: ") +
                     argument;
      return result;
    }
    // Returns at once, ahead of the checks after the loop: "--batch --check --help" still shows
    // the help. An error in an earlier argument wins over it.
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
      // On failure `count` has already written the error, so an empty result only has to end the
      // parse. 0 is a valid limit and differs from none.
      line.maxSteps = count(i, "--max-steps", "a whole number of steps", 0);
      if (!line.maxSteps) return result;
      batchOnlyOptionsSeen = true;
    } else if (argument == "--jobs") {
      const std::optional<long long> jobs = count(i, "--jobs", "a whole number of folders", 1);
      if (!jobs) return result;
      // More processes than this would only wait for one another.
      line.jobs = static_cast<int>(std::min(*jobs, 4096LL));
      batchOnlyOptionsSeen = true;
    } else if (argument == "--speed") {
      if (i + 1 == arguments.size()) {
        result.error = "--speed needs a number of steps per second or max";
        return result;
      }
      const std::string& speed = arguments[++i];
      line.speed = Pace::Parse(speed);
      if (!line.speed) {
        result.error = "--speed needs a whole number of steps per second from 1 to 1000000 or max, not '" + speed + "'";
        return result;
      }
      windowOnlyOptionsSeen = true;
    } else if (isOption) {
      result.error = "unknown option " + argument;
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
  // Both flags cannot be set here, so the order of the two tests does not matter.
  line.mode = batch ? CommandLine::Mode::kBatch : check ? CommandLine::Mode::kCheck : CommandLine::Mode::kWindow;
  return result;
}

std::string UsageText() {
  return "usage: norvo-simu [--speed N|max] [DIR]\n"
         "       norvo-simu --batch [--max-steps N] [--no-views] [--jobs N] [DIR...]\n"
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
         "  --batch          make one run without a window and print a summary;\n"
         "                   with several folders, one run in each, each summary\n"
         "                   after its folder's name\n"
         "  --max-steps N    with --batch: end each run after N steps\n"
         "  --no-views       with --batch: draw nothing and save no bitmap\n"
         "  --jobs N         with --batch: run up to N folders at once (default 1)\n"
         "  --check          list what the lenient reading of auv.txt and\n"
         "                   controller.txt supplied, dropped or changed; run nothing\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "Exit status: 0 done, 1 a file could not be read or written,\n"
         "2 bad command line, 3 --check found something, 130/143 stopped by\n"
         "SIGINT/SIGTERM; for several folders, the worst of theirs.\n";
}

}  // namespace norvo
