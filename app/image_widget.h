#pragma once

#include <QWidget>

#include "display/image_control.h"

namespace norvo {

// Shows an image control's picture on screen. The control's repaint calls
// repaint this widget at once, so that a run's views move while the run
// holds the event loop. The paint event only copies the picture; a picture
// with no graphic shows the window's background. The widget takes the
// clicks made on it: a click on a view is not a click on the window's
// background.
class ImageWidget : public QWidget {
 public:
  ImageWidget(ImageControl& control, QWidget* parent);
  ~ImageWidget() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ImageControl& control_;
};

}  // namespace norvo
