#include "app/window/run_history.h"

#include <cassert>
#include <algorithm>

namespace norvo {
namespace {

const std::vector<StepSample> kNoSamples;

}  // namespace

void RunHistory::Clear() {
  runs_.clear();
  drawnRuns_ = 0;
  drawnSteps_ = 0;
}

void RunHistory::BeginRun(const auv& world, const controller& commands) {
  // Only the obstacles and the targets are drawn; the robot's state and the
  // command list's progress are the samples'.
  runs_.push_back(Run{world, commands, {}});
}

void RunHistory::Add(const StepSample& step) {
  assert(!runs_.empty());
  runs_.back().samples.push_back(step);
}

long long RunHistory::Steps() const {
  return runs_.empty() ? 0 : static_cast<long long>(runs_.back().samples.size());
}

const StepSample& RunHistory::Sample(long long k) const {
  return runs_.back().samples.at(static_cast<std::size_t>(k - 1));
}

const std::vector<StepSample>& RunHistory::Samples() const { return runs_.empty() ? kNoSamples : runs_.back().samples; }

void RunHistory::DrawSteps(Views& views, const Run& run, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) views.UpdateViews(run.world, run.commands, run.samples[i]);
}

void RunHistory::DrawUpTo(Views& views, long long k) {
  if (runs_.empty()) return;
  const auto runs = static_cast<long long>(runs_.size());
  // The last run's later steps on what is drawn, else from fresh views.
  if (drawnRuns_ != runs || drawnSteps_ > k) {
    views.Reset();
    drawnRuns_ = 0;
    drawnSteps_ = 0;
    for (const Run& run : runs_) {
      // What every Start does before its steps.
      views.Bind();
      ++drawnRuns_;
      if (drawnRuns_ == runs) break;
      DrawSteps(views, run, 0, run.samples.size());
    }
  }
  const Run& last = runs_.back();
  const auto to = static_cast<std::size_t>(std::clamp<long long>(k, 0, Steps()));
  DrawSteps(views, last, static_cast<std::size_t>(drawnSteps_), to);
  drawnSteps_ = static_cast<long long>(to);
  views.BringUpToDate();
}

}  // namespace norvo
