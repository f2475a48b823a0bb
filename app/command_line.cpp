/*
 * Turns the argument list into a filled CommandLine or a one-line error, in one pass from left to
 * right. Each option stores its value at once and, where it is tied to a mode, sets a flag. The
 * flags are compared with the mode only after the loop, since --batch may follow the options that
 * need it.
 */
#include "app/command_line.h"

#include <charconv>

namespace norvo {
namespace {

std::optional<long long> ParseCount(const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // An empty text or a number too large for long long shows in ec; "12x" stops at the x, leaving
  // ptr short of end. A minus sign is read, so "-5" gets as far as the test of value.
  if (ec != std::errc() || ptr != end || value < 0) return std::nullopt;
  return value;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseResult result;
  CommandLine& line = result.commandLine;
  bool batch = false;
  bool haveDir = false;
  bool batchOnlyOptionsSeen = false;
  bool windowOnlyOptionsSeen = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Tested before anything else, so that the folder ends the list: even --help after it is an
    // error.
    if (haveDir) {
      result.error = "unexpected argument after the folder: " + argument;
      return result;
    }
    // Returns past the checks below the loop, so "--no-views --help" shows the help without
    // --batch.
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
    } else if (argument == "--no-views") {
      line.noViews = true;
      batchOnlyOptionsSeen = true;
    } else if (argument == "--max-steps") {
      if (i + 1 == arguments.size()) {
        result.error = "--max-steps needs a number of steps";
        return result;
      }
      // The next argument is the value whatever it looks like: in "--max-steps --batch" the second
      // word is refused as a number and sets no mode.
      const std::string& count = arguments[++i];
      line.maxSteps = ParseCount(count);
      if (!line.maxSteps) {
        result.error = "--max-steps needs a whole number of steps of 0 or more, not '" + count + "'";
        return result;
      }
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
    } else if (argument.size() > 1 && argument[0] == '-') {
      result.error = "unknown option " + argument;
      return result;
    } else {
      // A lone "-" and an empty argument also land here; the empty one leaves dir empty, which
      // means the current directory.
      line.dir = argument;
      haveDir = true;
    }
  }
  if (batchOnlyOptionsSeen && !batch) {
    result.error = "--max-steps and --no-views go with --batch";
    return result;
  }
  if (windowOnlyOptionsSeen && batch) {
    result.error = "--speed goes with the window, not --batch";
    return result;
  }
  line.mode = batch ? CommandLine::Mode::kBatch : CommandLine::Mode::kWindow;
  return result;
}

// Written out by hand, so an option added to ParseCommandLine has to be added here too.
std::string UsageText() {
  return "usage: norvo-simu [--speed N|max] [DIR]\n"
         "       norvo-simu --batch [--max-steps N] [--no-views] [DIR]\n"
         "       norvo-simu --help | --version\n"
         "\n"
         "Simulates the robot of DIR/auv.txt under the commands of DIR/controller.txt\n"
         "(DIR defaults to the current directory) and writes DIR/data.txt and the\n"
         "four views DIR/Im1.bmp to DIR/Im4.bmp.\n"
         "\n"
         "  (no option)      open the window; Start runs the simulation\n"
         "  --speed N|max    the window's pace: N steps per second, or as fast as\n"
         "                   possible; by default the pace chosen last time\n"
         "  --batch          make one run without a window and print a summary\n"
         "  --max-steps N    with --batch: end the run after N steps\n"
         "  --no-views       with --batch: draw nothing and save no bitmap\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "Exit status: 0 done, 1 a file could not be read or written,\n"
         "2 bad command line, 130/143 stopped by SIGINT/SIGTERM.\n";
}

}  // namespace norvo
