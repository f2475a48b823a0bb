#include "app/window/run_panel.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace norvo {
namespace {

QString PaceItemText(Pace pace) {
  // The real-time mark is for the run's dt of 0.1.
  return QString::fromStdString(pace.Label(0.1));
}

}  // namespace

RunPanel::RunPanel(QWidget* parent)
    : QWidget(parent),
      pause(new QPushButton("Pause", this)),
      step(new QPushButton("Step", this)),
      stop(new QPushButton("Stop", this)),
      pace(new QComboBox(this)),
      reload(new QPushButton("Reload", this)),
      open(new QPushButton("Open\u2026", this)),
      readout(new QLabel(this)) {
  pause->setToolTip("Pause or resume the run (Space)");
  step->setToolTip("One step while paused (. or Right)");
  stop->setToolTip("End the run after its step, log complete and views saved (Escape)");
  pace->setToolTip("Steps per second ([ slower, ] faster)");
  reload->setToolTip("Read auv.txt and controller.txt again, as at start-up");
  open->setToolTip("Open another scenario folder");
  for (Pace preset(1);; preset = preset.Faster()) {
    pace->addItem(PaceItemText(preset), QString::fromStdString(preset.Text()));
    if (preset.AsFastAsPossible()) break;
  }
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(12);
  readout->setFont(fixed);
  readout->setTextFormat(Qt::PlainText);
  readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
  readout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  readout->setWordWrap(true);
  readout->setFrameShape(QFrame::StyledPanel);
  readout->setMargin(4);

  // Wide enough for either text, so that the row keeps its place when
  // Pause turns into Resume.
  pause->setText("Resume");
  const int resumeWidth = pause->sizeHint().width();
  pause->setText("Pause");
  pause->setMinimumWidth(std::max(resumeWidth, pause->sizeHint().width()));

  auto* runRow = new QHBoxLayout;
  for (QPushButton* button : {pause, step, stop}) runRow->addWidget(button);
  runRow->addSpacing(12);
  runRow->addWidget(new QLabel("Pace", this));
  runRow->addWidget(pace, 1);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(reload);
  fileRow->addWidget(open);
  fileRow->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(runRow);
  column->addLayout(fileRow);
  column->addWidget(readout, 1);
}

void RunPanel::ShowPace(Pace shown) {
  const QString text = QString::fromStdString(shown.Text());
  int index = pace->findData(text);
  if (index < 0) {
    // In order of speed; as fast as possible is the last item.
    index = 0;
    while (index < pace->count() - 1 &&
           Pace::Parse(pace->itemData(index).toString().toStdString())->stepsPerSecond() < shown.stepsPerSecond()) {
      ++index;
    }
    pace->insertItem(index, PaceItemText(shown), text);
  }
  pace->setCurrentIndex(index);
}

Pace RunPanel::SelectedPace() const {
  return Pace::Parse(pace->currentData().toString().toStdString()).value_or(Pace());
}

void RunPanel::ShowPaused(bool paused) { pause->setText(paused ? "Resume" : "Pause"); }

}  // namespace norvo
