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
  // Folders of a batch run made at the same time, each in a process of its own.
  int jobs = 1;
  // Set by a multi-folder batch run for each of its folders: the file
  // descriptor to which the run reports its step count as it goes.
  std::optional<int> progressFd;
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
// checked here. --progress-fd FD (with --batch and one folder) is not
// shown in the usage: a multi-folder run passes it to its own children.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string UsageText();

}  // namespace norvo
