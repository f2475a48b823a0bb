#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/pace.h"
#include "app/window/readout.h"
#include "app/window/run_control.h"
#include "display/views.h"
#include "sim/noise_generator.h"
#include "sim/range_sensor.h"
#include "sim/scenario.h"

class QDialog;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QShortcut;

namespace norvo {

class ImageWidget;
class InputDeferral;
class RunPanel;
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
  std::uint32_t seed_ = NoiseGenerator::kProgramStartSeed;
  double rangeNoise_ = kRangeNoiseWidth;
  Views views_;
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
  // Reads both files of the folder again, as at start-up; the views stay.
  // A file that cannot be read is shown and the loaded scenario kept.
  bool Reload();
  // Loads another scenario folder as start-up would, with fresh views.
  bool OpenFolder(const QString& folder);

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
  // Reads both files of `folder`; on success it is the folder of the
  // window, in Ready.
  bool Load(const std::filesystem::path& folder, bool freshViews);
  // The views, markers and readout as they stand now.
  void Refresh();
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

  std::vector<QShortcut*> runKeys_;
  Pace pace_;
  std::unique_ptr<WindowRun> run_;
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
