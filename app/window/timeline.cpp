#include "app/window/timeline.h"

#include <QFontMetrics>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QSlider>
#include <algorithm>
#include <climits>

#include "sim/number_format.h"
#include "sim/run_setup.h"

namespace norvo {

Timeline::Timeline(QWidget* parent)
    : QWidget(parent), slider(new QSlider(Qt::Horizontal, this)), label(new QLabel(this)), goTo(new QLineEdit(this)) {
  // In the Tab order, and where the focus goes when a run ends: its keys
  // are the window's timeline keys, none of which loses a result.
  slider->setFocusPolicy(Qt::StrongFocus);
  slider->setRange(0, 0);
  slider->setToolTip("Step shown: drag, or Home, End, PageUp, PageDown, Left and Right while paused or done");
  label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance("step 10000000 of 10000000   t = 1e+06 ") + 8);
  // Room to drag in a layout squeezed to its least width (Fit on a small
  // screen, which then scrolls).
  slider->setMinimumWidth(160);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel("Timeline", this));
  row->addWidget(slider, 1);
  row->addWidget(label);
  goTo->setPlaceholderText("go to step");
  goTo->setToolTip("Go to step: type its number, then Return");
  goTo->setFixedWidth(QFontMetrics(goTo->font()).horizontalAdvance("go to step 00") + 12);
  row->addWidget(goTo);
  connect(goTo, &QLineEdit::returnPressed, this, [this] {
    const std::optional<long long> step = StepOf(goTo->text());
    if (!step || !moved_) {
      QApplication::beep();
      return;
    }
    goTo->clear();
    moved_(std::min(*step, steps_));
  });
  connect(slider, &QSlider::valueChanged, this, [this](int value) {
    if (!showing_ && moved_) moved_(value);
  });
  Show(0, 0, kTimeStep);
}

void Timeline::Show(long long steps, long long shown, double dt) {
  steps_ = steps;
  shown_ = shown;
  showing_ = true;
  // A slider counts in int: a run longer than that is beyond a person's
  // dragging anyway, and the keys still reach every step.
  slider->setRange(0, static_cast<int>(std::min<long long>(steps, INT_MAX)));
  slider->setValue(static_cast<int>(std::min<long long>(shown, INT_MAX)));
  // A click in the groove moves a twentieth of the run, as PageUp and
  // PageDown do.
  slider->setPageStep(static_cast<int>(std::clamp<long long>(steps / 20, 1, INT_MAX)));
  showing_ = false;
  label->setText(QString("step %1 of %2   t = %3")
                     .arg(shown)
                     .arg(steps)
                     .arg(QString::fromStdString(RealText(static_cast<double>(shown) * dt))));
}

void Timeline::SetMovable(bool movable) {
  slider->setEnabled(movable);
  goTo->setEnabled(movable);
}

std::optional<long long> Timeline::StepOf(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || !std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); })) {
    return std::nullopt;
  }
  bool ok = false;
  const long long step = trimmed.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return step;
}

}  // namespace norvo
