#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/batch/pace.h"
#include "app/window/readout.h"
#include "app/batch/start.h"
#include "sim/simulation_run.h"

namespace norvo {

// One Start's run in the window, driven from the event loop: a timer runs
// a slice of steps at a time, as many as the pace owes or, as fast as
// possible, as many as fit in a slice, so that the window goes on taking
// input, repainting and answering close requests between steps. Steps are
// made only by the slices and Step(), never two at a time.
//
// The run ends by itself when the command list is done, or by Stop(); it
// then closes the log, saves the views and calls `ended` once. `frame` is
// called when the screen should show the views: at most about sixty times
// a second, and at every pause, step and end.
class WindowRun {
 public:
  struct Hooks {
    std::function<void()> frame;
    std::function<void()> ended;
  };

  // PrepareStart, then the run's start (auv.txt read, data.txt created).
  // Throws FileError when auv.txt cannot be read; nothing is running then.
  WindowRun(MainWindowState& window, Views& views, Pace pace, Hooks hooks);
  ~WindowRun();
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  void SetPace(Pace pace);
  // Holds the steps, with the log's lines so far in the file.
  void Pause();
  void Resume();
  // One step while paused.
  void Step();
  // Ends the run now, between two steps, as a close request does.
  void Stop();

  bool Paused() const { return paused_; }
  bool Ended() const { return outcome_.has_value(); }
  RunPosition Position() const;
  // Known as soon as the log fails, before the run ends.
  std::optional<std::string> LogError() const;

  // Once ended: the run's result and the saved views, or the error that
  // ended it (thrown by a step).
  const std::optional<StartOutcome>& Outcome() const { return outcome_; }
  const std::optional<std::string>& StepError() const { return stepError_; }

 private:
  void Slice();
  // One step; false when it threw, and the run has then ended.
  bool StepOnce();
  void End(RunEnd end);
  void Mark();
  void Frame();

  MainWindowState& window_;
  Views& views_;
  Pace pace_;
  Hooks hooks_;
  std::unique_ptr<SimulationRun> run_;
  QTimer timer_;
  // Since the pace was set or the run resumed, and the steps made since.
  QElapsedTimer sinceMark_;
  long long stepsSinceMark_ = 0;
  QElapsedTimer sinceFrame_;
  bool paused_ = false;
  RunPosition last_;
  std::optional<StartOutcome> outcome_;
  std::optional<std::string> stepError_;
};

}  // namespace norvo
