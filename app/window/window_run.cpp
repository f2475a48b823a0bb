#include "app/window/window_run.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "sim/file_error.h"

namespace norvo {
namespace {

// Longest a slice may run steps for, in ms: the event loop is turned at
// least this often, so that input, repaints and close requests wait no
// longer.
constexpr qint64 kSliceMs = 12;
// Least time between two frames, in ms: about the refresh of a screen.
constexpr qint64 kFrameMs = 16;

}  // namespace

WindowRun::WindowRun(auv world, controller commands, NoiseGenerator noise, std::filesystem::path folder,
                     Views& views, Pace pace, Hooks hooks, RunSettings settings)
    : folder_(std::move(folder)), views_(views), pace_(pace), hooks_(std::move(hooks)) {
  views_.Bind();
  run_ = std::make_unique<SimulationRun>(std::move(world), std::move(commands), noise, folder_, settings);
  runner_ = std::make_unique<Runner>(*run_);
  runner_->Observe([this](const StepSample& step) {
    if (inFull_) {
      views_.UpdateViewsEagerly(run_->robot(), run_->commands(), step);
    } else {
      views_.UpdateViews(run_->robot(), run_->commands(), step);
    }
    if (hooks_.step) hooks_.step(step);
    ++stepsSinceMark_;
    last_ = RunPosition{run_->steps(), run_->u1(), run_->u2(), run_->d()};
  });
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Slice(); });
  sinceFrame_.start();
  SetPace(pace);
}

WindowRun::~WindowRun() = default;

void WindowRun::SetPace(Pace pace) {
  pace_ = pace;
  // At a number of steps per second, the timer fires often enough for the
  // steps to come evenly, and at least once a frame.
  const int interval = pace_.AsFastAsPossible() ? 0 : std::clamp(1000 / pace_.stepsPerSecond(), 1, int(kFrameMs));
  timer_.setInterval(interval);
  Mark();
  if (!paused_ && !Ended()) timer_.start();
}

void WindowRun::Pause() {
  if (paused_ || Ended()) return;
  paused_ = true;
  timer_.stop();
  run_->FlushLog();
  Frame();
}

void WindowRun::Resume() {
  if (!paused_ || Ended()) return;
  paused_ = false;
  Mark();
  timer_.start();
}

void WindowRun::Step() {
  if (!paused_ || Ended()) return;
  if (!runner_->Ended() && !Steps(RunBudget{1, std::nullopt})) return;
  run_->FlushLog();
  if (runner_->Ended()) {
    End();
    return;
  }
  Frame();
}

void WindowRun::Stop() {
  if (Ended()) return;
  runner_->Stop();
  End();
}

RunPosition WindowRun::Position() const { return last_; }

void WindowRun::Slice() {
  RunBudget budget;
  budget.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSliceMs);
  if (!pace_.AsFastAsPossible()) {
    budget.steps = pace_.StepsDue(static_cast<double>(sinceMark_.nsecsElapsed()) * 1e-9, stepsSinceMark_);
  }
  if (!Steps(budget)) return;
  // Behind the pace: what is owed and was not made in the slice is dropped
  // rather than caught up in a burst.
  if (!pace_.AsFastAsPossible() && !runner_->Ended() && std::chrono::steady_clock::now() >= *budget.deadline) Mark();
  if (runner_->Ended()) {
    End();
    return;
  }
  if (sinceFrame_.elapsed() >= kFrameMs) Frame();
}

bool WindowRun::Steps(const RunBudget& budget) {
  try {
    runner_->RunFor(budget);
  } catch (const std::exception& error) {
    stepError_ = ErrorOf(error);
    runner_->Stop();
    End();
    return false;
  }
  return true;
}

void WindowRun::End() {
  timer_.stop();
  StartOutcome outcome;
  outcome.run = runner_->Finish();
  // A run that a step's error ended saves nothing, as a failed Start.
  if (!stepError_) SaveViews(views_, folder_, outcome);
  outcome_ = std::move(outcome);
  Frame();
  if (hooks_.ended) hooks_.ended();
}

void WindowRun::Mark() {
  sinceMark_.start();
  stepsSinceMark_ = 0;
}

void WindowRun::Frame() {
  sinceFrame_.restart();
  if (hooks_.frame) hooks_.frame();
}

}  // namespace norvo
