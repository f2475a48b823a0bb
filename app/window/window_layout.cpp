#include "app/window/window_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "app/window/image_widget.h"
#include "app/window/run_panel.h"
#include "app/window/run_plot.h"
#include "app/window/timeline.h"

namespace norvo {
namespace {

constexpr int kSize = Views::kSize;
// The timeline's row under the views and view 4's caption.
constexpr int kTimelineTop = 376 + kSize + 18;

// The fixed layout's places, in pixels of its surface: the views, Start
// and Memo1 where the 96 dpi layout has them; the panel in the free part
// right of Memo1 and below views 2 and 3; the plots in the free part
// below Memo1, between view 4 and the panel; the timeline under the views.
enum Place { kView1, kView2, kView3, kView4, kStart, kMemo, kPanel, kPlot, kTimeline, kPlaces };
constexpr QRect kFixed[kPlaces] = {
    QRect(24, 16, kSize, kSize),
    QRect(504, 16, kSize, kSize),
    QRect(880, 16, kSize, kSize),
    QRect(24, 376, kSize, kSize),
    QRect(416, 16, 57, 25),
    QRect(512, 400, 185, 89),
    QRect(712, 376, 880 + kSize - 712, kSize),
    QRect(390, 496, 312, 233),
    QRect(24, kTimelineTop, 880 + kSize - 24, 24),
};
// The layout's extent: view 3's right edge and the timeline's bottom edge
// with the left and top margins again.
constexpr QSize kSurfaceSize(kFixed[kView3].right() + 1 + 24, kFixed[kTimeline].bottom() + 1 + 8);

// One line naming each view, on screen only: above views 1 to 3, below
// view 4.
struct Caption {
  const char* text;
  QPoint at;
};
constexpr Caption kCaptions[Views::kCount] = {
    {"1  the world over every range disc", QPoint(kFixed[kView1].left(), 0)},
    {"2  the last step: targets and its range disc", QPoint(kFixed[kView2].left(), 0)},
    {"3  the targets: to come, current, done", QPoint(kFixed[kView3].left(), 0)},
    {"4  the track", QPoint(kFixed[kView4].left(), kFixed[kView4].bottom() + 2)},
};

// Fit's four views, 2 by 2 in squares of one size as large as its area
// allows, each under its caption, the block centred; the views are made
// the block's children while Fit shows.
class FitViews : public QWidget {
 public:
  static constexpr int kGap = 6;
  static constexpr int kLeastSide = 120;

  explicit FitViews(QWidget* parent) : QWidget(parent) {
    for (std::size_t i = 0; i < captions_.size(); ++i) {
      captions_[i] = new QLabel(kCaptions[i].text, this);
      captions_[i]->setForegroundRole(QPalette::PlaceholderText);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  void Take(const std::array<ImageWidget*, Views::kCount>& images) {
    images_ = images;
    for (ImageWidget* image : images_) {
      if (image->parentWidget() != this) image->setParent(this);
      image->show();
    }
    Place();
  }
  QSize minimumSizeHint() const override {
    return QSize(2 * kLeastSide + kGap, 2 * (kLeastSide + CaptionHeight()) + kGap);
  }
  QSize sizeHint() const override { return QSize(2 * Views::kSize + kGap, 2 * (Views::kSize + CaptionHeight()) + kGap); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Place();
  }

 private:
  int CaptionHeight() const { return fontMetrics().height() + 2; }
  void Place() {
    const int caption = CaptionHeight();
    const int side = std::max(1, std::min((width() - kGap) / 2, (height() - kGap) / 2 - caption));
    const int left = (width() - 2 * side - kGap) / 2;
    const int top = (height() - 2 * (side + caption) - kGap) / 2;
    for (std::size_t i = 0; i < captions_.size(); ++i) {
      const int x = left + static_cast<int>(i % 2) * (side + kGap);
      const int y = top + static_cast<int>(i / 2) * (side + caption + kGap);
      captions_[i]->setGeometry(x, y, side, caption);
      captions_[i]->setText(captions_[i]->fontMetrics().elidedText(kCaptions[i].text, Qt::ElideRight, side));
      captions_[i]->setToolTip(kCaptions[i].text);
      if (images_[i] != nullptr && images_[i]->parentWidget() == this) images_[i]->setGeometry(x, y + caption, side, side);
    }
  }

  std::array<QLabel*, Views::kCount> captions_{};
  std::array<ImageWidget*, Views::kCount> images_{};
};

// A layout's own area, on which a left click is a click on the background.
// A press or release that a control lets pass on to its parent (a label,
// the plots, the timeline's row) is that control's, not the background's:
// only a click pressed and released where no control lies counts.
class LayoutSurface : public QWidget {
 public:
  explicit LayoutSurface(std::function<void()> clicked) : clicked_(std::move(clicked)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressedOnBackground_ = event->button() == Qt::LeftButton && OnBackground(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool clicked = pressedOnBackground_ && event->button() == Qt::LeftButton && OnBackground(event);
    pressedOnBackground_ = false;
    if (clicked) clicked_();
  }

 private:
  bool OnBackground(const QMouseEvent* event) const {
    const QPoint at = event->position().toPoint();
    return rect().contains(at) && childAt(at) == nullptr;
  }

  std::function<void()> clicked_;
  bool pressedOnBackground_ = false;
};

// A scroll area that shows its layout on the window's background, taking
// no focus: Start has it first.
QScrollArea* PlainScrollArea(QWidget* window) {
  auto* area = new QScrollArea(window);
  area->setFocusPolicy(Qt::NoFocus);
  area->setFrameShape(QFrame::NoFrame);
  area->setBackgroundRole(QPalette::Window);
  return area;
}

}  // namespace

WindowLayout::WindowLayout(QWidget* window, std::function<void()> background)
    : window_(window),
      scrollArea_(PlainScrollArea(window)),
      surface_(new LayoutSurface(background)),
      fitScroll_(nullptr),
      fitArea_(new LayoutSurface(std::move(background))),
      fitGrid_(new QGridLayout(fitArea_)) {
  surface_->setFixedSize(kSurfaceSize);
  // The 96 dpi layout's window and font.
  window->setWindowTitle("Form1");
  window->setGeometry(168, 149, 1124, 582);
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  window->setFont(font);
  // The focused control is marked whatever the style draws of focus
  // (Fusion only after a key has moved it).
  window->setStyleSheet("QPushButton:focus, QComboBox:focus { border: 2px solid palette(highlight); border-radius: 3px;"
                        " background: palette(button); padding: 2px 6px; }"
                        " QSlider:focus { border: 2px solid palette(highlight); border-radius: 3px; }");
}

void WindowLayout::Adopt(const LaidOutControls& controls, QWidget* below) {
  controls_ = controls;
  scrollArea_->setWidget(surface_);
  // Fit's area takes the window's size.
  fitScroll_ = PlainScrollArea(window_);
  fitScroll_->setWidgetResizable(true);
  fitScroll_->setWidget(fitArea_);
  fitScroll_->hide();
  auto* fill = new QVBoxLayout(window_);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->setSpacing(0);
  fill->addWidget(scrollArea_, 1);
  fill->addWidget(fitScroll_, 1);
  fill->addWidget(below);
  controls_.memo->setGeometry(kFixed[kMemo]);
  for (const Caption& caption : kCaptions) {
    auto* label = new QLabel(caption.text, surface_);
    label->setGeometry(QRect(caption.at, QSize(kSize, 15)));
    label->setForegroundRole(QPalette::PlaceholderText);
    // A caption is part of the background: a click on it is one there.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

void WindowLayout::PlaceFixed(bool startVisible) {
  fitScroll_->hide();
  const LaidOutControls& c = controls_;
  const std::pair<QWidget*, Place> places[] = {
      {c.images[0], kView1}, {c.images[1], kView2}, {c.images[2], kView3}, {c.images[3], kView4},
      {c.panel, kPanel},     {c.plot, kPlot},       {c.timeline, kTimeline},
  };
  for (const auto& [widget, place] : places) {
    if (widget->parentWidget() != surface_) widget->setParent(surface_);
    widget->setGeometry(kFixed[place]);
    widget->show();
  }
  if (c.memo->parentWidget() != surface_) c.memo->setParent(surface_);
  c.memo->setMinimumSize(0, 0);
  c.memo->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  c.memo->setGeometry(kFixed[kMemo]);
  c.memo->show();
  c.panel->setMinimumWidth(0);
  c.plot->setMinimumHeight(120);
  // Start shows in Ready only, in either layout.
  if (c.start->parentWidget() != surface_) c.start->setParent(surface_);
  c.start->setGeometry(kFixed[kStart]);
  c.start->setVisible(startVisible);
  for (ImageWidget* image : c.images) image->SetFitted(false);
  scrollArea_->show();
}

void WindowLayout::PlaceFitted(bool startVisible) {
  scrollArea_->hide();
  const LaidOutControls& c = controls_;
  for (ImageWidget* image : c.images) image->SetFitted(true);
  if (fitViews_ == nullptr) {
    // Views on the left; the panel, the plots and the text box on the
    // right; Start and the timeline across the bottom.
    fitViews_ = new FitViews(fitArea_);
    fitGrid_->addWidget(fitViews_, 0, 0);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    fitGrid_->addLayout(right, 0, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    fitGrid_->addLayout(bottom, 1, 0, 1, 2);
    fitGrid_->setColumnStretch(0, 3);
    fitGrid_->setColumnStretch(1, 2);
    fitGrid_->setRowStretch(0, 1);
    fitGrid_->setContentsMargins(6, 6, 6, 4);
    fitRight_ = right;
    fitBottom_ = bottom;
  }
  static_cast<FitViews*>(fitViews_)->Take(c.images);
  // Start keeps its room while hidden: the panel does not jump up under
  // the pointer when a run starts, nor down when it ends.
  QSizePolicy startPolicy = c.start->sizePolicy();
  startPolicy.setRetainSizeWhenHidden(true);
  c.start->setSizePolicy(startPolicy);
  fitRight_->addWidget(c.panel, 3);
  fitRight_->addWidget(c.plot, 2);
  fitRight_->addWidget(c.memo, 0);
  // Start, then a gap of background before the timeline.
  fitBottom_->addWidget(c.start, 0);
  fitBottom_->addSpacing(24);
  fitBottom_->addWidget(c.timeline, 1);
  c.plot->setMinimumHeight(100);
  // The text box: two lines, the rest of the height to the readout and
  // the plots (and the findings' eight lines, which 880 by 480 is just tall
  // enough for).
  c.memo->setFixedHeight(2 * c.memo->fontMetrics().lineSpacing() + 12);
  // Room for the panel's widest row of buttons; the rest of the width
  // goes to the views.
  c.panel->setMinimumWidth(c.panel->minimumSizeHint().width());
  for (QWidget* widget : std::initializer_list<QWidget*>{c.panel, c.plot, c.timeline, c.memo}) widget->show();
  c.start->setVisible(startVisible);
  fitScroll_->show();
}

bool WindowLayout::IsBackground(const QObject* object) const { return object == surface_ || object == fitArea_; }

}  // namespace norvo
