#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/batch/pace.h"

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
};

struct ParseResult {
  CommandLine commandLine;
  // One line naming the problem when the arguments are unusable.
  std::optional<std::string> error;
};

// norvo-simu [--speed N|max] [DIR]
// norvo-simu --batch [--max-steps N] [--no-views] [--jobs N] [DIR...]
// norvo-simu --check [DIR]
// norvo-simu --help | --version
// Options may come in any order before the folders. The folders are not
// checked here.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string UsageText();

}  // namespace norvo
