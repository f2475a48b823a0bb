#include "app/window/run_control.h"

namespace norvo {

const char* StateName(WindowState state) {
  switch (state) {
    case WindowState::kReady:
      return "Ready";
    case WindowState::kRunning:
      return "Running";
    case WindowState::kPaused:
      return "Paused";
    case WindowState::kDone:
      return "Done";
    case WindowState::kStopped:
      return "Stopped";
    case WindowState::kFailed:
      return "Failed";
  }
  return "";
}

Transition NextState(WindowState state, RunAction action) {
  const Transition stay{state, WindowTask::kNone};
  const bool running = state == WindowState::kRunning;
  const bool paused = state == WindowState::kPaused;
  if (running || paused) {
    switch (action) {
      case RunAction::kPause:
        return running ? Transition{WindowState::kPaused, WindowTask::kPauseRun}
                       : Transition{WindowState::kRunning, WindowTask::kResumeRun};
      case RunAction::kStep:
        // A step during a run pauses it first, as a frame advance does.
        return running ? Transition{WindowState::kPaused, WindowTask::kPauseRun}
                       : Transition{WindowState::kPaused, WindowTask::kStepRun};
      case RunAction::kStop:
        // The state follows when the run reports its end.
        return {state, WindowTask::kStopRun};
      case RunAction::kRunDone:
        return {WindowState::kDone, WindowTask::kNone};
      case RunAction::kRunStopped:
        return {WindowState::kStopped, WindowTask::kNone};
      case RunAction::kRunFailed:
        return {WindowState::kFailed, WindowTask::kNone};
      case RunAction::kStart:
      case RunAction::kReload:
      case RunAction::kOpen:
      case RunAction::kBackgroundClick:
      case RunAction::kLoaded:
        return stay;
    }
    return stay;
  }
  // Ready, or after a run: Done, Stopped, Failed.
  switch (action) {
    case RunAction::kStart:
      // Start is shown in Ready only, but a Start after a run starts one
      // too: the command list goes on from where the last run left it.
      return {WindowState::kRunning, WindowTask::kStartRun};
    case RunAction::kReload:
      return {state, WindowTask::kReload};
    case RunAction::kOpen:
      return {state, WindowTask::kOpenFolder};
    case RunAction::kBackgroundClick:
    case RunAction::kLoaded:
      return {WindowState::kReady, WindowTask::kNone};
    case RunAction::kPause:
    case RunAction::kStep:
    case RunAction::kStop:
    case RunAction::kRunDone:
    case RunAction::kRunStopped:
    case RunAction::kRunFailed:
      return stay;
  }
  return stay;
}

VisibleControls VisibleControlsIn(WindowState state) {
  const bool running = state == WindowState::kRunning;
  const bool paused = state == WindowState::kPaused;
  VisibleControls shown;
  shown.start = state == WindowState::kReady;
  shown.pause = running || paused;
  shown.step = paused;
  shown.stop = running || paused;
  shown.reload = !running && !paused;
  shown.open = !running && !paused;
  shown.resumeText = paused;
  return shown;
}

WindowTask RunControl::Apply(RunAction action) {
  const Transition transition = NextState(state_, action);
  state_ = transition.next;
  return transition.task;
}

}  // namespace norvo
