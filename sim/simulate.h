#pragma once

#include <functional>
#include <optional>
#include <string>

#include "sim/main_window_state.h"

namespace norvo {

// Bounds a caller may put on a run, which of itself ends only when the
// command list is done.
struct RunLimits {
  // The run ends after this many steps if the list is not done by then.
  std::optional<long long> maxSteps;
  // Polled after every complete step (its log line written); true ends the run.
  std::function<bool()> stopRequested;
};

enum class RunEnd {
  kCommandsDone,  // current reached count
  kMaxSteps,      // cut short by RunLimits::maxSteps
  kStopped,       // cut short by RunLimits::stopRequested
};

struct RunResult {
  long long steps = 0;
  RunEnd end = RunEnd::kCommandsDone;
  // Why data.txt could not be created or written, if it could not. The run
  // itself goes on without its log in that case.
  std::optional<std::string> logError;
};

// One run in the current directory: reloads window.robot from auv.txt,
// writes the header of data.txt, then steps the robot under
// window.commandList until every command is done, one log line per step.
// The command list is neither re-read nor reset, so a later run on a done
// list writes the header only. Throws FileError when auv.txt cannot be read,
// before data.txt is touched; an error thrown inside a step leaves a closed
// log holding every line completed before it.
RunResult Simulate(MainWindowState& window, const RunLimits& limits = {});

}  // namespace norvo
