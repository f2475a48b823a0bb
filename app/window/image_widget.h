#pragma once

#include <QImage>
#include <QPointF>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <optional>

#include "display/image_control.h"

class QPainter;

namespace norvo {

// Shows an image control's picture on screen. It repaints when asked
// (update()), at the pace of the screen: the window asks between steps,
// never in the middle of one, so a view is never shown half drawn. The
// paint event copies the picture as it stands (whoever asks for the
// repaint brings it up to date first), then draws the marker if there is
// one; a picture with no graphic shows the preview, or else the window's
// background. The widget takes the clicks made on it: a click on a view
// is not a click on the window's background.
//
// Everything here is on screen only: the marker, the preview, the zoom and
// the pan never reach the picture. The wheel zooms about the cursor, a
// drag pans, a double-click shows the picture whole again; zoomed, the
// picture stays in the view's square, within a frame. Fitted, the
// picture is scaled smoothly to the widget's size; else it is shown at its
// own size, one pixel for one.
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

  // A ring around the current target, in pixels of the picture, drawn over
  // the picture so that a range disc drawn over the target does not hide
  // it; none for no ring.
  void SetTarget(std::optional<QPointF> target);
  const std::optional<QPointF>& target() const { return target_; }

  // The control whose picture is shown: the widget's own (nullptr) or
  // another one of the same size, such as a view rebuilt at an earlier step.
  void ShowControl(const ImageControl* control);
  const ImageControl& Displayed() const { return shown_ != nullptr ? *shown_ : control_; }
  // What shows while the picture has no graphic: the world before a run.
  void SetPreview(QImage preview);
  bool ShowsPreview() const { return !Displayed().HasGraphic() && !preview_.isNull(); }

  // Scaled to the widget (true) or at the picture's own size, fixed.
  void SetFitted(bool fitted);
  bool Fitted() const { return fitted_; }
  // The picture whole again, as a double-click does.
  void ResetZoom();
  double Zoom() const { return zoom_; }
  // From pixels of the picture to the widget's, zoom and pan included.
  QTransform PictureToWidget() const;
  // The view's square in the widget: where the whole picture shows
  // unzoomed. A zoomed picture is clipped to it, framed, and panned only
  // so far that it covers it.
  QRectF Square() const;

  // Called with the picture's pixel under the cursor as it moves, and with
  // none when it leaves the widget.
  void OnHover(std::function<void(std::optional<QPointF>)> hover) { hover_ = std::move(hover); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Keeps the zoomed picture over the whole square.
  void ClampPan();
  void DrawMarker(QPainter& painter, const QTransform& toWidget) const;
  ImageControl& control_;
  const ImageControl* shown_ = nullptr;
  QImage preview_;
  std::optional<Marker> marker_;
  std::optional<QPointF> target_;
  bool fitted_ = false;
  // Zoom factor over the base scale, and the pan in widget pixels.
  double zoom_ = 1.0;
  QPointF pan_;
  std::optional<QPointF> dragFrom_;
  std::function<void(std::optional<QPointF>)> hover_;
};

}  // namespace norvo
