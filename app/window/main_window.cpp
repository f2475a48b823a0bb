#include "app/window/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <array>
#include <system_error>
#include <utility>

#include "app/common/report_error.h"
#include "app/window/file_dialogs.h"
#include "app/window/focus_return.h"
#include "app/window/image_widget.h"
#include "app/window/input_deferral.h"
#include "app/window/noise_dialog.h"
#include "app/window/run_panel.h"
#include "app/window/run_plot.h"
#include "app/window/text_keys.h"
#include "app/window/timeline.h"
#include "app/window/window_commands.h"
#include "app/window/window_layout.h"
#include "app/window/world_preview.h"
#include "sim/controller.h"
#include "sim/number_format.h"

namespace norvo {

// The session (the files read) first, then the widgets.
TForm1::TForm1(const std::filesystem::path& folder)
    : TForm1Session(folder, WindowSettings().RememberedPace()),
      QWidget(nullptr),
      layout_(std::make_unique<WindowLayout>(this, [this] { FormClick(); })),
      Button1(new QPushButton("Start", layout_->Surface())),
      Image1(new ImageWidget(session_.views().images[0], layout_->Surface())),
      Image2(new ImageWidget(session_.views().images[1], layout_->Surface())),
      Image3(new ImageWidget(session_.views().images[2], layout_->Surface())),
      Image4(new ImageWidget(session_.views().images[3], layout_->Surface())),
      Memo1(new QPlainTextEdit("Memo1", layout_->Surface())),
      panel(new RunPanel(layout_->Surface())),
      timeline(new Timeline(layout_->Surface())),
      plot(new RunPlot(layout_->Surface())),
      status(new QLabel(this)),
      commands_(std::make_unique<WindowCommands>(this)) {
  layout_->Adopt({Button1, {Image1, Image2, Image3, Image4}, Memo1, panel, plot, timeline}, status);
  status->setContentsMargins(6, 2, 6, 2);
  layout_->PlaceFixed(session_.Visible().start);

  // Memo1 takes the focus by Tab and by a click, never by an arrow key:
  // the arrows are the run's keys wherever the focus is (but in Memo1).
  Memo1->setFocusPolicy(Qt::StrongFocus);
  // Memo1 takes no tab: Tab moves the focus on, as everywhere else.
  Memo1->setTabChangesFocus(true);
  setTabOrder(Button1, Memo1);
  setTabOrder(Memo1, panel->pause);
  // Return presses a button or toggles a check box (eventFilter).
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) button->installEventFilter(this);
  for (ImageWidget* image : {Image1, Image2, Image3, Image4}) {
    image->OnHover([this](std::optional<QPointF> pixel) { ShowCursorAt(pixel); });
  }
  plot->OnPick([this](long long k) {
    if (session_.TimelineMoves()) RequestStep(k);
  });
  timeline->OnMoved([this](long long k) {
    if (session_.TimelineMoves()) RequestStep(k);
  });
  session_.OnTimelineDrawn([this] { Refresh(); });
  panel->ShowPace(session_.pace());
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(panel->pace, &QComboBox::activated, this, [this] { SetPace(panel->SelectedPace(), true); });
  ConnectCommands();
  panel->ShowFolder(QString::fromStdString(session_.ShownFolder()));
  setWindowTitle(QString::fromStdString(session_.Title()));
  ShowFindings();
  ShowPreviews();
  UpdateControls();
  Button1->setFocus(Qt::TabFocusReason);
  if (settings_.RememberedFit()) SetFit(true, false);
  Refresh();
}

TForm1::~TForm1() {
  // Before the views and the state that the run works on.
  heldInput_.reset();
}

void TForm1::ConnectCommands() {
  const WindowCommands& c = *commands_;
  c.DriveButtons(*panel);
  // The keys act wherever the focus is but in Memo1, which takes its own
  // keys (a text box claims the arrows and the printable keys before a
  // shortcut sees them): eventFilter holds the others back there.
  for (QAction* action : actions()) action->installEventFilter(this);
  const auto on = [this](QAction* action, auto what) { connect(action, &QAction::triggered, this, what); };
  const std::pair<QAction*, void (TForm1::*)()> plain[] = {
      {c.pause, &TForm1::PauseOrResume},   {c.step, &TForm1::StepPaused},   {c.stop, &TForm1::StopRun},
      {c.open, &TForm1::OpenChosenFolder}, {c.noise, &TForm1::ChooseNoise}, {c.forward, &TForm1::StepForward},
      {c.output, &TForm1::ChooseOutput},
  };
  for (const auto& [action, slot] : plain) connect(action, &QAction::triggered, this, slot);
  on(c.slower, [this] { SetPace(session_.pace().Slower(), true); });
  on(c.faster, [this] { SetPace(session_.pace().Faster(), true); });
  on(c.reload, [this] { Reload(); });
  on(c.fit, [this] { SetFit(!fit_, true); });
  on(c.marker, [this] { SetMarkerVisible(!markerVisible_); });
  // An export: where, asked with `choose` (which asks before it replaces a
  // file) in the output folder, then written by `write`, and said in the
  // status line.
  const auto save = [this](QString (*choose)(QWidget*, const std::filesystem::path&), auto write, QString done) {
    return [this, choose, write, done] {
      const FocusReturn kept(this, [this] { return FocusFallback(); });
      const QString chosen = choose(this, session_.OutputFolder());
      if (chosen.isEmpty()) return;
      if (const auto error = (this->*write)(chosen.toStdString())) {
        ShowError(QString::fromStdString(*error));
      } else {
        ShowDone(done.arg(QDir::toNativeSeparators(chosen)));
      }
    };
  };
  on(c.saveStep, [this] { SaveChosenViews(); });
  on(c.exportPlot, save(&ChoosePlotFile, &TForm1::ExportPlot, "Exported the plots to %1"));
  on(c.exportData, save(&ChooseDataFile, &TForm1::ExportData, "Exported the run's data to %1"));
  using Move = WindowSession::TimelineMove;
  const std::pair<QAction*, Move> moves[] = {
      {c.back, Move::kBack}, {c.first, Move::kToStart}, {c.last, Move::kToEnd},
      {c.pageBack, Move::kPageBack}, {c.pageForward, Move::kPageOn},
  };
  for (const auto& entry : moves) {
    const Move move = entry.second;
    on(entry.first, [this, move] { FollowTimeline(session_.MoveTimeline(move)); });
  }
  // The same, as a menu on a right click anywhere but in Memo1, and from
  // the keyboard at the focused control.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowContextMenu(mapToGlobal(at)); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  on(c.menu, [this] {
    QWidget* focused = focusWidget();
    if (focused == Memo1) {
      // Memo1's own menu, as a right click there gives.
      const std::unique_ptr<QMenu> menu(Memo1->createStandardContextMenu());
      menu->exec(Memo1->viewport()->mapToGlobal(Memo1->cursorRect().bottomRight()));
      return;
    }
    if (focused == nullptr || !isAncestorOf(focused)) focused = this;
    ShowContextMenu(focused->mapToGlobal(focused->rect().center()));
  });
}

void TForm1::ShowContextMenu(QPoint at) {
  const FocusReturn kept(this, [this] { return FocusFallback(); });
  commands_->marker->setChecked(markerVisible_);
  commands_->fit->setChecked(fit_);
  commands_->ShowMenu(this, at);
}

void TForm1::SaveChosenViews() {
  const FocusReturn kept(this, [this] { return FocusFallback(); });
  const long long step = TimelineStep();
  const QString chosen = ChooseViewsFolder(this, session_.ViewsFolderForShownStep(), step, modal_);
  if (chosen.isEmpty()) return;
  const std::filesystem::path folder = chosen.toStdString();
  const QString shown = QDir::toNativeSeparators(chosen);
  if (const std::vector<std::string> there = WindowSession::BitmapsIn(folder); !there.empty()) {
    QStringList names;
    for (const std::string& name : there) names << QString::fromStdString(name);
    std::error_code error;
    const bool runs = std::filesystem::equivalent(folder, session_.OutputFolder(), error);
    QMessageBox box(QMessageBox::Question, kApplicationTitle,
                    QString("%1 in %2 will be replaced by the views of step %3.%4")
                        .arg(names.join(", "), shown)
                        .arg(step)
                        .arg(runs ? " They are the run's own bitmaps, saved at its end." : ""),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText("Replace");
    box.setDefaultButton(QMessageBox::Cancel);
    modal_ = &box;
    if (box.exec() != QMessageBox::Yes) return;
  }
  if (const std::optional<std::string> error = SaveViewsAtShownStep(folder)) {
    ShowError(QString::fromStdString(*error));
    return;
  }
  ShowDone(QString("Saved the views of step %1 as Im1.bmp to Im4.bmp in %2").arg(ShownStep()).arg(shown));
  Refresh();
}

void TForm1::ShowDone(const QString& text) {
  statusNote_ = text;
  status->setText(text);
}

QWidget* TForm1::FocusFallback() const {
  if (Button1->isVisible()) return Button1;
  if (panel->pause->isEnabled()) return panel->pause;
  return FocusAfterRun();
}

void TForm1::Button1Click() {
  const WindowSession::Outcome started =
      session_.Start({[this] { RunFrame(); }, [this] { OnRunEnded(); }});
  if (!started.applied) return;
  if (started.error) {
    UpdateControls();
    Refresh();
    ReportAndShowError(*started.error);
    if (closeRequested_) close();
    return;
  }
  ShowFindings();
  plot->SetTrace(&session_.History().Trace(), kTimeStep);
  heldInput_ = std::make_unique<InputDeferral>(
      [this](const QObject* receiver, const QEvent* event) { return HeldDuringRun(receiver, event); });
  // The focus goes to Pause before Start hides, so that it does not walk
  // on to Memo1 and scroll the layout there.
  UpdateControls();
  Refresh();
}

QWidget* TForm1::FocusAfterRun() const {
  // The timeline's keys only look at the run; Reload or Start there would
  // take a key meant for the run and lose it.
  return timeline->slider->isEnabled() ? static_cast<QWidget*>(timeline->slider) : panel->reload;
}

void TForm1::OnRunEnded() {
  const std::vector<RunMessage> messages = session_.EndRun();
  UpdateControls();
  // The focus leaves the run's controls for the timeline, wherever it was
  // but in Memo1, whose text stays the person's.
  if (!Memo1->hasFocus() && isActiveWindow()) {
    timeline->slider->setEnabled(session_.TimelineMoves());
    FocusAfterRun()->setFocus(Qt::OtherFocusReason);
  }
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
  if (!session_.BackgroundClick()) return;
  UpdateControls();
  Refresh();
}

void TForm1::RequestStop(const std::string& reason) {
  closeRequested_ = true;
  if (IsRunning()) {
    // The run ends now, between two steps; OnRunEnded closes the window.
    session_.Stop(reason);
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
  if (session_.PauseOrResume() == WindowTask::kNone) return;
  UpdateControls();
  Refresh();
}

void TForm1::StepPaused() {
  // A step's frame, and the run's end when it finishes the command list,
  // come through the run's hooks.
  if (session_.StepPaused() != WindowTask::kPauseRun) return;
  UpdateControls();
  Refresh();
}

void TForm1::SetPace(Pace pace, bool remember) {
  session_.SetPace(pace);
  panel->ShowPace(pace);
  if (remember) settings_.RememberPace(pace);
  Refresh();
}

bool TForm1::Reload() {
  const WindowSession::Outcome reloaded = session_.Reload();
  if (reloaded.error) ReportAndShowError(*reloaded.error);
  if (!reloaded.Done()) return false;
  ShowLoaded();
  Button1->setFocus(Qt::OtherFocusReason);
  Refresh();
  return true;
}

bool TForm1::OpenFolder(const QString& folder) {
  const WindowSession::Outcome opened = session_.Open(folder.toStdString());
  if (opened.error) ReportAndShowError(*opened.error);
  if (!opened.Done()) return false;
  ShowLoaded();
  return true;
}

void TForm1::OpenChosenFolder() {
  if (!session_.MayOpen()) return;
  const FocusReturn kept(this, [this] { return FocusFallback(); });
  const QString chosen = ChooseScenarioFolder(this, session_.folder(), modal_);
  if (!chosen.isEmpty()) OpenFolder(chosen);
}

bool TForm1::SetOutputFolder(const QString& folder) {
  if (!session_.SetOutputFolder(folder.toStdString())) return false;
  Refresh();
  return true;
}

void TForm1::ChooseOutput() {
  if (IsRunning()) return;
  const QString chosen = ChooseOutputFolder(this, session_.OutputFolder(), modal_);
  if (!chosen.isEmpty()) SetOutputFolder(chosen);
}

void TForm1::ShowLoaded() {
  plot->SetTrace(&session_.History().Trace(), kTimeStep);
  panel->ShowFolder(QString::fromStdString(session_.ShownFolder()));
  setWindowTitle(QString::fromStdString(session_.Title()));
  ShowPreviews();
  ShowFindings();
  UpdateControls();
  Refresh();
}

bool TForm1::SetRangeNoise(const QString& seed, const QString& width, QString* why) {
  const std::optional<QString> refused = session_.SetRangeNoise(seed, width);
  if (refused && why != nullptr) *why = *refused;
  if (!refused) Refresh();
  return !refused;
}

void TForm1::ChooseNoise() {
  if (IsRunning()) return;
  const FocusReturn kept(this, [this] { return FocusFallback(); });
  // OK sets the noise, or the dialog stays open and says why not.
  NoiseDialog dialog(this, QString::number(session_.Seed()), QString::fromStdString(RealText(session_.NoiseWidth())),
                     [this](const QString& seed, const QString& width) { return session_.SetRangeNoise(seed, width); });
  modal_ = &dialog;
  if (dialog.exec() == QDialog::Accepted) Refresh();
}

void TForm1::RunFrame() {
  // The texts' layout and painting cost more than the views' copies: while
  // the steps go on they follow at most ten times a second.
  if (State() != WindowState::kRunning || !textFrame_.isValid() || textFrame_.elapsed() >= kTextFrameMs) {
    Refresh();
    return;
  }
  ShowViews();
}

void TForm1::ShowViews() {
  // The previews show while a view has no picture.
  if (session_.PreviewsStale()) ShowPreviews();
  // What the steps left for later is drawn now, so that a paint shows
  // every step so far.
  session_.views().BringUpToDate();
  const std::array<ImageWidget*, Views::kCount> images{Image1, Image2, Image3, Image4};
  const Views* atStep = session_.AtStepViews();
  for (std::size_t i = 0; i < images.size(); ++i) images[i]->ShowControl(atStep ? &atStep->images[i] : nullptr);
  // The robot where the step shown left it, on every view, on screen only.
  const StepShown shown = AtShownStep();
  std::optional<ImageWidget::Marker> marker;
  if (markerVisible_) marker = ImageWidget::Marker{ViewPixel(shown.pose.x, shown.pose.y), shown.pose.theta};
  for (ImageWidget* image : images) image->SetMarker(marker);
  // View 2's range disc may cover the current target: a ring shows it.
  const int current = shown.current;
  std::optional<QPointF> target;
  if (markerVisible_ && current >= 0 && current < commands().count() &&
      IsGoTo(commands().kinds[static_cast<std::size_t>(current)])) {
    const auto i = static_cast<std::size_t>(current);
    target = ViewPixel(commands().p1[i], commands().p2[i]);
  }
  Image2->SetTarget(target);
}

void TForm1::ShowTexts() {
  textFrame_.start();
  panel->readout->setText(QString::fromStdString(session_.Readout(false)));
  timeline->Show(RunSteps(), TimelineStep(), kTimeStep);
  timeline->SetMovable(session_.TimelineMoves());
  // The plots at most ten times a second while the steps go on: each paint
  // is a pass over every sample.
  if (State() != WindowState::kRunning || !plotFrame_.isValid() || plotFrame_.elapsed() >= kTextFrameMs) {
    plotFrame_.start();
    plot->SetCursor(ShownStep());
  }
}

void TForm1::FollowTimeline(WindowSession::TimelineRequest request) {
  // The last step shows at once; the slider and the label follow an
  // earlier one at once, the views once it is drawn.
  if (request == WindowSession::TimelineRequest::kLastStep) Refresh();
  if (request == WindowSession::TimelineRequest::kDrawing) timeline->Show(RunSteps(), TimelineStep(), kTimeStep);
}

void TForm1::StepForward() {
  if (session_.ForwardIsStep()) {
    StepPaused();
  } else {
    FollowTimeline(session_.MoveTimeline(WindowSession::TimelineMove::kOn));
  }
}

void TForm1::ShowPreviews() {
  session_.MarkPreviewsDrawn();
  const std::array<QImage, Views::kCount> previews = WorldPreview(session_.scenario().world, session_.scenario().commands);
  const std::array<ImageWidget*, Views::kCount> images{Image1, Image2, Image3, Image4};
  for (std::size_t i = 0; i < images.size(); ++i) images[i]->SetPreview(previews[i]);
}

std::optional<std::string> TForm1::ExportPlot(const std::filesystem::path& file) const {
  const auto [first, last] = plot->ShownSteps();
  return plot->Export(file, QString::fromStdString(session_.PlotTitle(first, last)));
}

void TForm1::ShowCursorAt(std::optional<QPointF> pixel) {
  if (!pixel) {
    status->setText(statusNote_);
    return;
  }
  const QPointF world = WorldPoint(*pixel);
  status->setText(QString("x = %1  y = %2").arg(world.x(), 0, 'f', 2).arg(world.y(), 0, 'f', 2));
}

void TForm1::SetFit(bool fit, bool remember) {
  if (remember) settings_.RememberFit(fit);
  panel->fit->setChecked(fit);
  if (fit == fit_) return;
  // The controls change parents, which takes the focus off them.
  const FocusReturn kept(this, [this] { return FocusFallback(); });
  fit_ = fit;
  if (fit_) {
    layout_->PlaceFitted(session_.Visible().start);
  } else {
    layout_->PlaceFixed(session_.Visible().start);
  }
  Refresh();
}

void TForm1::UpdateControls() {
  const VisibleControls shown = session_.Visible();
  const std::pair<QWidget*, bool> enabled[] = {
      {panel->pause, shown.pause},   {panel->step, shown.step}, {panel->stop, shown.stop},
      {panel->reload, shown.reload}, {panel->open, shown.open}, {panel->noise, shown.open},
      {panel->output, shown.open},
  };
  // A control that loses its focus by being disabled or hidden passes it
  // on to the tab chain, and the scroll area then scrolls to wherever it
  // lands. It goes to the control of the new state first: Pause during a
  // run, the timeline after it.
  QWidget* const focused = QApplication::focusWidget();
  bool focusLeaves = focused == Button1 && !shown.start;
  for (const auto& [widget, on] : enabled) focusLeaves = focusLeaves || (focused == widget && !on);
  for (const auto& [widget, on] : enabled) widget->setEnabled(on || widget == focused);
  if (focusLeaves) (shown.pause ? panel->pause : FocusAfterRun())->setFocus(Qt::TabFocusReason);
  for (const auto& [widget, on] : enabled) widget->setEnabled(on);
  Button1->setVisible(shown.start);
  panel->ShowPaused(shown.resumeText);
  // Space stays the window's in every state (WindowCommands).
  commands_->pause->setEnabled(true);
  for (QAction* action : {commands_->step, commands_->stop}) action->setEnabled(IsRunning());
  const bool aRun = !session_.History().Empty();
  for (QPushButton* button : {panel->saveStep, panel->exportData, panel->exportPlot}) button->setEnabled(aRun);
  for (QAction* action : {commands_->saveStep, commands_->exportData, commands_->exportPlot}) action->setEnabled(aRun);
  // "This step" is one that stays put: paused or done, not while the steps
  // go on, when the step in the dialog's title would not be the one saved.
  const bool stepHeld = aRun && State() != WindowState::kRunning;
  panel->saveStep->setEnabled(stepHeld);
  commands_->saveStep->setEnabled(stepHeld);
}

void TForm1::ShowFindings() {
  QStringList lines;
  for (const std::string& line : session_.FindingLines()) lines << QString::fromStdString(line);
  panel->ShowFindings(lines);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (IsRunning()) {
    // The run ends now, between two steps, and the window closes with it.
    closeRequested_ = true;
    inCloseEvent_ = true;
    session_.Stop(session_.StopReason().empty() ? std::string("closing the window") : session_.StopReason());
    inCloseEvent_ = false;
  }
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // A command's key that is text is Memo1's while it has the focus; the
  // menu and the buttons trigger the command still. Memo1 claims most of
  // these itself: this is for those a text box may leave to a shortcut.
  if (event->type() == QEvent::Shortcut && qobject_cast<QAction*>(watched) != nullptr && Memo1->hasFocus()) {
    const QKeySequence& key = static_cast<QShortcutEvent*>(event)->key();
    if (key.count() == 1 && IsTextKey(key[0])) return true;
  }
  // Return and Enter press a focused button and toggle a check box; Space
  // never does (WindowCommands).
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter) && button->isEnabled()) {
      button->animateClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool TForm1::HeldDuringRun(const QObject* receiver, const QEvent* event) const {
  if (layout_->IsBackground(receiver)) {
    // A click on the background; the wheel still scrolls.
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
           event->type() == QEvent::MouseButtonDblClick;
  }
  const auto* widget = qobject_cast<const QWidget*>(receiver);
  if (widget == nullptr || (widget != Memo1 && !Memo1->isAncestorOf(widget))) return false;
  // Memo1 holds its text for after the run; Tab and the window's commands
  // act at once and are never replayed.
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
    return !IsCommandKey(static_cast<const QKeyEvent*>(event)->keyCombination());
  }
  return true;
}

bool TForm1::IsCommandKey(QKeyCombination key) const {
  if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) return true;
  if (IsTextKey(key)) return false;
  const QKeySequence sequence(key);
  for (const QAction* action : actions()) {
    if (action->shortcuts().contains(sequence)) return true;
  }
  return false;
}

void TForm1::ReportAndShowError(const std::string& message) {
  ReportError(message);
  ShowError(QString::fromStdString(message));
}

void TForm1::ShowError(const QString& message) {
  const FocusReturn kept(this, [this] { return FocusFallback(); });
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, message, QMessageBox::Ok, this);
  modal_ = &box;
  box.exec();
}

}  // namespace norvo
