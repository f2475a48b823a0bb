#pragma once

#include <QElapsedTimer>
#include <QKeyCombination>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/common/pace.h"
#include "app/window/readout.h"
#include "app/window/run_control.h"
#include "app/window/run_history.h"
#include "app/window/window_session.h"
#include "app/window/window_settings.h"
#include "display/views.h"

class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace norvo {

class ImageWidget;
class InputDeferral;
class RunPanel;
class RunPlot;
class Timeline;
class WindowCommands;
class WindowLayout;

// The application title: the taskbar's label for the program and the
// caption of its error boxes. The window's own caption is "Form1".
inline constexpr char kApplicationTitle[] = "Norvo SLAM : simu";

// The session first, the widgets after it: both input files are read
// before any widget is made, so that a file that cannot be read throws
// first, and the widgets, deleted by ~QWidget, go before the views that
// they show.
struct TForm1Session {
  TForm1Session(const std::filesystem::path& folder, Pace pace) : session_(folder, pace) {}
  WindowSession session_;
};

// The main window: four views, the Start button and a text box at the
// fixed places of a 96 dpi layout (WindowLayout), the run controls and the
// readout in the layout's free part, the commands (WindowCommands) on
// buttons, keys and a menu. What is loaded and run is the session's
// (WindowSession): the window hands each action to it and shows the state
// it then holds, and keeps the overlays on the views and the handshake of
// a close request with a run and an open box.
//
// A run is driven from the event loop (WindowRun), so that the window
// takes the run controls, resizing, scrolling and close requests at once.
// Clicks on the background and what is typed into Memo1 during a run are
// held and take effect after it; Tab and the commands' keys act at once.
//
// The states and what each action leads to are RunControl's: Ready (Start
// shown) -> Start -> Running <-> Paused -> Done, Stopped or Failed (Start
// hidden) -> background click, Reload or Open -> Ready.
class TForm1 : private TForm1Session, public QWidget {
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
  // Stop; the run's end (OnRunEnded) follows at once.
  void StopRun() { session_.Stop("Stop"); }
  // Sets the pace of this and later runs; `remember` keeps it for the next
  // time the program starts.
  void SetPace(Pace pace, bool remember);
  // The runs of later Starts draw each step in full rather than leave part
  // of it for later: the same pictures, more drawing; for measuring.
  void DrawEveryStepInFull(bool inFull) { session_.DrawEveryStepInFull(inFull); }
  // Starts the range noise from `seed` with noise of `width` (see
  // --seed, --range-noise); for start-up, before the first Start.
  void SetRangeNoise(std::uint32_t seed, double width) {
    session_.SetRangeNoise(seed, width);
    Refresh();
  }
  // The same from text, as the Noise dialog takes it and the command line
  // reads it; a text that --seed or --range-noise would refuse changes
  // nothing and says why in `why`. Does nothing during a run.
  bool SetRangeNoise(const QString& seed, const QString& width, QString* why = nullptr);
  // A fresh start (WindowSession::Reload); Start then has the focus. A
  // file that cannot be read is shown and the loaded scenario kept, views
  // and noise as they were.
  bool Reload();
  // Loads another scenario folder as start-up would: fresh views, the
  // noise from its seed.
  bool OpenFolder(const QString& folder);
  // Where the next runs write data.txt and the bitmaps, and where the
  // saves are proposed (WindowSession::SetOutputFolder); the readout says
  // where, or why the folder cannot be written. Does nothing during a run.
  bool SetOutputFolder(const QString& folder);

  // The timeline: shows step k of the last run (0: before its first step)
  // in the views, the readout and the plots, drawn again from the nearest
  // checkpoint kept; the last step is the views as they are. While the run
  // goes on unpaused it follows the run. Clamped to the steps made.
  // ShowStep returns once step k is shown; RequestStep, what the timeline's
  // keys, its slider and the plots call, draws it from the event loop, a
  // slice at a time, so that the window repaints and takes its keys
  // meanwhile, and a step asked for before the last one is drawn replaces
  // it.
  void ShowStep(long long k) {
    RequestStep(k);
    SettleTimeline();
  }
  void RequestStep(long long k) { FollowTimeline(session_.RequestStep(k)); }
  // Draws at once what RequestStep left to draw.
  void SettleTimeline() { session_.SettleTimeline(); }
  // The step shown, and the steps of the last run.
  long long ShownStep() const { return session_.ShownStep(); }
  // The step the timeline goes to: the one being drawn, else the one shown.
  long long TimelineStep() const { return session_.TimelineStep(); }
  bool TimelineDrawing() const { return session_.TimelineDrawing(); }
  const RunHistory& History() const { return session_.History(); }
  using StepShown = WindowSession::StepShown;
  StepShown AtShownStep() const { return session_.AtShownStep(); }
  long long RunSteps() const { return session_.RunSteps(); }
  // The views on screen, at the step shown.
  const Views& ShownViews() const { return session_.ShownViews(); }
  // Writes the four views of the step shown as Im1.bmp to Im4.bmp in
  // `folder`, made when missing (WindowSession::SaveViewsAtShownStep).
  // Returns the error, if any.
  std::optional<std::string> SaveViewsAtShownStep(const std::filesystem::path& folder) {
    return session_.SaveViewsAtShownStep(folder);
  }
  // The plots as they are on screen, as a PNG image.
  std::optional<std::string> ExportPlot(const std::filesystem::path& file) const;
  // Every step of the last run as the data set's data.csv writes it.
  std::optional<std::string> ExportData(const std::filesystem::path& file) const {
    return session_.ExportData(file);
  }
  // The four views fitted to the window, 2 by 2, with the timeline and
  // the plots; `remember` keeps the choice for the next start.
  void SetFit(bool fit, bool remember);
  bool Fit() const { return fit_; }
  // The robot's marker on the views (M).
  void SetMarkerVisible(bool shown) {
    markerVisible_ = shown;
    Refresh();
  }
  bool MarkerVisible() const { return markerVisible_; }

  // The robot and the command list as the last run left them, or as
  // loaded before the first Start.
  const auv& robot() const { return session_.robot(); }
  const controller& commands() const { return session_.commands(); }
  const std::filesystem::path& folder() const { return session_.folder(); }
  Views& views() { return session_.views(); }
  // A run is going on, paused or not.
  bool IsRunning() const { return session_.IsRunning(); }
  WindowState State() const { return session_.State(); }
  Pace CurrentPace() const { return session_.pace(); }
  std::optional<RunPosition> Position() const { return session_.Position(); }
  // Whether the last run met an error: auv.txt, data.txt or a bitmap.
  bool LastRunFailed() const { return session_.LastRunFailed(); }
  QString ReadoutText() const { return QString::fromStdString(session_.Readout(true)); }

 private:
  // Made first: the controls below are made on its surface.
  std::unique_ptr<WindowLayout> layout_;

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
  // Connects the commands to what they do, and the menu.
  void ConnectCommands();
  void OnRunEnded();
  // Where the focus goes when a run ends: the timeline, when it moves.
  QWidget* FocusAfterRun() const;
  // Where it goes back to when the control that had it before a dialog,
  // a box or Fit can no longer take it: never Memo1.
  QWidget* FocusFallback() const;
  // "Save views at this step…": step-K in the scenario folder proposed,
  // and a question before bitmaps there are replaced.
  void SaveChosenViews();
  // Fit, the marker, the saves and exports, as a menu at `at` (global).
  void ShowContextMenu(QPoint at);
  // A save or export done, in the status line until the next one; the
  // cursor's place shows over it while the cursor is on a view.
  void ShowDone(const QString& text);
  void OpenChosenFolder();
  void ChooseOutput();
  // The Noise dialog: the seed and width, for the next Start.
  void ChooseNoise();
  // After a load: the folder, the previews and findings, the controls.
  void ShowLoaded();
  // The views, markers and readout as they stand now.
  void Refresh() {
    ShowViews();
    ShowTexts();
  }
  // The run's frame: the views at once, the readout, the timeline and the
  // plots as Refresh shows them at most ten times a second while the steps
  // go on, and always once they stop.
  void RunFrame();
  void ShowViews();
  void ShowTexts();
  // The controls as the state shows them, the focus moved off a control
  // that the state hides or disables.
  void UpdateControls();
  // What the lenient readers did with the folder's files, for the panel:
  // the whole list in the readout's tooltip. Never a box.
  void ShowFindings();
  void ShowError(const QString& message);
  // The line on standard error, then the box.
  void ReportAndShowError(const std::string& message);
  // Holds back a click on the background and input to Memo1 during a run.
  bool HeldDuringRun(const QObject* receiver, const QEvent* event) const;
  // Tab, or a key of one of the window's commands that is not text.
  bool IsCommandKey(QKeyCombination key) const;
  // The previews of the loaded world, shown while a view has no picture.
  void ShowPreviews();
  // What the timeline shows of a step asked for.
  void FollowTimeline(WindowSession::TimelineRequest request);
  // Right: Step at the live end of a paused run, else on one step.
  void StepForward();
  void ShowCursorAt(std::optional<QPointF> pixel);

  // Least time between two updates of the readout, the timeline and the
  // plots while a run goes on, in ms.
  static constexpr qint64 kTextFrameMs = 100;
  WindowSettings settings_;
  std::unique_ptr<WindowCommands> commands_;
  bool markerVisible_ = true;
  bool fit_ = false;
  QElapsedTimer plotFrame_;
  QElapsedTimer textFrame_;
  std::unique_ptr<InputDeferral> heldInput_;
  QString statusNote_;
  bool closeRequested_ = false;
  // Inside closeEvent, where a close() of its own would be ignored.
  bool inCloseEvent_ = false;
  // The error box or folder dialog on screen, if one is.
  QPointer<QDialog> modal_;
};

}  // namespace norvo
