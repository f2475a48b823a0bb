#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/pace.h"
#include "app/window/readout.h"
#include "app/window/run_control.h"
#include "app/window/run_history.h"
#include "display/views.h"
#include "sim/folder_lock.h"
#include "sim/noise_generator.h"
#include "sim/range_sensor.h"
#include "sim/scenario/scenario.h"

class QAction;
class QDialog;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QShortcut;

namespace norvo {

class ImageWidget;
class InputDeferral;
class RunPanel;
class RunPlot;
class Timeline;
class WindowRun;

// The application title: the taskbar's label for the program and the
// caption of its error boxes. The window's own caption is "Form1".
inline constexpr char kApplicationTitle[] = "Norvo SLAM : simu";

// What the window shows and runs on, built before any of its widgets: both
// input files are read first, so that a file that cannot be read throws
// before a widget exists, and the widgets, deleted by ~QWidget, go before
// the image controls that they show.
struct TForm1Contents {
  // Reads `folder`'s controller.txt, then its auv.txt; throws FileError
  // when either cannot be read.
  explicit TForm1Contents(std::filesystem::path folder);

  // The scenario folder, absolute: what every run reads and writes.
  std::filesystem::path folder_;
  // As loaded, with the world as the last Start read it; its command
  // list's current carries over from one run to the next, so a list that
  // is done makes no step until Reload.
  Scenario scenario_;
  // The sensor's noise, lent to each run and taken back at its end: the
  // sequence goes on from one Start to the next while the window is open.
  NoiseGenerator noise_;
  // Where noise_ started from, and the width every run gives the noise.
  std::uint32_t seed_ = kDefaultSeed;
  double rangeNoise_ = kRangeNoiseWidth;
  Views views_;
  // The checkpoints of the last run drawn on views_, the views that the
  // timeline draws an earlier step on again from them, and the pictures
  // of the step it drew last: what the screen shows while the timeline is
  // not at the last step. The saved bitmaps are always views_'.
  RunHistory history_;
  Views replay_;
  Views atStep_;
};

// The main window: four views, the Start button and a text box at the
// fixed positions of a 96 dpi layout, inside a scroll area so that a small
// screen scrolls instead of cutting views off; the run controls and the
// readout in the layout's free part. It owns the simulation state and the
// views.
//
// A run is driven from the event loop (WindowRun), so that the window
// takes the run controls, resizing, scrolling and close requests at once.
// Clicks on the background and input to Memo1 made during a run are held
// and take effect after it.
//
// The states and what each action leads to are RunControl's: Ready (Start
// shown) -> Start -> Running <-> Paused -> Done, Stopped or Failed (Start
// hidden) -> background click, Reload or Open -> Ready. The window hands
// each action to it, carries out the task it returns, and shows the state.
class TForm1 : private TForm1Contents, public QWidget {
 public:
  // Reads controller.txt, then auv.txt, from `folder` (the current
  // directory when empty); throws FileError when either cannot be read,
  // before any widget is made. The pace is the one chosen last time (as
  // fast as possible the first time).
  explicit TForm1(const std::filesystem::path& folder = {});
  ~TForm1() override;

  // Start: hides itself and starts one run, which goes on from the event
  // loop; when it ends the four views are saved as Im1.bmp to Im4.bmp.
  // Errors are shown in boxes (and written to standard error); after a
  // failed run nothing is saved and Start stays hidden.
  void Button1Click();
  // A click on the window's own background: shows Start again.
  void FormClick();
  // What a stop signal asks: the window closes as a close request closes
  // it, a run first ending, and an open error box or folder dialog with it
  // (a box's text is on standard error already). `reason` names the signal for the message.
  void RequestStop(const std::string& reason);

  // The run controls; each does nothing when it does not apply.
  void PauseOrResume();
  void StepPaused();
  void StopRun();
  // Sets the pace of this and later runs; `remember` keeps it for the next
  // time the program starts.
  void SetPace(Pace pace, bool remember);
  // The runs of later Starts draw each step in full rather than leave part
  // of it for later: the same pictures, more drawing; for measuring.
  void DrawEveryStepInFull(bool inFull) { drawInFull_ = inFull; }
  // Starts the range noise from `seed` with noise of `width` (see
  // --seed, --range-noise); for start-up, before the first Start.
  void SetRangeNoise(std::uint32_t seed, double width);
  // The same from text, as the Noise dialog takes it and the command line
  // reads it; a text that --seed or --range-noise would refuse changes
  // nothing and says why in `why`. Does nothing during a run.
  bool SetRangeNoise(const QString& seed, const QString& width, QString* why = nullptr);
  // A fresh start: reads both files of the folder again, as at start-up,
  // clears the views and starts the noise again from the seed the window
  // was started with, so that the next Start makes the run of --batch.
  // Start then has the focus. A file that cannot be read is shown and the
  // loaded scenario kept, views and noise as they were.
  bool Reload();
  // Loads another scenario folder as start-up would: fresh views, the
  // noise from its seed.
  bool OpenFolder(const QString& folder);

  // The timeline: shows step k of the last run (0: before its first step)
  // in the views, the readout and the plots, drawn again from the nearest
  // checkpoint kept; the last step is the views as they are. While the run
  // goes on unpaused it follows the run. Clamped to the steps made.
  // ShowStep returns once step k is shown; RequestStep, what the timeline's
  // keys, its slider and the plots call, draws it from the event loop, a
  // slice at a time, so that the window repaints and takes its keys
  // meanwhile, and a step asked for before the last one is drawn replaces
  // it.
  void ShowStep(long long k);
  void RequestStep(long long k);
  // Draws at once what RequestStep left to draw.
  void SettleTimeline();
  // The step shown, and the steps of the last run.
  long long ShownStep() const;
  // The step the timeline goes to: the one being drawn, else the one shown.
  long long TimelineStep() const { return wantedStep_.value_or(ShownStep()); }
  bool TimelineDrawing() const { return wantedStep_.has_value(); }
  const RunHistory& History() const { return history_; }
  // The robot and the command at the step shown: the run as it stands, or
  // a step of the timeline (0: the run's start).
  struct StepShown {
    RobotState pose;
    int current = 0;
  };
  StepShown AtShownStep() const;
  long long RunSteps() const { return history_.Steps(); }
  // The views on screen, at the step shown.
  const Views& ShownViews() const { return shownAtStep_ ? replay_ : views_; }
  // Writes the four views of the step shown as Im1.bmp to Im4.bmp in
  // `folder`, which must exist; the run's own bitmaps are not touched.
  // Returns the error, if any.
  std::optional<std::string> SaveViewsAtShownStep(const std::filesystem::path& folder);
  // The plots as they are on screen, as a PNG image.
  std::optional<std::string> ExportPlot(const std::filesystem::path& file) const;
  // Every step of the last run as the data set's data.csv writes it.
  std::optional<std::string> ExportData(const std::filesystem::path& file) const;
  // The four views fitted to the window, 2 by 2, with the timeline and
  // the plots; `remember` keeps the choice for the next start.
  void SetFit(bool fit, bool remember);
  bool Fit() const { return fit_; }
  // The robot's marker on the views (M).
  void SetMarkerShown(bool shown);
  bool MarkerShown() const { return markerShown_; }

  // The robot and the command list as the last run left them, or as
  // loaded before the first Start.
  const auv& robot() const;
  const controller& commands() const;
  const std::filesystem::path& folder() const { return folder_; }
  Views& views() { return views_; }
  // A run is going on, paused or not.
  bool IsRunning() const;
  WindowState State() const { return control_.state(); }
  Pace CurrentPace() const { return pace_; }
  std::optional<RunPosition> Position() const;
  // Whether the last run met an error: auv.txt, data.txt or a bitmap.
  bool LastRunFailed() const { return lastRunFailed_; }
  QString ReadoutText() const;

 private:
  // Made first: the controls below are laid out on the surface, which the
  // scroll area shows.
  QScrollArea* const scrollArea_;
  QWidget* const surface_;

 public:
  // The controls, by the names the layout gives them; owned by the window.
  QPushButton* const Button1;
  ImageWidget* const Image1;
  ImageWidget* const Image2;
  ImageWidget* const Image3;
  ImageWidget* const Image4;
  QPlainTextEdit* const Memo1;
  RunPanel* const panel;
  Timeline* const timeline;
  RunPlot* const plot;
  // The world coordinates under the cursor, and what else the status says.
  QLabel* const status;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Reads auv.txt and starts the run of a Start.
  void StartRun();
  // Ends the run between two steps; `reason` names what stopped it.
  void StopTheRun(const std::string& reason);
  void OnRunEnded();
  void OpenChosenFolder();
  // The Noise dialog: the seed and width, for the next Start.
  void ChooseNoise();
  // Reads both files of `folder`; on success it is the folder of the
  // window, in Ready, with fresh views and the noise from its seed.
  bool Load(const std::filesystem::path& folder);
  // The views, markers and readout as they stand now.
  void Refresh();
  // The run's frame: the views at once, the readout, the timeline and the
  // plots as Refresh shows them at most ten times a second while the steps
  // go on, and always once they stop.
  void RunFrame();
  void ShowViews();
  void ShowTexts();
  // The controls as the state shows them, the focus moved off a control
  // that the state hides or disables.
  void UpdateControls();
  // What the lenient readers did with the folder's files, for the readout:
  // one line per file, the whole list in its tooltip. Never a box.
  void ShowFindings();
  void ShowError(const QString& message);
  // The line on standard error, then the box.
  void ReportAndShowError(const std::string& line, const QString& message);
  // Holds back a click on the background and input to Memo1 during a run.
  bool HeldDuringRun(const QObject* receiver, const QEvent* event) const;
  // Back to fresh views: no picture, no steps kept.
  void FreshViews();
  // The previews of the loaded world, shown while a view has no picture.
  void ShowPreviews();
  // The timeline's keys: by `delta` steps from the step shown, to an end,
  // or by a twentieth of the run; Right at the live end of a paused run is Step.
  void MoveShownStep(long long delta);
  void StepForward();
  bool TimelineMoves() const;
  // The fixed layout's places for the controls, or the Fit layout.
  void PlaceFixed();
  void PlaceFitted();
  void ShowCursorAt(std::optional<QPointF> pixel);
  // The readout's text at the step shown; the folder line only when asked
  // (the panel shows the folder on a line of its own).
  QString Readout(bool withFolder) const;

  std::vector<QShortcut*> runKeys_;
  // One slice of the drawing that RequestStep asked for; and no more of it.
  void DrawTimelineSlice();
  void CancelTimelineDrawing();
  // The step shown when it is not the last one, and its pose, inputs,
  // range and command; the step being drawn, if one is.
  std::optional<long long> shownAtStep_;
  StepShown shownPose_;
  RunPosition shownPosition_;
  std::optional<long long> wantedStep_;
  QTimer* timelineTimer_ = nullptr;
  bool markerShown_ = true;
  bool fit_ = false;
  QElapsedTimer plotFrame_;
  QElapsedTimer textFrame_;
  // The previews were drawn from scenario_'s world and targets coloured
  // against command previewCurrent_; stale once a Start read another world.
  bool previewsStale_ = false;
  int previewCurrent_ = 0;
  QWidget* fitArea_ = nullptr;
  // Fit's layout fills the window and scrolls when the window is smaller
  // than its least size, so that it never makes the window wider.
  QScrollArea* fitScroll_ = nullptr;
  QAction* fitAction_ = nullptr;
  QGridLayout* fitGrid_ = nullptr;
  // Which of a fresh start and a plain second Start happened last.
  std::string startNote_;
  Pace pace_;
  std::unique_ptr<WindowRun> run_;
  // Held from Start until the run has written its last file.
  FolderLock folderLock_;
  std::unique_ptr<InputDeferral> heldInput_;
  RunControl control_;
  std::vector<std::string> notes_;
  std::vector<std::string> leniency_;
  std::string stopReason_;
  bool closeRequested_ = false;
  // Inside closeEvent, where a close() of its own would be ignored.
  bool inCloseEvent_ = false;
  bool lastRunFailed_ = false;
  bool drawInFull_ = false;
  // The error box or folder dialog on screen, if one is.
  QPointer<QDialog> modal_;
};

}  // namespace norvo
