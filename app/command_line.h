#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/pace.h"

namespace norvo {

struct CommandLine {
  enum class Mode { kWindow, kBatch, kHelp, kVersion };
  Mode mode = Mode::kWindow;
  // The scenario folder; empty means the current directory.
  std::string dir;
  std::optional<long long> maxSteps;
  bool noViews = false;
  // The window's pace, from --speed; none for the one chosen last time.
  std::optional<Pace> speed;
};

struct ParseResult {
  CommandLine commandLine;
  // One line naming the problem when the arguments are unusable.
  std::optional<std::string> error;
};

// norvo-simu [--speed N|max] [DIR]
// norvo-simu --batch [--max-steps N] [--no-views] [DIR]
// norvo-simu --help | --version
// Options may come in any order before DIR. The folder is not checked here.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string UsageText();

}  // namespace norvo
