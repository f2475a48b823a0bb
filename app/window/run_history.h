#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/window/packed_views.h"
#include "app/window/run_trace.h"
#include "display/views.h"
#include "sim/run_state.h"
#include "sim/simulation_run.h"
#include "sim/step_sample.h"

namespace norvo {

// What the window keeps of the last run drawn on its views, to show any
// step of it again: checkpoints, each the run's state and the four views'
// pictures after a step, and the plots' trace. To show step k, the views
// of the nearest checkpoint at or before k are put back on a run of its
// own and the run steps on to k, drawing as the run drew: it is
// deterministic, so the pictures are those of `--batch --max-steps k`.
//
// Checkpoints come every Spacing() steps (a power of two, from 0). The
// spacing follows the cost of the last steps made, so that stepping from
// one checkpoint to the next costs about kReplaySeconds, and doubles
// whenever the checkpoints would take more than the budget, every other one
// then dropped and later ones never closer again: the memory stays bounded
// however long the run, and a very long run costs more per step shown.
class RunHistory {
 public:
  static constexpr std::size_t kCheckpointBudget = std::size_t{160} << 20;
  static constexpr double kReplaySeconds = 0.025;
  static constexpr long long kLeastSpacing = 256;

  // `checkpointBudget`: the bytes the checkpoints' pictures may take.
  explicit RunHistory(std::size_t checkpointBudget = kCheckpointBudget);
  ~RunHistory();
  RunHistory(const RunHistory&) = delete;
  RunHistory& operator=(const RunHistory&) = delete;

  // Fresh views: nothing kept.
  void Clear();
  // A Start: `run` before its first step and `views` as it is about to
  // draw on them (bound), on the pictures of the runs before. What was kept
  // of the run before goes.
  void BeginRun(const SimulationRun& run, Views& views);
  // Each step, once `views` have drawn it and `run` has made it.
  void Add(const StepSample& step, const SimulationRun& run, Views& views);

  bool Empty() const { return !replay_; }
  // The steps of the last run; 0 before the first Start.
  long long Steps() const { return trace_.Steps(); }
  const RunTrace& Trace() const { return trace_; }
  long long Spacing() const { return std::max(costSpacing_, memorySpacing_); }
  std::size_t Checkpoints() const { return checkpoints_.size(); }
  std::size_t CheckpointBytes() const { return checkpointBytes_; }

  // Draws on `views` towards step k of the last run (0: before its first
  // step), from the nearest checkpoint or from where it left them if that
  // is nearer, and brings them up to date once there. `views` must be
  // given only by calls on this history since its last BeginRun. Steps
  // until k or, when given, `deadline`; true once at k.
  bool DrawTowards(Views& views, long long k,
                   std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
  // Where DrawTowards has left its views; -1 for none yet.
  long long DrawnStep() const { return drawnStep_; }
  // The run as DrawTowards has left it: the pose, the command list's
  // place and the inputs after DrawnStep(); and that step's sample.
  const SimulationRun& Drawn() const { return *replay_; }
  const StepSample& DrawnSample() const { return drawnSample_; }

  // Every step of the last run made again from its start, without views,
  // handed to `each` in order.
  void ForEachStep(const std::function<void(const StepSample&)>& each) const;

 private:
  struct Checkpoint {
    RunState state;
    // The step that led to it (none at step 0), for the readout.
    StepSample step;
    PackedViews views;
  };
  void Keep(const SimulationRun& run, const StepSample& step, Views& views);
  // Drops the checkpoints that the spacing no longer falls on.
  void Thin();

  std::size_t budget_;
  std::vector<Checkpoint> checkpoints_;
  std::size_t checkpointBytes_ = 0;
  // The spacing of the checkpoints to come is the larger of what the cost
  // of a step asks for and what the budget allows.
  long long costSpacing_ = kLeastSpacing;
  long long memorySpacing_ = kLeastSpacing;
  RunTrace trace_;
  // The run of the steps drawn again: the last run's world and command
  // list, at DrawnStep().
  std::unique_ptr<SimulationRun> replay_;
  long long drawnStep_ = -1;
  StepSample drawnSample_;
  // The cost of the steps since the spacing was last worked out: the time
  // between two steps of one slice, summed, and their count.
  std::optional<std::chrono::steady_clock::time_point> lastStep_;
  double stepSeconds_ = 0.0;
  long long timedSteps_ = 0;
};

}  // namespace norvo
