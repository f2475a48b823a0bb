#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/error.h"
#include "sim/simulate.h"

namespace norvo {

// How a run ended, as far as its messages tell: the batch run and the
// window word them alike.
struct EndedRun {
  RunResult run;
  // What stopped a run that was cut short by RunEnd::kStopped: "SIGINT",
  // "SIGTERM", "SIGHUP", "Stop", "closing the window".
  std::string stoppedBy;
  // An error thrown by a step (std::bad_alloc, say), which ended the run.
  std::optional<Error> stepError;
  // Why each bitmap that could not be written was not.
  std::vector<Error> saveErrors;
  // The command list where the run ended: the index of its current command
  // (from 0) and its count.
  int current = 0;
  int count = 0;
};

// One thing to tell about a run.
struct RunMessage {
  // The line for standard error, without the program's prefix.
  std::string line;
  // What the window's error box shows; empty for a note that has no box
  // (where a run was cut short).
  std::string box;
  // A failure: the run's exit status is then kExitFileError.
  bool failure = false;
};

// In the order they are told: where a run that was cut short ended (not
// for one that a step's error ended), then the step's error, the log's and
// the bitmaps'.
std::vector<RunMessage> RunMessages(const EndedRun& ended);

// Whether any of `messages` is a failure.
bool AnyFailure(const std::vector<RunMessage>& messages);

// "after 57 steps, at command 2 of 7": where a run was cut short.
std::string WhereRunEnded(long long steps, int current, int count);

}  // namespace norvo
