#include "app/window/run_history.h"

#include <algorithm>

#include "sim/runner.h"

namespace norvo {
namespace {

using Clock = std::chrono::steady_clock;

// Two steps further apart than this were made in different slices, with
// the event loop between them: not the cost of a step.
constexpr auto kSameSlice = std::chrono::milliseconds(2);
// Steps timed before the spacing follows their cost.
constexpr long long kTimedBeforeSpacing = 64;

}  // namespace

RunHistory::RunHistory(std::size_t checkpointBudget) : budget_(checkpointBudget) {}
RunHistory::~RunHistory() = default;

void RunHistory::Clear() {
  checkpoints_.clear();
  checkpoints_.shrink_to_fit();
  checkpointBytes_ = 0;
  costSpacing_ = kLeastSpacing;
  memorySpacing_ = kLeastSpacing;
  trace_.Clear();
  replay_.reset();
  drawnStep_ = -1;
  drawnSample_ = StepSample{};
  lastStep_.reset();
  stepSeconds_ = 0.0;
  timedSteps_ = 0;
}

void RunHistory::BeginRun(const SimulationRun& run, Views& views) {
  Clear();
  replay_ = std::make_unique<SimulationRun>(run, run.State());
  Keep(run, StepSample{}, views);
}

void RunHistory::Add(const StepSample& step, const SimulationRun& run, Views& views) {
  trace_.Add(step);
  const Clock::time_point now = Clock::now();
  if (lastStep_ && now - *lastStep_ < kSameSlice) {
    stepSeconds_ += std::chrono::duration<double>(now - *lastStep_).count();
    ++timedSteps_;
  }
  lastStep_ = now;
  if (step.k % kLeastSpacing != 0) return;
  if (timedSteps_ >= kTimedBeforeSpacing) {
    // The longest spacing that is stepped through in kReplaySeconds at the
    // cost of the steps just made: a run whose steps grow dearer (a robot
    // that leaves the world) gets denser checkpoints as it goes.
    const double stepsInTime = kReplaySeconds / (stepSeconds_ / static_cast<double>(timedSteps_));
    costSpacing_ = kLeastSpacing;
    while (static_cast<double>(costSpacing_) * 2 <= stepsInTime) costSpacing_ *= 2;
    stepSeconds_ = 0.0;
    timedSteps_ = 0;
  }
  if (step.k % Spacing() != 0) return;
  Keep(run, step, views);
  while (checkpointBytes_ > budget_ && checkpoints_.size() > 1) {
    // Every other checkpoint goes, and later ones come no closer.
    memorySpacing_ = 2 * Spacing();
    Thin();
  }
  // Keeping took its time; the next step is timed from here.
  lastStep_ = Clock::now();
}

void RunHistory::Keep(const SimulationRun& run, const StepSample& step, Views& views) {
  Checkpoint checkpoint{run.State(), step, PackedViews(views.Save())};
  checkpointBytes_ += checkpoint.views.Bytes();
  checkpoints_.push_back(std::move(checkpoint));
}

void RunHistory::Thin() {
  std::erase_if(checkpoints_, [this](const Checkpoint& c) { return c.state.steps % Spacing() != 0; });
  checkpointBytes_ = 0;
  for (const Checkpoint& checkpoint : checkpoints_) checkpointBytes_ += checkpoint.views.Bytes();
}

bool RunHistory::DrawTowards(Views& views, long long k, std::optional<Clock::time_point> deadline) {
  if (!replay_) return false;
  k = std::clamp<long long>(k, 0, Steps());
  // The last checkpoint at or before k.
  const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), k,
                                      [](long long step, const Checkpoint& c) { return step < c.state.steps; });
  const Checkpoint& from = *std::prev(after);
  if (drawnStep_ < 0 || drawnStep_ > k || from.state.steps > drawnStep_) {
    replay_->Restore(from.state);
    views.Restore(from.views.Unpack());
    drawnStep_ = from.state.steps;
    drawnSample_ = from.step;
  }
  if (drawnStep_ < k) {
    Runner runner(*replay_);
    runner.Observe(DrawingOn(views, *replay_));
    runner.Observe([this](const StepSample& step) {
      drawnSample_ = step;
      drawnStep_ = step.k;
    });
    runner.RunFor(RunBudget{k - drawnStep_, deadline});
  }
  if (drawnStep_ != k) return false;
  views.BringUpToDate();
  return true;
}

void RunHistory::ForEachStep(const std::function<void(const StepSample&)>& each) const {
  if (!replay_) return;
  SimulationRun again(*replay_, checkpoints_.front().state);
  Runner runner(again);
  runner.Observe(each);
  runner.RunFor(RunBudget{Steps(), std::nullopt});
}

}  // namespace norvo
