#include "app/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <exception>
#include <optional>

#include "app/image_widget.h"
#include "app/input_deferral.h"
#include "app/start.h"
#include "sim/file_error.h"

namespace norvo {
namespace {

// How often a run turns the event loop, for repaints and close requests.
constexpr int kEventIntervalMs = 50;

template <typename Widget>
Widget* Place(Widget* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

}  // namespace

// In declaration order: the image controls with their placeholder frames,
// the widgets, then the command list and the robot.
TForm1::TForm1()
    : QWidget(nullptr),
      views_(),
      Button1(Place(new QPushButton("Start", this), 416, 16, 57, 25)),
      Image1(Place(new ImageWidget(views_.images[0], this), 24, 16, Views::kSize, Views::kSize)),
      Image2(Place(new ImageWidget(views_.images[1], this), 504, 16, Views::kSize, Views::kSize)),
      Image3(Place(new ImageWidget(views_.images[2], this), 880, 16, Views::kSize, Views::kSize)),
      Image4(Place(new ImageWidget(views_.images[3], this), 24, 376, Views::kSize, Views::kSize)),
      Memo1(Place(new QPlainTextEdit("Memo1", this), 512, 400, 185, 89)) {
  setWindowTitle("Form1");
  setGeometry(168, 149, 1124, 582);
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  setFont(font);
  setTabOrder(Button1, Memo1);
  Form1 = &state_;
  views_.Attach(state_);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

TForm1::~TForm1() {
  if (Form1 == &state_) Form1 = nullptr;
  // The image widgets refer to image controls that are members: they go
  // first, not with the other children after the members are gone.
  for (ImageWidget* image : {Image1, Image2, Image3, Image4}) delete image;
}

void TForm1::Button1Click() {
  if (running_) return;
  running_ = true;
  Button1->hide();
  std::optional<StartOutcome> outcome;
  std::optional<QString> runError;
  try {
    const InputDeferral heldInput;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    RunLimits limits;
    limits.stopRequested = [&] {
      if (sinceEvents.elapsed() >= kEventIntervalMs) {
        QCoreApplication::processEvents();
        sinceEvents.restart();
      }
      return closeRequested_;
    };
    outcome = Start(state_, &views_, limits);
  } catch (const std::exception& error) {
    runError = QString::fromStdString(error.what());
  }
  // The boxes below turn the event loop: the run is over by then.
  running_ = false;
  if (runError) ShowError(*runError);
  if (outcome && outcome->run.logError) {
    ShowError(QString::fromStdString("The log could not be written: " + *outcome->run.logError));
  }
  if (outcome && outcome->saveError) ShowError(QString::fromStdString(*outcome->saveError));
  if (closeRequested_) close();
}

void TForm1::FormClick() { Button1->show(); }

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) FormClick();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run ends after its current step; the window closes then.
    closeRequested_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

void TForm1::ShowError(const QString& message) { QMessageBox::critical(this, kApplicationTitle, message); }

}  // namespace norvo
