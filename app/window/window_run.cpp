#include "app/window/window_run.h"

#include <algorithm>
#include <exception>
#include <utility>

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
  if (run_->CommandsDone()) {
    End(RunEnd::kCommandsDone);
    return;
  }
  if (!StepOnce()) return;
  run_->FlushLog();
  if (run_->CommandsDone()) {
    End(RunEnd::kCommandsDone);
    return;
  }
  Frame();
}

void WindowRun::Stop() {
  if (Ended()) return;
  End(run_->CommandsDone() ? RunEnd::kCommandsDone : RunEnd::kStopped);
}

RunPosition WindowRun::Position() const { return last_; }

void WindowRun::Slice() {
  QElapsedTimer slice;
  slice.start();
  long long owed = 0;
  if (!pace_.AsFastAsPossible()) {
    owed = pace_.StepsDue(static_cast<double>(sinceMark_.nsecsElapsed()) * 1e-9, stepsSinceMark_);
  }
  while (!run_->CommandsDone()) {
    if (pace_.AsFastAsPossible() ? slice.elapsed() >= kSliceMs : owed == 0) break;
    if (!StepOnce()) return;
    --owed;
    if (!pace_.AsFastAsPossible() && slice.elapsed() >= kSliceMs) {
      // Behind the pace: drop what is owed rather than catch up in a burst.
      Mark();
      break;
    }
  }
  if (run_->CommandsDone()) {
    End(RunEnd::kCommandsDone);
    return;
  }
  if (sinceFrame_.elapsed() >= kFrameMs) Frame();
}

bool WindowRun::StepOnce() {
  try {
    StepSample step;
    if (inFull_) {
      step = run_->Step();
      views_.UpdateViewsEagerly(run_->robot(), run_->commands(), step);
    } else {
      step = StepAndDraw(*run_, &views_);
    }
    if (hooks_.step) hooks_.step(step);
  } catch (const std::exception& error) {
    stepError_ = error.what();
    End(RunEnd::kStopped);
    return false;
  }
  ++stepsSinceMark_;
  last_ = RunPosition{run_->steps(), run_->u1(), run_->u2(), run_->d()};
  return true;
}

void WindowRun::End(RunEnd end) {
  timer_.stop();
  StartOutcome outcome;
  outcome.run = run_->Finish(end);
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
