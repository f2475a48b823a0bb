#pragma once

#include <QPointF>
#include <QWidget>
#include <optional>

#include "display/image_control.h"

namespace norvo {

// Shows an image control's picture on screen. It repaints when asked
// (update()), at the pace of the screen: the window asks between steps,
// never in the middle of one, so a view is never shown half drawn. The
// paint event copies the picture as it stands (whoever asks for the
// repaint brings it up to date first), then draws the marker if there is
// one; a picture with no graphic shows the window's background. The widget
// takes the clicks made on it: a click on a view is not a click on the
// window's background.
class ImageWidget : public QWidget {
 public:
  ImageWidget(ImageControl& control, QWidget* parent);

  // The robot on screen only, never in the picture: its position in pixels
  // of the picture and its heading in radians from +x towards +y of the
  // world (up on screen). None hides it.
  struct Marker {
    QPointF position;
    double heading = 0.0;
  };
  void SetMarker(std::optional<Marker> marker);
  const std::optional<Marker>& marker() const { return marker_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ImageControl& control_;
  std::optional<Marker> marker_;
};

}  // namespace norvo
