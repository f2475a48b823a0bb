#include "sim/runner.h"

#include <algorithm>
#include <utility>

#include "sim/simulation_run.h"

namespace norvo {

Runner::Runner(SimulationRun& run, RunLimits limits) : run_(run), limits_(std::move(limits)) {
  if (limits_.stopCheckEvery < 1) limits_.stopCheckEvery = 1;
}

void Runner::Observe(Observer observer) { observers_.push_back(std::move(observer)); }

std::optional<RunEnd> Runner::End() const {
  if (run_.CommandsDone()) return RunEnd::kCommandsDone;
  if (stopped_) return RunEnd::kStopped;
  if (limits_.maxSteps && run_.steps() >= *limits_.maxSteps) return RunEnd::kMaxSteps;
  return std::nullopt;
}

bool Runner::StepOnce() {
  if (Ended()) return false;
  const StepSample step = run_.Step();
  for (const Observer& observer : observers_) observer(step);
  if (limits_.stopRequested && !run_.CommandsDone() && step.k % limits_.stopCheckEvery == 0 &&
      limits_.stopRequested()) {
    stopped_ = true;
  }
  return true;
}

long long Runner::RunFor(const RunBudget& budget) {
  long long made = 0;
  if (!budget.deadline) {
    while (made < budget.steps && StepOnce()) ++made;
    return made;
  }
  // Reading the clock costs about what a step in the world does, so after
  // the first reading it is read only after every `stride` steps: the
  // stride doubles while one takes less than kStrideTime and halves when
  // one takes more, so that a budget overshoots its deadline by about
  // kStrideTime, or one step where a single step takes longer.
  using Clock = std::chrono::steady_clock;
  constexpr auto kStrideTime = std::chrono::microseconds(250);
  constexpr long long kMaxStride = 1024;
  Clock::time_point read = Clock::now();
  long long stride = 1;
  while (made < budget.steps && read < *budget.deadline) {
    const long long end = made + std::min(stride, budget.steps - made);
    for (; made < end; ++made) {
      if (!StepOnce()) return made;
    }
    const Clock::time_point now = Clock::now();
    stride = now - read < kStrideTime ? std::min(2 * stride, kMaxStride) : std::max(stride / 2, 1LL);
    read = now;
  }
  return made;
}

RunResult Runner::RunToEnd() {
  try {
    while (StepOnce()) {
    }
  } catch (...) {
    Finish();
    throw;
  }
  return Finish();
}

RunResult Runner::Finish() { return run_.Finish(End().value_or(RunEnd::kStopped)); }

}  // namespace norvo
