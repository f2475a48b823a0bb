#pragma once

#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/common/pace.h"
#include "app/common/run_messages.h"
#include "app/window/readout.h"
#include "app/window/run_control.h"
#include "app/window/run_history.h"
#include "display/views.h"
#include "sim/folder_lock.h"
#include "sim/noise_generator.h"
#include "sim/range_sensor.h"
#include "sim/run_setup.h"
#include "sim/scenario/scenario.h"

namespace norvo {

class WindowRun;

// What the window shows and runs on, free of widgets: the scenario loaded
// from its folder, the sensor's noise, the run control's state and the run
// going on, the timeline's step and the readout's text. The window hands
// each action to it, and shows what it then holds.
//
// One noise generator lives with the session: each run borrows it and
// gives it back at its end, so that a plain next Start goes on with the
// sequence, while Reload and Open start it again from the seed.
class WindowSession {
 public:
  // What the window does when a run's frame is due and when it has ended
  // (EndRun is then to be called, from the hook).
  struct RunHooks {
    std::function<void()> frame;
    std::function<void()> ended;
  };
  // What Start, Reload and Open came to: not done in this state (no error),
  // done, or refused with the error to show, everything kept as it was.
  struct Outcome {
    bool applied = false;
    std::optional<std::string> error;
    bool Done() const { return applied && !error; }
  };
  // Where RequestStep has left the timeline.
  enum class TimelineRequest {
    // No run to show.
    kNone,
    // The last step, the views as they are: shown at once.
    kLastStep,
    // An earlier step, being drawn from the event loop.
    kDrawing,
  };

  // Reads `folder`'s controller.txt, then its auv.txt (the current
  // directory when empty); throws FileError when either cannot be read.
  explicit WindowSession(const std::filesystem::path& folder, Pace pace = {});
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // The scenario folder, absolute: what every run reads; and as the window
  // names it.
  const std::filesystem::path& folder() const { return folder_; }
  std::string ShownFolder() const;
  // The window's title: "Form1 — NAME", NAME the folder's last name (the
  // whole path for the root).
  std::string Title() const;
  // Where the runs write data.txt and the bitmaps, and where the saves and
  // exports are proposed, as --out does in batch: the scenario folder
  // unless an output folder is set. It stays set when another scenario
  // folder is opened.
  std::filesystem::path OutputFolder() const { return out_.empty() ? folder_ : out_; }
  bool HasOutputFolder() const { return !out_.empty(); }
  // Sets it, absolute, for the next Start, which makes it (with its
  // parents) when missing; empty, or the scenario folder itself, writes
  // into the scenario folder again. False during a run, which changes
  // nothing.
  bool SetOutputFolder(const std::filesystem::path& out);
  // Why the next Start could not write into the output folder
  // (OutputFolderProblem's words); none when it can, and during a run,
  // whose own errors then tell.
  std::optional<std::string> OutputProblem() const;
  // As loaded, with the world as the last Start read it.
  const Scenario& scenario() const { return scenario_; }
  // The robot and the command list as the last run left them, or as
  // loaded before the first Start.
  const auv& robot() const;
  const controller& commands() const;
  // What the lenient readers found in the folder's files, one a line.
  std::vector<std::string> FindingLines() const;

  WindowState State() const { return control_.state(); }
  VisibleControls Visible() const { return control_.Visible(); }
  // A run is going on, paused or not.
  bool IsRunning() const { return control_.RunGoesOn(); }
  // The last run, or the one going on; none before the first Start.
  std::optional<RunPosition> Position() const;
  // Whether the last run met an error: auv.txt, data.txt or a bitmap.
  bool LastRunFailed() const { return lastRunFailed_; }
  // What stopped the run going on, once asked; empty otherwise.
  const std::string& StopReason() const { return stopReason_; }

  // Start: takes the folder, reads auv.txt again and starts a run, which
  // goes on from the event loop and calls `hooks`. An error (the folder
  // taken by another run, auv.txt) leaves the session Failed.
  Outcome Start(RunHooks hooks);
  // What the run's end leaves, from its `ended` hook: the command list and
  // the noise carry over to the next Start, the folder is free again, and
  // the state and notes follow the messages returned, in the order they
  // are to be told.
  std::vector<RunMessage> EndRun();
  // The run controls; each returns the task carried out (kNone when the
  // action does not apply now).
  WindowTask PauseOrResume();
  WindowTask StepPaused();
  // Ends the run between two steps; `reason` names what stopped it. The
  // run's `ended` hook is called before this returns.
  WindowTask Stop(const std::string& reason);
  // A click on the window's own background; true when the state changed.
  bool BackgroundClick();
  // A fresh start: both files of the folder read again, the views cleared
  // and the noise from the seed, so that the next Start makes the run of
  // --batch. Open does the same with another folder; MayOpen says whether
  // it applies now, before a folder is asked for.
  Outcome Reload();
  Outcome Open(const std::filesystem::path& folder);
  bool MayOpen();

  Pace pace() const { return pace_; }
  // This run's pace and that of later runs.
  void SetPace(Pace pace);
  void DrawEveryStepInFull(bool inFull) { drawInFull_ = inFull; }
  std::uint32_t Seed() const { return seed_; }
  double NoiseWidth() const { return rangeNoise_; }
  // The noise from `seed` with `width`, for the next Start.
  void SetRangeNoise(std::uint32_t seed, double width);
  // The same from the texts, read as --seed and --range-noise read them:
  // a text they refuse (or a run going on) changes nothing and is told in
  // the text returned, one line for each field that is wrong.
  std::optional<QString> SetRangeNoise(const QString& seed, const QString& width);

  // The views the runs draw on, and those on screen at the step shown.
  Views& views() { return views_; }
  const Views& ShownViews() const { return shownAtStep_ ? replay_ : views_; }
  // The pictures of the timeline's step; none while the last step shows.
  const Views* AtStepViews() const { return shownAtStep_ ? &atStep_ : nullptr; }
  const RunHistory& History() const { return history_; }

  // The timeline: step k of the last run (0: before its first step).
  // Clamped to the steps made. An earlier step than the last is drawn
  // again from the nearest checkpoint, from the event loop, a slice of
  // about a frame at a time, so that the window repaints and takes its
  // keys meanwhile; a step asked for before the last one is drawn replaces
  // it, and `drawn` (OnTimelineDrawn) is called once it is shown.
  TimelineRequest RequestStep(long long k);
  // The timeline's keys: from the step it goes to, back or on one step,
  // to either end, or back or on by a twentieth of the run (at least one
  // step); kNone while it does not move.
  enum class TimelineMove { kBack, kOn, kToStart, kToEnd, kPageBack, kPageOn };
  TimelineRequest MoveTimeline(TimelineMove move);
  void OnTimelineDrawn(std::function<void()> drawn) { timelineDrawn_ = std::move(drawn); }
  // Draws at once what RequestStep left to draw.
  void SettleTimeline();
  void CancelTimelineDrawing();
  // The step shown; the step the timeline goes to (the one being drawn,
  // else the one shown); the steps of the last run.
  long long ShownStep() const { return shownAtStep_.value_or(history_.Steps()); }
  long long TimelineStep() const { return wantedStep_.value_or(ShownStep()); }
  bool TimelineDrawing() const { return wantedStep_.has_value(); }
  long long RunSteps() const { return history_.Steps(); }
  // The timeline moves while no run goes on unpaused and there is a run.
  bool TimelineMoves() const;
  // Right at the live end of a paused run (or while running: it pauses)
  // is Step rather than a step of the timeline.
  bool ForwardIsStep() const;
  // The robot and the command at the step shown.
  struct StepShown {
    RobotState pose;
    int current = 0;
  };
  StepShown AtShownStep() const;

  // The readout's text at the step shown; the folder line only when asked.
  std::string Readout(bool withFolder) const;

  // The previews must be drawn again: a view has no picture and they show
  // another world or another current command; then MarkPreviewsDrawn.
  bool PreviewsStale() const;
  void MarkPreviewsDrawn();

  // Writes the four views of the step shown as Im1.bmp to Im4.bmp in
  // `folder`, made when missing (its parent must exist), the timeline
  // settled first. Returns the error, if any. Saved into the output
  // folder, they replace the run's own bitmaps, and the readout says so
  // until the next Start or load.
  std::optional<std::string> SaveViewsAtShownStep(const std::filesystem::path& folder);
  // The title of an exported plot of steps `first` to `last`: the folder's
  // name, the noise of the last run and the span, in steps and in t.
  std::string PlotTitle(long long first, long long last) const;
  // Where the views of the step the timeline goes to are saved unless the
  // person chooses otherwise: a folder of their own, step-K in the output
  // folder, so that the run's bitmaps stay the whole run's.
  std::filesystem::path ViewsFolderForShownStep() const;
  // Which of Im1.bmp to Im4.bmp are in `folder` already, in order: what a
  // save there would replace.
  static std::vector<std::string> BitmapsIn(const std::filesystem::path& folder);
  // Every step of the last run as the data set's data.csv writes it.
  std::optional<std::string> ExportData(const std::filesystem::path& file) const;

 private:
  // Reads both files of `folder`; on success it is the session's folder,
  // in Ready, with fresh views and the noise from its seed.
  std::optional<std::string> Load(const std::filesystem::path& folder);
  void FreshViews();
  // Carries out a run control's task on the run going on; the others are
  // the callers'.
  WindowTask CarryOut(WindowTask task);
  // Draws towards the step asked for, until `deadline` when given; true
  // once it is shown (or nothing was asked), and then `drawn` is called.
  bool DrawTimelineSlice(std::optional<std::chrono::steady_clock::time_point> deadline);

  std::filesystem::path folder_;
  // Empty for the scenario folder.
  std::filesystem::path out_;
  // Its command list's current carries over from one run to the next, so
  // a list that is done makes no step until Reload.
  Scenario scenario_;
  NoiseGenerator noise_;
  // Where noise_ started from, and the width every run gives the noise.
  std::uint32_t seed_ = kDefaultSeed;
  double rangeNoise_ = kRangeNoiseWidth;
  // The seed the noise of the last Start's run started from, and its width.
  std::pair<std::uint32_t, double> runNoise_{kDefaultSeed, kRangeNoiseWidth};
  Pace pace_;
  Views views_;
  // The checkpoints of the last run drawn on views_, the views that the
  // timeline draws an earlier step on again from them, and the pictures
  // of the step it drew last: what the screen shows while the timeline is
  // not at the last step. The saved bitmaps are always views_'.
  RunHistory history_;
  Views replay_;
  Views atStep_;
  RunControl control_;
  // Held from Start until the run has written its last file.
  FolderLock folderLock_;
  std::unique_ptr<WindowRun> run_;
  std::vector<std::string> notes_;
  // Which of a fresh start and a plain second Start happened last.
  std::string startNote_;
  std::string stopReason_;
  bool lastRunFailed_ = false;
  // The step whose views replaced the run's own bitmaps, if a save did.
  std::optional<long long> runBitmapsReplacedBy_;
  bool drawInFull_ = false;
  // The step shown when it is not the last one, and its pose, inputs,
  // range and command; the step being drawn, if one is.
  std::optional<long long> shownAtStep_;
  StepShown shownPose_;
  RunPosition shownPosition_;
  std::optional<long long> wantedStep_;
  QTimer timelineTimer_;
  std::function<void()> timelineDrawn_;
  // The previews were drawn from scenario_'s world and targets coloured
  // against command previewCurrent_; stale once a Start read another world.
  bool previewsStale_ = false;
  int previewCurrent_ = 0;
};

}  // namespace norvo
