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
#include <string>
#include <utility>
#include <vector>

#include "app/image_widget.h"
#include "app/input_deferral.h"
#include "app/report_error.h"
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

// The contents (the files read) first, then the widgets.
TForm1::TForm1()
    : TForm1Contents(),
      QWidget(nullptr),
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
  views_.Attach(state_);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click() {
  if (running_) return;
  running_ = true;
  Button1->hide();
  std::optional<StartOutcome> outcome;
  // Each message as the box shows it and as standard error gets it.
  std::vector<std::pair<QString, std::string>> errors;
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
    errors.emplace_back(QString::fromStdString(error.what()), error.what());
  }
  if (outcome && outcome->run.logError) {
    errors.emplace_back(QString::fromStdString("The log could not be written: " + *outcome->run.logError),
                        *outcome->run.logError);
  }
  if (outcome && outcome->saveError) {
    errors.emplace_back(QString::fromStdString(*outcome->saveError), *outcome->saveError);
  }
  // The boxes below turn the event loop: the run is over by then. Every
  // message reaches standard error first, so that a stop that closes the
  // boxes loses none.
  running_ = false;
  lastRunFailed_ = !errors.empty();
  for (const auto& error : errors) ReportError(error.second);
  for (const auto& error : errors) {
    if (closeRequested_) break;
    ShowError(error.first);
  }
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

void TForm1::RequestStop() {
  closeRequested_ = true;
  // A run polls the request after its step, and Button1Click closes the
  // window once the run and its boxes are over.
  if (running_) return;
  if (errorBox_) {
    errorBox_->reject();
    return;
  }
  close();
}

void TForm1::ShowError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, message, QMessageBox::Ok, this);
  errorBox_ = &box;
  box.exec();
}

}  // namespace norvo
