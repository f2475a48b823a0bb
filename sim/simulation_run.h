#pragma once

#include <optional>
#include <string>

#include "sim/log_file.h"
#include "sim/main_window_state.h"
#include "sim/simulate.h"

namespace norvo {

// One run, taken a step at a time, for a caller that drives the steps from
// its own loop (the window's event loop, a limit on the steps). Simulate is
// the loop that runs it to its end.
//
// Construction reloads window.robot from auv.txt, creates data.txt and
// writes its header; Step makes one step and writes its line; Finish
// closes the log. Form1 is bound to `window` from construction until the
// run is destroyed, so no step can reach a state that is gone.
class SimulationRun {
 public:
  // Throws FileError when auv.txt cannot be read, before data.txt is
  // touched. A data.txt that cannot be created is not thrown: the run goes
  // on and LogError() tells.
  explicit SimulationRun(MainWindowState& window);
  SimulationRun(const SimulationRun&) = delete;
  SimulationRun& operator=(const SimulationRun&) = delete;

  // True once the controller's current command has reached its count.
  bool CommandsDone() const;
  // One step: k + 1, the robot's step (range, views, motion), the
  // controller's update and the step's log line. Precondition: not
  // CommandsDone(). An error thrown inside (by the views) leaves the log
  // with every line completed before it.
  void Step();
  // Hands the log's lines so far to the file, for a run that waits.
  void FlushLog() { logFile_.Flush(); }
  // Closes the log and says how the run ended. Later calls return the same.
  RunResult Finish(RunEnd end);

  long long steps() const { return k_; }
  // The inputs that the next step applies, and the range measured by the
  // last step (0 before the first).
  double u1() const { return u1_; }
  double u2() const { return u2_; }
  double d() const { return d_; }
  // Known as soon as the log fails: "cannot create data.txt: ...".
  const std::optional<std::string>& LogError() const { return logFile_.Error(); }

 private:
  MainWindowState& window_;
  Form1Binding binding_;
  LogFile logFile_;
  long long k_ = 0;
  // The first step applies zero inputs; later steps apply what the previous
  // step's Update produced.
  double u1_ = 0.0;
  double u2_ = 0.0;
  double d_ = 0.0;
  std::optional<RunResult> result_;
};

}  // namespace norvo
