#include "app/window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QLineEdit>
#include <QFormLayout>
#include <QDialogButtonBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include "app/common/leniency_notes.h"
#include "app/common/quoted_name.h"
#include "app/common/report_error.h"
#include "app/common/run_messages.h"
#include "app/common/scenario_folder.h"
#include "app/window/image_widget.h"
#include "app/window/input_deferral.h"
#include "app/window/run_panel.h"
#include "app/window/run_plot.h"
#include "app/window/timeline.h"
#include "app/window/window_run.h"
#include "sim/folder_lock.h"
#include "sim/output_file.h"
#include "app/window/world_preview.h"
#include "sim/file_error.h"
#include "sim/number_format.h"
#include "sim/dataset/trajectory_export.h"
#include "sim/run_setup.h"

namespace norvo {
namespace {

// The timeline's row under the views and view 4's caption.
constexpr int kTimelineTop = 376 + Views::kSize + 18;
// The layout's extent: Image3's right edge and the timeline's bottom edge
// with the left and top margins again.
constexpr int kSurfaceWidth = 880 + Views::kSize + 24;
constexpr int kSurfaceHeight = kTimelineTop + 24 + 8;
// The free part right of Memo1 and below Image2 and Image3.
const QRect kPanelArea(712, 376, 880 + Views::kSize - 712, Views::kSize);
// The free part below Memo1, between view 4 and the panel.
const QRect kPlotArea(390, 496, 312, 233);
const QRect kTimelineArea(24, kTimelineTop, 880 + Views::kSize - 24, 24);

// Least time between two updates of the readout, the timeline and the
// plots while a run goes on, in ms.
constexpr qint64 kTextFrameMs = 100;

constexpr char kPaceSetting[] = "window/pace";
constexpr char kFitSetting[] = "window/fit";
// Start's place in the fixed layout.
const QRect kStartPlace(416, 16, 57, 25);

// The window's own area, on which a left click is a click on the
// background.
class LayoutSurface : public QWidget {
 public:
  // The fixed layout's surface has the layout's size; Fit's area takes the
  // window's.
  LayoutSurface(QWidget* parent, std::function<void()> clicked, bool fixedSize = true)
      : QWidget(parent), clicked_(std::move(clicked)) {
    if (fixedSize) setFixedSize(kSurfaceWidth, kSurfaceHeight);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) clicked_();
  }

 private:
  std::function<void()> clicked_;
};

template <typename Widget>
Widget* Place(Widget* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

// One line naming a view, on screen only.
void Caption(QWidget* surface, const QString& text, int left, int top) {
  auto* label = Place(new QLabel(text, surface), left, top, Views::kSize, 15);
  label->setForegroundRole(QPalette::PlaceholderText);
}

Pace RememberedPace() {
  return Pace::Parse(QSettings().value(kPaceSetting).toString().toStdString()).value_or(Pace());
}

std::string Shown(const std::filesystem::path& folder) {
  return QDir::toNativeSeparators(QString::fromStdString(folder.string())).toStdString();
}

Scenario Loaded(const std::filesystem::path& folder) {
  ScenarioLoad load = LoadScenario(folder);
  if (!load.scenario) throw FileError(*load.error);
  return std::move(*load.scenario);
}

}  // namespace

TForm1Contents::TForm1Contents(std::filesystem::path folder)
    : folder_(NormalFolder(folder)), scenario_(Loaded(folder_)) {}

// The contents (the files read) first, then the widgets.
TForm1::TForm1(const std::filesystem::path& folder)
    : TForm1Contents(folder),
      QWidget(nullptr),
      scrollArea_(new QScrollArea(this)),
      surface_(new LayoutSurface(nullptr, [this] { FormClick(); })),
      Button1(Place(new QPushButton("Start", surface_), kStartPlace.left(), kStartPlace.top(), kStartPlace.width(),
                    kStartPlace.height())),
      Image1(Place(new ImageWidget(views_.images[0], surface_), 24, 16, Views::kSize, Views::kSize)),
      Image2(Place(new ImageWidget(views_.images[1], surface_), 504, 16, Views::kSize, Views::kSize)),
      Image3(Place(new ImageWidget(views_.images[2], surface_), 880, 16, Views::kSize, Views::kSize)),
      Image4(Place(new ImageWidget(views_.images[3], surface_), 24, 376, Views::kSize, Views::kSize)),
      Memo1(Place(new QPlainTextEdit("Memo1", surface_), 512, 400, 185, 89)),
      panel(new RunPanel(surface_)),
      timeline(new Timeline(surface_)),
      plot(new RunPlot(surface_)),
      status(new QLabel(this)),
      pace_(RememberedPace()) {
  setWindowTitle("Form1");
  setGeometry(168, 149, 1124, 582);
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  setFont(font);

  scrollArea_->setWidget(surface_);
  // Start has the focus, first in the tab order; the scroll area takes none.
  scrollArea_->setFocusPolicy(Qt::NoFocus);
  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setBackgroundRole(QPalette::Window);
  // A click on Fit's own background is a click on the window's, as on the
  // fixed layout's surface.
  fitArea_ = new LayoutSurface(nullptr, [this] { FormClick(); }, false);
  fitGrid_ = new QGridLayout(fitArea_);
  fitScroll_ = new QScrollArea(this);
  fitScroll_->setWidgetResizable(true);
  fitScroll_->setWidget(fitArea_);
  fitScroll_->setFocusPolicy(Qt::NoFocus);
  fitScroll_->setFrameShape(QFrame::NoFrame);
  fitScroll_->setBackgroundRole(QPalette::Window);
  fitScroll_->hide();
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->setSpacing(0);
  fill->addWidget(scrollArea_, 1);
  fill->addWidget(fitScroll_, 1);
  fill->addWidget(status);
  status->setContentsMargins(6, 2, 6, 2);
  PlaceFixed();
  Caption(surface_, "1  the world over every range disc", 24, 0);
  Caption(surface_, "2  the last step: targets and its range disc", 504, 0);
  Caption(surface_, "3  the targets: to come, current, done", 880, 0);
  Caption(surface_, "4  the track", 24, 376 + Views::kSize + 1);

  // The focused control is marked whatever the style draws of focus
  // (Fusion only after a key has moved it).
  setStyleSheet("QPushButton:focus, QComboBox:focus { border: 2px solid palette(highlight); border-radius: 3px;"
                " background: palette(button); padding: 2px 6px; }");
  // Memo1 takes the focus by Tab and by a click, never by an arrow key:
  // the arrows are the run's keys wherever the focus is (but in Memo1).
  Memo1->setFocusPolicy(Qt::StrongFocus);
  // Memo1 takes no tab: Tab moves the focus on, as everywhere else.
  Memo1->setTabChangesFocus(true);
  setTabOrder(Button1, Memo1);
  setTabOrder(Memo1, panel->pause);
  for (QPushButton* button : {Button1, panel->pause, panel->step, panel->stop, panel->reload, panel->open, panel->noise,
                               panel->fit, panel->saveStep, panel->exportPlot, panel->exportData, panel->copy}) {
    button->installEventFilter(this);
  }
  for (ImageWidget* image : {Image1, Image2, Image3, Image4}) {
    image->OnHover([this](std::optional<QPointF> pixel) { ShowCursorAt(pixel); });
  }
  plot->OnPick([this](long long k) {
    if (TimelineMoves()) RequestStep(k);
  });
  timeline->OnMoved([this](long long k) {
    if (TimelineMoves()) RequestStep(k);
  });
  timelineTimer_ = new QTimer(this);
  timelineTimer_->setInterval(0);
  connect(timelineTimer_, &QTimer::timeout, this, &TForm1::DrawTimelineSlice);

  panel->ShowPace(pace_);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(panel->pause, &QPushButton::clicked, this, &TForm1::PauseOrResume);
  connect(panel->step, &QPushButton::clicked, this, &TForm1::StepPaused);
  connect(panel->stop, &QPushButton::clicked, this, &TForm1::StopRun);
  connect(panel->reload, &QPushButton::clicked, this, &TForm1::Reload);
  connect(panel->open, &QPushButton::clicked, this, &TForm1::OpenChosenFolder);
  connect(panel->noise, &QPushButton::clicked, this, &TForm1::ChooseNoise);
  connect(panel->fit, &QPushButton::clicked, this, [this](bool on) { SetFit(on, true); });
  connect(panel->saveStep, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getExistingDirectory(this, "Save the views of this step in",
                                                             QString::fromStdString(folder_.string()));
    if (chosen.isEmpty()) return;
    if (const auto error = SaveViewsAtShownStep(chosen.toStdString())) ShowError(QString::fromStdString(*error));
  });
  connect(panel->exportPlot, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getSaveFileName(this, "Export the plots", QString::fromStdString((folder_ / "plot.png").string()),
                                                      "PNG image (*.png)");
    if (file.isEmpty()) return;
    if (const auto error = ExportPlot(file.toStdString())) ShowError(QString::fromStdString(*error));
  });
  connect(panel->exportData, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getSaveFileName(this, "Export the run's data", QString::fromStdString((folder_ / "run.csv").string()),
                                                      "CSV (*.csv)");
    if (file.isEmpty()) return;
    if (const auto error = ExportData(file.toStdString())) ShowError(QString::fromStdString(*error));
  });
  connect(panel->pace, &QComboBox::activated, this, [this] { SetPace(panel->SelectedPace(), true); });

  // The keys of the run, wherever the focus is but in Memo1, which takes
  // its own keys (a text box claims the arrows and the printable keys
  // before a shortcut sees them).
  const auto key = [this](QKeySequence sequence, std::function<void()> action) {
    auto* shortcut = new QShortcut(sequence, this);
    connect(shortcut, &QShortcut::activated, this, [this, action = std::move(action)] {
      if (!Memo1->hasFocus()) action();
    });
    return shortcut;
  };
  // Space, '.' and Escape only while a run goes on: in Ready a focused
  // Start takes its Space as a button does.
  runKeys_ = {key(Qt::Key_Space, [this] { PauseOrResume(); }), key(Qt::Key_Period, [this] { StepPaused(); }),
              key(Qt::Key_Escape, [this] { StopRun(); })};
  // The arrows always: a button would otherwise move the focus with them,
  // on to Memo1 among others. Up and Down do nothing.
  key(Qt::Key_Right, [this] { StepForward(); });
  key(Qt::Key_Left, [this] { MoveShownStep(-1); });
  key(Qt::Key_Up, [] {});
  key(Qt::Key_Down, [] {});
  key(Qt::Key_Home, [this] { MoveShownStep(-TimelineStep()); });
  key(Qt::Key_End, [this] { MoveShownStep(RunSteps() - TimelineStep()); });
  const auto twentieth = [this] { return std::max<long long>(1, RunSteps() / 20); };
  key(Qt::Key_PageUp, [this, twentieth] { MoveShownStep(-twentieth()); });
  key(Qt::Key_PageDown, [this, twentieth] { MoveShownStep(twentieth()); });
  key(Qt::Key_BracketLeft, [this] { SetPace(pace_.Slower(), true); });
  key(Qt::Key_BracketRight, [this] { SetPace(pace_.Faster(), true); });
  key(Qt::Key_F, [this] { SetFit(!fit_, true); });
  key(Qt::Key_M, [this] { SetMarkerShown(!markerShown_); });
  key(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { Reload(); });
  key(Qt::Key_F5, [this] { Reload(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenChosenFolder(); });
  // The same, as a menu on a right click anywhere but in Memo1; the keys
  // are the shortcuts above.
  fitAction_ = new QAction("Fit the views to the window\tF", this);
  fitAction_->setCheckable(true);
  connect(fitAction_, &QAction::triggered, this, [this](bool on) { SetFit(on, true); });
  auto* markerAction = new QAction("Show the robot's marker\tM", this);
  markerAction->setCheckable(true);
  markerAction->setChecked(markerShown_);
  connect(markerAction, &QAction::triggered, this, [this](bool on) { SetMarkerShown(on); });
  connect(this, &QWidget::customContextMenuRequested, this, [this, markerAction](const QPoint& at) {
    markerAction->setChecked(markerShown_);
    fitAction_->setChecked(fit_);
    QMenu menu(this);
    menu.addAction(fitAction_);
    menu.addAction(markerAction);
    menu.addSeparator();
    for (QPushButton* button : {panel->saveStep, panel->exportPlot, panel->exportData}) {
      QAction* action = menu.addAction(button->text(), button, &QPushButton::click);
      action->setEnabled(button->isEnabled());
    }
    menu.exec(mapToGlobal(at));
  });
  setContextMenuPolicy(Qt::CustomContextMenu);
  panel->ShowFolder(QString::fromStdString(Shown(folder_)));
  ShowFindings();
  ShowPreviews();
  UpdateControls();
  Button1->setFocus(Qt::TabFocusReason);
  if (QSettings().value(kFitSetting).toBool()) SetFit(true, false);
  Refresh();
}

TForm1::~TForm1() {
  // Before the views and the state that the run works on.
  run_.reset();
  heldInput_.reset();
}

bool TForm1::IsRunning() const { return control_.RunGoesOn(); }

const auv& TForm1::robot() const { return run_ != nullptr ? run_->run().robot() : scenario_.world; }

const controller& TForm1::commands() const { return run_ != nullptr ? run_->run().commands() : scenario_.commands; }

std::optional<RunPosition> TForm1::Position() const {
  if (run_ == nullptr) return std::nullopt;
  return run_->Position();
}

void TForm1::Button1Click() {
  if (control_.Apply(RunAction::kStart) == WindowTask::kStartRun) StartRun();
}

void TForm1::StartRun() {
  notes_.clear();
  stopReason_.clear();
  lastRunFailed_ = false;
  // The run of the last Start goes: it is over, and a new one replaces it.
  run_.reset();
  const auto fail = [this](const std::string& error) {
    control_.Apply(RunAction::kRunFailed);
    lastRunFailed_ = true;
    UpdateControls();
    Refresh();
    ReportAndShowError(error, QString::fromStdString(error));
    if (closeRequested_) close();
  };
  // The folder is this run's until it has saved its views; another run
  // writing into it (a batch run, another window) refuses this Start.
  if (const std::optional<Error> refused = folderLock_.Take(folder_, QuotedName(folder_.string()))) {
    fail(refused->message);
    return;
  }
  // Every Start reads auv.txt again; controller.txt stays as loaded.
  WorldLoad world = LoadWorld(folder_);
  if (!world.world) {
    folderLock_.Release();
    fail(world.error->message);
    return;
  }
  // Most often the world read again is the one the previews show: they
  // are drawn again only when it is not, and only once they can be seen.
  previewsStale_ = previewsStale_ || !SameWorldDrawn(*world.world, scenario_.world);
  scenario_.world = std::move(*world.world);
  std::erase_if(scenario_.findings, [](const Finding& finding) { return finding.file == "auv.txt"; });
  scenario_.findings.insert(scenario_.findings.begin(), world.findings.begin(), world.findings.end());
  ShowFindings();
  if (scenario_.commands.current >= scenario_.commands.count() && scenario_.commands.count() > 0) {
    startNote_ = "a second Start: the command list was done, so the log has its header only and the noise goes on";
  } else if (!history_.Empty()) {
    startNote_ = "a further Start: it goes on from where the last run left the command list and the noise";
  }
  CancelTimelineDrawing();
  shownAtStep_.reset();
  // The steps go on the views as they stand: on the earlier runs' pictures.
  run_ = std::make_unique<WindowRun>(
      scenario_.world, scenario_.commands, noise_, folder_, views_, pace_,
      WindowRun::Hooks{[this] { RunFrame(); }, [this] { OnRunEnded(); },
                       [this](const StepSample& step) { history_.Add(step, run_->run(), views_); }},
      RunSettings{kTimeStep, rangeNoise_});
  history_.BeginRun(run_->run(), views_);
  plot->SetTrace(&history_.Trace(), kTimeStep);
  run_->DrawEveryStepInFull(drawInFull_);
  heldInput_ = std::make_unique<InputDeferral>(
      [this](const QObject* receiver, const QEvent* event) { return HeldDuringRun(receiver, event); });
  // The focus goes to Pause before Start hides, so that it does not walk
  // on to Memo1 and scroll the layout there.
  UpdateControls();
  Refresh();
}

void TForm1::StopTheRun(const std::string& reason) {
  if (control_.Apply(RunAction::kStop) != WindowTask::kStopRun) return;
  stopReason_ = reason;
  // OnRunEnded follows at once.
  run_->Stop();
}

void TForm1::OnRunEnded() {
  const StartOutcome& outcome = *run_->Outcome();
  // The next Start goes on from here: the command list as far as it got,
  // and the noise sequence.
  scenario_.commands = run_->run().commands();
  noise_ = run_->run().noise();
  EndedRun ended;
  ended.run = outcome.run;
  ended.stoppedBy = stopReason_.empty() ? std::string("Stop") : stopReason_;
  ended.stepError = run_->StepError();
  ended.saveErrors = outcome.saveErrors;
  ended.current = commands().current;
  ended.count = commands().count();
  const std::vector<RunMessage> messages = RunMessages(ended);
  // The log is closed and the views are saved.
  folderLock_.Release();
  lastRunFailed_ = AnyFailure(messages);
  if (lastRunFailed_) {
    control_.Apply(RunAction::kRunFailed);
  } else {
    control_.Apply(outcome.run.end == RunEnd::kStopped ? RunAction::kRunStopped : RunAction::kRunDone);
  }
  notes_.clear();
  for (const RunMessage& message : messages) {
    if (message.failure) notes_.push_back("error: " + message.line);
  }
  UpdateControls();
  Refresh();
  // Every message reaches standard error first, so that a stop that closes
  // the boxes loses none.
  for (const RunMessage& message : messages) ReportError(message.line);
  for (const RunMessage& message : messages) {
    if (closeRequested_) break;
    if (!message.box.empty()) ShowError(QString::fromStdString(message.box));
  }
  // Input held during the run is delivered from here on, after the boxes:
  // a click made during the run does not act under them.
  heldInput_.reset();
  if (closeRequested_ && !inCloseEvent_) close();
}

void TForm1::FormClick() {
  const WindowState before = control_.state();
  control_.Apply(RunAction::kBackgroundClick);
  if (control_.state() == before) return;
  UpdateControls();
  Refresh();
}

void TForm1::RequestStop(const std::string& reason) {
  closeRequested_ = true;
  if (IsRunning()) {
    // The run ends now, between two steps; OnRunEnded closes the window.
    StopTheRun(reason);
    return;
  }
  if (modal_) {
    // The window closes once the event loop of the box or dialog is gone
    // and no other box follows.
    modal_->reject();
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return;
  }
  close();
}

void TForm1::PauseOrResume() {
  switch (control_.Apply(RunAction::kPause)) {
    case WindowTask::kPauseRun:
      run_->Pause();
      break;
    case WindowTask::kResumeRun:
      // The run goes on from its last step: the timeline follows it again.
      CancelTimelineDrawing();
      shownAtStep_.reset();
      run_->Resume();
      break;
    default:
      return;
  }
  UpdateControls();
  Refresh();
}

void TForm1::StepPaused() {
  switch (control_.Apply(RunAction::kStep)) {
    case WindowTask::kPauseRun:
      run_->Pause();
      UpdateControls();
      Refresh();
      break;
    case WindowTask::kStepRun:
      // The run's end, when this step finishes the command list, comes
      // through OnRunEnded.
      CancelTimelineDrawing();
      shownAtStep_.reset();
      run_->Step();
      break;
    default:
      break;
  }
}

void TForm1::StopRun() { StopTheRun("Stop"); }

void TForm1::SetPace(Pace pace, bool remember) {
  pace_ = pace;
  panel->ShowPace(pace_);
  if (remember) QSettings().setValue(kPaceSetting, QString::fromStdString(pace_.Text()));
  if (IsRunning()) run_->SetPace(pace_);
  Refresh();
}

bool TForm1::Reload() {
  if (control_.Apply(RunAction::kReload) != WindowTask::kReload) return false;
  if (!Load(folder_)) return false;
  startNote_ = "Reload: a fresh start, the views cleared and the noise from seed " + std::to_string(seed_) +
               ": Start makes the run of --batch";
  Button1->setFocus(Qt::OtherFocusReason);
  Refresh();
  return true;
}

bool TForm1::OpenFolder(const QString& folder) {
  if (control_.Apply(RunAction::kOpen) != WindowTask::kOpenFolder) return false;
  return Load(folder.toStdString());
}

void TForm1::OpenChosenFolder() {
  if (control_.Apply(RunAction::kOpen) != WindowTask::kOpenFolder) return;
  QFileDialog dialog(this, "Open a scenario folder", QString::fromStdString(folder_.string()));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  modal_ = &dialog;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  Load(dialog.selectedFiles().front().toStdString());
}

bool TForm1::Load(const std::filesystem::path& folder) {
  const std::filesystem::path absolute = NormalFolder(folder);
  const auto fail = [this](const std::string& message) {
    ReportAndShowError(message, QString::fromStdString(message));
    return false;
  };
  if (const auto problem = CannotEnter(absolute.string())) return fail(problem->message);
  // As at start-up: controller.txt, then auv.txt; both read before either
  // replaces what is loaded.
  ScenarioLoad load = LoadScenario(absolute);
  if (!load.scenario) return fail(load.error->message + " (folder " + QuotedName(Shown(absolute)) + ")");
  run_.reset();
  FreshViews();
  // As the window started: the noise from its seed.
  noise_ = NoiseGenerator(seed_);
  folder_ = absolute;
  panel->ShowFolder(QString::fromStdString(Shown(folder_)));
  scenario_ = std::move(*load.scenario);
  startNote_ = "opened: fresh views, the noise from seed " + std::to_string(seed_);
  ShowPreviews();
  ShowFindings();
  notes_.clear();
  lastRunFailed_ = false;
  control_.Apply(RunAction::kLoaded);
  UpdateControls();
  Refresh();
  return true;
}

void TForm1::SetRangeNoise(std::uint32_t seed, double width) {
  noise_ = NoiseGenerator(seed);
  seed_ = seed;
  rangeNoise_ = width;
  // What the last start said of the noise no longer holds.
  if (!startNote_.empty()) startNote_ = "the noise starts from seed " + std::to_string(seed_) + " at the next Start";
  Refresh();
}

bool TForm1::SetRangeNoise(const QString& seed, const QString& width, QString* why) {
  const auto refuse = [why](const QString& message) {
    if (why != nullptr) *why = message;
    return false;
  };
  if (IsRunning()) return refuse("The noise is set between runs.");
  const std::optional<std::uint32_t> parsedSeed = ParseSeed(seed.trimmed().toStdString());
  if (!parsedSeed) return refuse("The seed is a whole number from 0 to 4294967295, not '" + seed + "'.");
  const std::optional<double> parsedWidth = ParseWidth(width.trimmed().toStdString());
  if (!parsedWidth) return refuse("The width is a finite number of 0 or more, not '" + width + "'.");
  SetRangeNoise(*parsedSeed, *parsedWidth);
  return true;
}

void TForm1::ChooseNoise() {
  if (IsRunning()) return;
  QDialog dialog(this);
  dialog.setWindowTitle("Range noise");
  auto* seed = new QLineEdit(QString::number(seed_), &dialog);
  auto* width = new QLineEdit(QString::fromStdString(RealText(rangeNoise_)), &dialog);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  auto* form = new QFormLayout(&dialog);
  form->addRow(new QLabel("The next Start draws its noise from this seed: --seed, --range-noise.", &dialog));
  form->addRow("Seed", seed);
  form->addRow("Width", width);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  modal_ = &dialog;
  if (dialog.exec() != QDialog::Accepted) return;
  QString why;
  if (!SetRangeNoise(seed->text(), width->text(), &why)) ShowError(why);
}

QString TForm1::ReadoutText() const { return Readout(true); }

QString TForm1::Readout(bool withFolder) const {
  ReadoutInput input;
  input.noise = "seed " + std::to_string(seed_) + ", width " + RealText(rangeNoise_);
  input.state = control_.state();
  input.run = Position();
  input.pace = pace_.Label(kTimeStep);
  if (withFolder) input.folder = Shown(folder_);
  input.notes = notes_;
  input.notes.insert(input.notes.end(), leniency_.begin(), leniency_.end());
  if (IsRunning() && run_ != nullptr) {
    // Known as soon as the log fails, not only when the run ends.
    if (const auto logError = run_->LogError()) input.notes.push_back("error: " + logError->message + " (the run goes on)");
  } else if (commands().current >= commands().count() && commands().count() > 0) {
    input.notes.push_back("the command list is done: Start writes the log header only; Reload runs it again");
  }
  if (!startNote_.empty()) input.notes.push_back(startNote_);
  const double dt = run_ != nullptr ? run_->run().dt() : kTimeStep;
  if (!shownAtStep_) return QString::fromStdString(norvo::ReadoutText(input, robot(), commands(), dt));
  // An earlier step: the pose after it, its inputs and range, its command.
  const long long k = *shownAtStep_;
  input.run = shownPosition_;
  input.notes.insert(input.notes.begin(), "timeline at step " + std::to_string(k) + " of " +
                                              std::to_string(history_.Steps()) + ": the saved bitmaps are the whole run's");
  if (wantedStep_) input.notes.insert(input.notes.begin() + 1, "drawing step " + std::to_string(*wantedStep_));
  const StepShown shown = AtShownStep();
  return QString::fromStdString(norvo::ReadoutText(input, shown.pose, commands(), shown.current, dt));
}

TForm1::StepShown TForm1::AtShownStep() const {
  if (!shownAtStep_) return {{robot().x, robot().y, robot().theta, robot().v}, commands().current};
  return shownPose_;
}

void TForm1::Refresh() {
  ShowViews();
  ShowTexts();
}

void TForm1::RunFrame() {
  // The texts' layout and painting cost more than the views' copies: while
  // the steps go on they follow at most ten times a second.
  if (control_.state() != WindowState::kRunning || !textFrame_.isValid() || textFrame_.elapsed() >= kTextFrameMs) {
    Refresh();
    return;
  }
  ShowViews();
}

void TForm1::ShowViews() {
  // The previews show while a view has no picture.
  if (std::any_of(views_.images.begin(), views_.images.end(), [](const ImageControl& image) { return !image.HasGraphic(); }) &&
      (previewsStale_ || scenario_.commands.current != previewCurrent_)) {
    ShowPreviews();
  }
  // What the steps left for later is drawn now, so that a paint shows
  // every step so far.
  views_.BringUpToDate();
  const std::array<ImageWidget*, Views::kCount> images{Image1, Image2, Image3, Image4};
  for (int i = 0; i < Views::kCount; ++i) {
    images[static_cast<std::size_t>(i)]->ShowControl(shownAtStep_ ? &atStep_.images[static_cast<std::size_t>(i)] : nullptr);
  }
  // The robot where the step shown left it, on every view, on screen only.
  const StepShown shown = AtShownStep();
  std::optional<ImageWidget::Marker> marker;
  if (markerShown_) marker = ImageWidget::Marker{ViewPixel(shown.pose.x, shown.pose.y), shown.pose.theta};
  for (ImageWidget* image : images) image->SetMarker(marker);
  // View 2's range disc may cover the current target: a ring shows it.
  const int current = shown.current;
  std::optional<QPointF> target;
  if (markerShown_ && current >= 0 && current < commands().count() &&
      IsGoTo(commands().kinds[static_cast<std::size_t>(current)])) {
    const auto i = static_cast<std::size_t>(current);
    target = ViewPixel(commands().p1[i], commands().p2[i]);
  }
  Image2->SetTarget(target);
}

void TForm1::ShowTexts() {
  textFrame_.start();
  panel->readout->setText(Readout(false));
  timeline->Show(history_.Steps(), TimelineStep(), kTimeStep);
  timeline->slider->setEnabled(TimelineMoves());
  // The plots at most ten times a second while the steps go on: each paint
  // is a pass over every sample.
  if (!(control_.state() == WindowState::kRunning) || !plotFrame_.isValid() || plotFrame_.elapsed() >= 100) {
    plotFrame_.start();
    plot->SetCursor(ShownStep());
  }
}

long long TForm1::ShownStep() const { return shownAtStep_.value_or(history_.Steps()); }

bool TForm1::TimelineMoves() const { return control_.state() != WindowState::kRunning && !history_.Empty(); }

void TForm1::ShowStep(long long k) {
  RequestStep(k);
  SettleTimeline();
}

void TForm1::RequestStep(long long k) {
  if (history_.Empty()) return;
  k = std::clamp<long long>(k, 0, history_.Steps());
  if (k == history_.Steps()) {
    CancelTimelineDrawing();
    shownAtStep_.reset();
    Refresh();
    return;
  }
  wantedStep_ = k;
  if (!timelineTimer_->isActive()) timelineTimer_->start();
  // The slider and the label follow at once; the views when drawn.
  timeline->Show(history_.Steps(), TimelineStep(), kTimeStep);
}

void TForm1::SettleTimeline() {
  while (wantedStep_) DrawTimelineSlice();
}

void TForm1::CancelTimelineDrawing() {
  wantedStep_.reset();
  timelineTimer_->stop();
}

void TForm1::DrawTimelineSlice() {
  if (!wantedStep_) {
    timelineTimer_->stop();
    return;
  }
  // About one frame's work at a time: the event loop turns in between.
  const long long k = *wantedStep_;
  if (!history_.DrawTowards(replay_, k, std::chrono::steady_clock::now() + std::chrono::milliseconds(12))) return;
  CancelTimelineDrawing();
  atStep_.Restore(replay_.Save());
  shownAtStep_ = k;
  if (k >= 1) {
    const StepSample& step = history_.DrawnSample();
    shownPose_ = {step.after, step.command};
    shownPosition_ = RunPosition{k, step.u1, step.u2, step.d};
  } else {
    const SimulationRun& start = history_.Drawn();
    shownPose_ = {start.robot().state(), start.commands().current};
    shownPosition_ = RunPosition{};
  }
  Refresh();
}

void TForm1::MoveShownStep(long long delta) {
  if (!TimelineMoves()) return;
  RequestStep(TimelineStep() + delta);
}

void TForm1::StepForward() {
  // At the live end of a paused run (or running: it pauses), Right is Step.
  if (IsRunning() && (control_.state() == WindowState::kRunning || TimelineStep() >= history_.Steps())) {
    StepPaused();
    return;
  }
  MoveShownStep(1);
}

void TForm1::FreshViews() {
  CancelTimelineDrawing();
  views_.Reset();
  replay_.Reset();
  atStep_.Reset();
  history_.Clear();
  shownAtStep_.reset();
  plot->SetTrace(&history_.Trace(), kTimeStep);
}

void TForm1::ShowPreviews() {
  previewsStale_ = false;
  previewCurrent_ = scenario_.commands.current;
  const std::array<QImage, Views::kCount> previews = WorldPreview(scenario_.world, scenario_.commands);
  const std::array<ImageWidget*, Views::kCount> images{Image1, Image2, Image3, Image4};
  for (std::size_t i = 0; i < images.size(); ++i) images[i]->SetPreview(previews[i]);
}

void TForm1::SetMarkerShown(bool shown) {
  markerShown_ = shown;
  Refresh();
}

std::optional<std::string> TForm1::SaveViewsAtShownStep(const std::filesystem::path& folder) {
  Views::SavedBitmaps saved;
  try {
    SettleTimeline();
    if (shownAtStep_) {
      saved = atStep_.SaveBitmaps(folder);
    } else if (!history_.Empty()) {
      // The views as they stand, drawn again so that views_ is not touched.
      history_.DrawTowards(replay_, history_.Steps());
      saved = replay_.SaveBitmaps(folder);
    }
  } catch (const FileError& error) {
    return error.what();
  }
  if (saved.errors.empty()) return std::nullopt;
  std::string lines;
  for (const Error& error : saved.errors) lines += (lines.empty() ? "" : "\n") + error.message;
  return lines;
}

std::optional<std::string> TForm1::ExportPlot(const std::filesystem::path& file) const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!plot->grab().save(&buffer, "PNG")) return "cannot write " + file.filename().string() + ": no PNG made";
  if (const auto error = WriteWholeFile(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    return error->message;
  }
  return std::nullopt;
}

std::optional<std::string> TForm1::ExportData(const std::filesystem::path& file) const {
  // The data set's data.csv: the same columns and numbers.
  std::string text = kDataCsvHeader;
  history_.ForEachStep([&text](const StepSample& step) { text += DataCsvLine(step, PoseTime(step.k, kTimeStep)); });
  if (const auto error = WriteWholeFile(file, text)) return error->message;
  return std::nullopt;
}

void TForm1::ShowCursorAt(std::optional<QPointF> pixel) {
  if (!pixel) {
    status->clear();
    return;
  }
  const QPointF world = WorldPoint(*pixel);
  status->setText(QString("x = %1  y = %2").arg(world.x(), 0, 'f', 2).arg(world.y(), 0, 'f', 2));
}

void TForm1::SetFit(bool fit, bool remember) {
  if (remember) QSettings().setValue(kFitSetting, fit);
  panel->fit->setChecked(fit);
  if (fit == fit_) return;
  fit_ = fit;
  if (fit_) {
    PlaceFitted();
  } else {
    PlaceFixed();
  }
  Refresh();
}

void TForm1::PlaceFixed() {
  fitScroll_->hide();
  const std::pair<QWidget*, QRect> places[] = {
      {Image1, QRect(24, 16, Views::kSize, Views::kSize)},  {Image2, QRect(504, 16, Views::kSize, Views::kSize)},
      {Image3, QRect(880, 16, Views::kSize, Views::kSize)}, {Image4, QRect(24, 376, Views::kSize, Views::kSize)},
      {panel, kPanelArea}, {plot, kPlotArea}, {timeline, kTimelineArea},
  };
  for (const auto& [widget, place] : places) {
    if (widget->parentWidget() != surface_) widget->setParent(surface_);
    widget->setGeometry(place);
    widget->show();
  }
  // Start shows in Ready only, in either layout.
  if (Button1->parentWidget() != surface_) Button1->setParent(surface_);
  Button1->setGeometry(kStartPlace);
  Button1->setVisible(control_.Shown().start);
  for (ImageWidget* image : {Image1, Image2, Image3, Image4}) image->SetFitted(false);
  scrollArea_->show();
}

void TForm1::PlaceFitted() {
  scrollArea_->hide();
  // Views 1 and 2 above, 3 and 4 below; the panel and the plots on the
  // right; the timeline across the bottom.
  for (ImageWidget* image : {Image1, Image2, Image3, Image4}) image->SetFitted(true);
  fitGrid_->addWidget(Image1, 0, 0);
  fitGrid_->addWidget(Image2, 0, 1);
  fitGrid_->addWidget(Image3, 1, 0);
  fitGrid_->addWidget(Image4, 1, 1);
  fitGrid_->addWidget(panel, 0, 2);
  fitGrid_->addWidget(plot, 1, 2);
  fitGrid_->addWidget(timeline, 2, 0, 1, 2);
  fitGrid_->addWidget(Button1, 2, 2, Qt::AlignLeft);
  fitGrid_->setColumnStretch(0, 3);
  fitGrid_->setColumnStretch(1, 3);
  fitGrid_->setColumnStretch(2, 2);
  fitGrid_->setRowStretch(0, 1);
  fitGrid_->setRowStretch(1, 1);
  panel->setMinimumWidth(kPanelArea.width());
  for (QWidget* widget : std::initializer_list<QWidget*>{Image1, Image2, Image3, Image4, panel, plot, timeline}) {
    widget->show();
  }
  Button1->setVisible(control_.Shown().start);
  fitScroll_->show();
}

void TForm1::UpdateControls() {
  const ControlsShown shown = control_.Shown();
  const std::pair<QWidget*, bool> enabled[] = {
      {panel->pause, shown.pause},   {panel->step, shown.step}, {panel->stop, shown.stop},
      {panel->reload, shown.reload}, {panel->open, shown.open}, {panel->noise, shown.open},
  };
  // A control that loses its focus by being disabled or hidden passes it
  // on to the tab chain, and the scroll area then scrolls to wherever it
  // lands. It goes to the control of the new state first: Pause during a
  // run, Reload after it.
  QWidget* const focused = QApplication::focusWidget();
  bool focusLeaves = focused == Button1 && !shown.start;
  for (const auto& [widget, on] : enabled) focusLeaves = focusLeaves || (focused == widget && !on);
  for (const auto& [widget, on] : enabled) widget->setEnabled(on || widget == focused);
  if (focusLeaves) (shown.pause ? panel->pause : panel->reload)->setFocus(Qt::TabFocusReason);
  for (const auto& [widget, on] : enabled) widget->setEnabled(on);
  Button1->setVisible(shown.start);
  panel->ShowPaused(shown.resumeText);
  for (QShortcut* shortcut : runKeys_) shortcut->setEnabled(control_.RunGoesOn());
  panel->saveStep->setEnabled(!history_.Empty());
  panel->exportData->setEnabled(!history_.Empty());
  panel->exportPlot->setEnabled(!history_.Empty());
}

void TForm1::ShowFindings() {
  // The notes say how many lines; the findings themselves are in the
  // panel's text, so the note points there rather than at --check.
  leniency_ = LenientReadingNotesPointingAt(scenario_.findings, "the findings are below");
  QStringList lines;
  for (const std::string& line : FindingLines(scenario_.findings)) lines << QString::fromStdString(line);
  panel->readout->setToolTip(lines.join('\n'));
  panel->ShowFindings(lines);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (IsRunning()) {
    // The run ends now, between two steps, and the window closes with it.
    closeRequested_ = true;
    inCloseEvent_ = true;
    StopTheRun(stopReason_.empty() ? std::string("closing the window") : stopReason_);
    inCloseEvent_ = false;
  }
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Return and Enter press a focused button, as Space does.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter) && button->isEnabled()) {
      button->animateClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool TForm1::HeldDuringRun(const QObject* receiver, const QEvent* event) const {
  if (receiver == surface_ || receiver == fitArea_) {
    // A click on the background; the wheel still scrolls.
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
           event->type() == QEvent::MouseButtonDblClick;
  }
  const auto* widget = qobject_cast<const QWidget*>(receiver);
  return widget != nullptr && (widget == Memo1 || Memo1->isAncestorOf(widget));
}

void TForm1::ReportAndShowError(const std::string& line, const QString& message) {
  ReportError(line);
  ShowError(message);
}

void TForm1::ShowError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, message, QMessageBox::Ok, this);
  modal_ = &box;
  box.exec();
}

}  // namespace norvo
