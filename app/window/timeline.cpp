#include "app/window/timeline.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <algorithm>
#include <climits>

#include "sim/number_format.h"
#include "sim/run_setup.h"

namespace norvo {

Timeline::Timeline(QWidget* parent) : QWidget(parent), slider(new QSlider(Qt::Horizontal, this)), label(new QLabel(this)) {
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
  showing_ = false;
  label->setText(QString("step %1 of %2   t = %3")
                     .arg(shown)
                     .arg(steps)
                     .arg(QString::fromStdString(RealText(static_cast<double>(shown) * dt))));
}

}  // namespace norvo
