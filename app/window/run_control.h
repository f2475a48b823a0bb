#pragma once

namespace norvo {

// The window's states. Ready, Running and Done are those of a click on
// Start; Paused, Stopped and Failed are what the run controls and errors
// add: Stopped is a run cut short by Stop, a close request or a signal,
// Failed a run that met a file error (auv.txt at Start, data.txt, a bitmap
// or an error thrown by a step).
enum class WindowState { kReady, kRunning, kPaused, kDone, kStopped, kFailed };

const char* StateName(WindowState state);

// What moves the window from one state to the next: the person's actions
// first, then what the run and the loading of a folder report back.
enum class RunAction {
  kStart,
  // Pause while running, Resume while paused.
  kPause,
  kStep,
  kStop,
  kReload,
  kOpen,
  // A click on the window's own background.
  kBackgroundClick,
  // The run has ended: its command list done, cut short, or failed.
  kRunDone,
  kRunStopped,
  kRunFailed,
  // Reload or Open has read both files of its folder. A load that fails
  // reports nothing: the window stays as it was.
  kLoaded,
};

// What the window must do for an action, after it has taken the new state.
enum class WindowTask {
  kNone,
  // Read auv.txt and start a run; a world that cannot be read is then
  // reported as kRunFailed.
  kStartRun,
  kPauseRun,
  kResumeRun,
  // One step of the paused run.
  kStepRun,
  // End the run between two steps; its end is reported as kRunDone,
  // kRunStopped or kRunFailed.
  kStopRun,
  // Read both files of the folder again (Reload) or of another one (Open);
  // a load that succeeds is reported as kLoaded.
  kReload,
  kOpenFolder,
};

struct Transition {
  WindowState next;
  WindowTask task;
  bool operator==(const Transition&) const = default;
};

// The state that `action` leads to from `state`, and the window's task. An
// action that does not apply in a state (Pause in Ready, Reload during a
// run) leaves it with no task.
Transition NextState(WindowState state, RunAction action);

// What the window shows in a state.
struct VisibleControls {
  // Start is shown in Ready only; the run's keys (Space, the step keys,
  // Escape) act while a run goes on, paused or not.
  bool start = false;
  bool pause = false;
  bool step = false;
  bool stop = false;
  bool reload = false;
  bool open = false;
  // Pause reads Resume.
  bool resumeText = false;
  bool operator==(const VisibleControls&) const = default;
};

VisibleControls VisibleControlsIn(WindowState state);

// The run control of the window, free of widgets: it holds the state and
// says, for each action, what the window must do. The window carries the
// task out after Apply returns, and reports the run's end and a finished
// load back as actions.
class RunControl {
 public:
  WindowState state() const { return state_; }
  // A run is going on, paused or not.
  bool RunGoesOn() const { return state_ == WindowState::kRunning || state_ == WindowState::kPaused; }
  VisibleControls Visible() const { return VisibleControlsIn(state_); }
  // Takes the next state and returns the window's task.
  WindowTask Apply(RunAction action);

 private:
  WindowState state_ = WindowState::kReady;
};

}  // namespace norvo
