#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/common/pace.h"
#include "app/common/saved_views.h"
#include "app/window/readout.h"
#include "display/views.h"
#include "sim/runner.h"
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
// a second, and at every pause, step and end. The run, with its robot,
// its command list and its noise generator as it leaves them, stays
// readable after its end.
class WindowRun {
 public:
  struct Hooks {
    std::function<void()> frame;
    std::function<void()> ended;
    // Every step's sample, as it is made, before the frame that shows it.
    std::function<void(const StepSample&)> step;
  };

  // The views' frames bound, then the run's start: data.txt created in
  // `folder`, where the views are saved at the end. The arguments are
  // those of SimulationRun's.
  WindowRun(auv world, controller commands, NoiseGenerator noise, std::filesystem::path folder, Views& views,
            Pace pace, Hooks hooks, RunSettings settings = {});
  ~WindowRun();
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  void SetPace(Pace pace);
  // Each step drawn in full (Views::UpdateViewsEagerly) rather than with
  // part of it left for later: the same pictures, more drawing. For
  // measuring the two side by side.
  void DrawEveryStepInFull(bool inFull) { inFull_ = inFull; }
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
  const std::optional<Error>& LogError() const { return run_->LogError(); }
  const SimulationRun& run() const { return *run_; }

  // Once ended: the run's result and the saved views, or the error that
  // ended it (thrown by a step).
  const std::optional<StartOutcome>& Outcome() const { return outcome_; }
  const std::optional<Error>& StepError() const { return stepError_; }

 private:
  void Slice();
  // Steps within `budget`; false when one threw, and the run has then
  // ended.
  bool Steps(const RunBudget& budget);
  void End();
  void Mark();
  void Frame();

  std::filesystem::path folder_;
  Views& views_;
  Pace pace_;
  Hooks hooks_;
  std::unique_ptr<SimulationRun> run_;
  std::unique_ptr<Runner> runner_;
  QTimer timer_;
  // Since the pace was set or the run resumed, and the steps made since.
  QElapsedTimer sinceMark_;
  long long stepsSinceMark_ = 0;
  QElapsedTimer sinceFrame_;
  bool paused_ = false;
  bool inFull_ = false;
  RunPosition last_;
  std::optional<StartOutcome> outcome_;
  std::optional<Error> stepError_;
};

}  // namespace norvo
