#pragma once

#include <QRect>
#include <array>
#include <functional>

#include "display/views.h"

class QBoxLayout;
class QGridLayout;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace norvo {

class ImageWidget;
class RunPanel;
class RunPlot;
class Timeline;

// The controls that the layouts place.
struct LaidOutControls {
  QPushButton* start = nullptr;
  std::array<ImageWidget*, Views::kCount> images{};
  QPlainTextEdit* memo = nullptr;
  RunPanel* panel = nullptr;
  RunPlot* plot = nullptr;
  Timeline* timeline = nullptr;
};

// The window's two layouts. The fixed one puts every control at the place
// of a 96 dpi layout, on a surface of the layout's size inside a scroll area,
// so that a small screen scrolls instead of cutting views off. Fit's puts
// the four views 2 by 2 in squares of one size, each with its caption; the
// panel, the plots and the text box on the right; Start and the timeline
// across the bottom. It fills the window down to about 780 by 420 (880 by
// 480 with the title bar and the status line, and a 1600 by 900 screen at
// QT_SCALE_FACTOR=2) and scrolls when the window is smaller still, so that
// it never makes the window wider. A left click on either's own background
// is a click on the window's.
class WindowLayout {
 public:
  // Gives `window` the fixed layout's caption, size, font and focus mark,
  // for both layouts to fill; `background` is called for a click on the
  // background.
  WindowLayout(QWidget* window, std::function<void()> background);

  // What the controls are made on; the fixed layout's surface.
  QWidget* Surface() const { return surface_; }
  // Takes the controls, places them and the views' captions in the fixed
  // layout, and puts `below` under both layouts.
  void Adopt(const LaidOutControls& controls, QWidget* below);
  // Places the controls in the fixed layout or in Fit's; Start shows when
  // `startVisible`.
  void PlaceFixed(bool startVisible);
  void PlaceFitted(bool startVisible);
  // Whether `object` is the background of either layout.
  bool IsBackground(const QObject* object) const;

 private:
  QWidget* window_;
  QScrollArea* scrollArea_;
  QWidget* surface_;
  QScrollArea* fitScroll_;
  QWidget* fitArea_;
  QGridLayout* fitGrid_;
  // Fit's 2 by 2 of views and their captions.
  QWidget* fitViews_ = nullptr;
  QBoxLayout* fitRight_ = nullptr;
  QBoxLayout* fitBottom_ = nullptr;
  LaidOutControls controls_;
};

}  // namespace norvo
