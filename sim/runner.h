#pragma once

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "sim/simulate.h"
#include "sim/step_sample.h"

namespace norvo {

class SimulationRun;

// How much of a run one call of Runner::RunFor may make: at most `steps`
// steps, and, with a deadline, none begun after the clock was seen past
// it. The clock is read before the first step and then every few steps, as
// many as take about a quarter of a millisecond: a budget ends that much
// past its deadline at most, or one step past it where one step takes
// longer.
struct RunBudget {
  long long steps = std::numeric_limits<long long>::max();
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

// Drives one run, as an event loop drives its handlers: a step at a time
// (StepOnce), a budget of steps or time at a time (RunFor), or to the end
// (RunToEnd), and then Finish. Every step is handed to the observers, in
// the order they were added, before the limits are looked at: the views,
// the data set's files, the window's timeline, Python's columns. The batch
// run, the window and the Python module all step their runs through it, so
// that a run ends in one way wherever it runs.
//
// An error thrown by a step or an observer leaves the runner and its run
// as they were after the last complete step; Finish then ends it as
// stopped.
class Runner {
 public:
  using Observer = std::function<void(const StepSample&)>;

  // `run` must outlive the runner.
  explicit Runner(SimulationRun& run, RunLimits limits = {});

  void Observe(Observer observer);

  // One step, unless the run has ended: true when one was made.
  bool StepOnce();
  // Steps until the budget is spent or the run ends; the steps made.
  long long RunFor(const RunBudget& budget);
  // Steps until the run ends, then Finish. An error thrown by a step or an
  // observer is thrown on with the log closed, holding every line
  // completed before it.
  RunResult RunToEnd();

  // How the run has ended (the list done, its step limit met, a stop
  // asked for), or none while it goes on.
  std::optional<RunEnd> End() const;
  bool Ended() const { return End().has_value(); }
  // Ends the run as a stop would, between two steps.
  void Stop() { stopped_ = true; }
  // Closes the log and says how the run ended: as End() tells, or stopped
  // when it had not. Later calls return the same.
  RunResult Finish();

  SimulationRun& run() { return run_; }
  const SimulationRun& run() const { return run_; }

 private:
  SimulationRun& run_;
  RunLimits limits_;
  std::vector<Observer> observers_;
  bool stopped_ = false;
};

}  // namespace norvo
