#pragma once

#include <cstddef>
#include <vector>

#include "display/views.h"
#include "sim/auv.h"
#include "sim/controller.h"
#include "sim/step_sample.h"

namespace norvo {

// The steps of the runs drawn on the window's views since they were last
// fresh: one entry per Start, with the world and the command list it ran
// on, and every step's sample. From them the views of any step of the last
// run are drawn again, exactly as that run drew them, without running it
// again: the runs before it in full, then its first k steps.
class RunHistory {
 public:
  // Fresh views: nothing drawn on them yet.
  void Clear();
  // A Start on the views as they stand.
  void BeginRun(const auv& world, const controller& commands);
  void Add(const StepSample& step);

  // The steps of the last run; 0 before the first Start.
  long long Steps() const;
  // Step k of the last run, k from 1 to Steps().
  const StepSample& Sample(long long k) const;
  const std::vector<StepSample>& Samples() const;
  bool Empty() const { return runs_.empty(); }
  // The world and the command list the last run started from.
  const auv& World() const { return runs_.back().world; }
  const controller& Commands() const { return runs_.back().commands; }

  // Draws on `views` what the window's views showed after step k of the
  // last run (0: before its first step), brought up to date. `views` must
  // be fresh or left by an earlier call on this history since its last
  // Clear: a call for a later step of the same run draws only the steps in
  // between.
  void DrawUpTo(Views& views, long long k);
  // What `views` hold: the run and its steps drawn; none after Clear.
  long long DrawnSteps() const { return drawnSteps_; }

 private:
  struct Run {
    auv world;
    controller commands;
    std::vector<StepSample> samples;
  };
  void DrawSteps(Views& views, const Run& run, std::size_t from, std::size_t to);

  std::vector<Run> runs_;
  // How far the views of DrawUpTo are: the runs begun on them (bound), and
  // the steps of the last of those drawn.
  long long drawnRuns_ = 0;
  long long drawnSteps_ = 0;
};

}  // namespace norvo
