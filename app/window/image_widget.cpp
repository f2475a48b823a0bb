#include "app/window/image_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace norvo {
namespace {

// The marker in widget pixels, tip to tail and half its width: seen at a
// glance on a 353-pixel view.
constexpr double kMarkerLength = 22.0;
constexpr double kMarkerHalfWidth = 9.0;
constexpr double kMostZoom = 32.0;
// One notch of a wheel (120 units) zooms by this factor.
constexpr double kZoomPerNotch = 1.25;

}  // namespace

ImageWidget::ImageWidget(ImageControl& control, QWidget* parent) : QWidget(parent), control_(control) {
  setFixedSize(control.ClientWidth(), control.ClientHeight());
  setMouseTracking(true);
  // The paint event covers the widget itself: nothing is painted under a
  // picture that fills it, as at its own size unzoomed.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageWidget::SetMarker(std::optional<Marker> marker) {
  marker_ = marker;
  update();
}

void ImageWidget::SetTarget(std::optional<QPointF> target) {
  target_ = target;
  update();
}

void ImageWidget::ShowControl(const ImageControl* control) {
  shown_ = control;
  update();
}

void ImageWidget::SetPreview(QImage preview) {
  preview_ = std::move(preview);
  update();
}

void ImageWidget::SetFitted(bool fitted) {
  fitted_ = fitted;
  if (fitted) {
    setMinimumSize(120, 120);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  } else {
    setFixedSize(control_.ClientWidth(), control_.ClientHeight());
  }
  ResetZoom();
}

void ImageWidget::ResetZoom() {
  zoom_ = 1.0;
  pan_ = QPointF();
  update();
}

QTransform ImageWidget::PictureToWidget() const {
  const double w = control_.ClientWidth();
  const double h = control_.ClientHeight();
  const double base = fitted_ ? std::min(width() / w, height() / h) : 1.0;
  const double scale = base * zoom_;
  // Centred, then panned.
  const double left = (width() - w * scale) / 2 + pan_.x();
  const double top = (height() - h * scale) / 2 + pan_.y();
  return QTransform(scale, 0, 0, scale, left, top);
}

QRectF ImageWidget::Square() const {
  const double w = control_.ClientWidth();
  const double h = control_.ClientHeight();
  const double base = fitted_ ? std::min(width() / w, height() / h) : 1.0;
  return QRectF((width() - w * base) / 2, (height() - h * base) / 2, w * base, h * base);
}

void ImageWidget::ClampPan() {
  // At zoom z the picture is z times the square about its centre: it may
  // move by half of what it exceeds it, either way.
  const QRectF square = Square();
  const double roomX = square.width() * (zoom_ - 1) / 2;
  const double roomY = square.height() * (zoom_ - 1) / 2;
  pan_ = QPointF(std::clamp(pan_.x(), -roomX, roomX), std::clamp(pan_.y(), -roomY, roomY));
}

void ImageWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ClampPan();
}

void ImageWidget::paintEvent(QPaintEvent*) {
  const QImage& picture = Displayed().HasGraphic() ? Displayed().Picture() : preview_;
  QPainter painter(this);
  const QTransform toWidget = PictureToWidget();
  // The window's background wherever the picture may leave some of the
  // widget uncovered: fitted, zoomed, panned, or with none to show.
  if (picture.isNull() || !toWidget.isIdentity() || picture.size() != size()) {
    painter.fillRect(rect(), palette().window());
  }
  if (picture.isNull()) return;
  const QRectF square = Square();
  const bool zoomed = zoom_ != 1.0;
  // Zoomed, nothing leaves the view's square, and a frame marks it as the
  // picture's own frame does unzoomed.
  if (zoomed) painter.setClipRect(square);
  painter.save();
  painter.setTransform(toWidget);
  // Smooth when scaled down or a little up; sharp pixels when zoomed in.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, toWidget.m11() < 3.0);
  painter.drawImage(0, 0, picture);
  painter.restore();
  if (target_ && std::isfinite(target_->x()) && std::isfinite(target_->y())) {
    const QPointF at = toWidget.map(*target_ + QPointF(0.5, 0.5));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255), 4.0));
    painter.drawEllipse(at, 8.0, 8.0);
    painter.setPen(QPen(QColor(255, 0, 0), 2.0));
    painter.drawEllipse(at, 8.0, 8.0);
  }
  if (marker_ && std::isfinite(marker_->position.x()) && std::isfinite(marker_->position.y())) DrawMarker(painter, toWidget);
  if (zoomed) {
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().windowText().color(), 1.0));
    painter.drawRect(square.adjusted(0, 0, -1, -1));
  }
}

void ImageWidget::DrawMarker(QPainter& painter, const QTransform& toWidget) const {
  // An arrowhead pointing along the heading; screen y points down. Its
  // size is the screen's, whatever the zoom.
  const QPointF at = toWidget.map(marker_->position + QPointF(0.5, 0.5));
  const QPointF along(std::cos(marker_->heading), -std::sin(marker_->heading));
  const QPointF across(-along.y(), along.x());
  const QPointF tip = at + along * (kMarkerLength * 0.6);
  const QPointF tail = at - along * (kMarkerLength * 0.4);
  QPainterPath arrow;
  arrow.moveTo(tip);
  arrow.lineTo(tail + across * kMarkerHalfWidth);
  arrow.lineTo(at - along * (kMarkerLength * 0.15));
  arrow.lineTo(tail - across * kMarkerHalfWidth);
  arrow.closeSubpath();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255), 2.0));
  painter.setBrush(QColor(230, 90, 0));
  painter.drawPath(arrow);
}

void ImageWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragFrom_ = event->position();
  event->accept();
}

void ImageWidget::mouseMoveEvent(QMouseEvent* event) {
  if (dragFrom_ && (event->buttons() & Qt::LeftButton)) {
    pan_ += event->position() - *dragFrom_;
    ClampPan();
    dragFrom_ = event->position();
    update();
  }
  if (hover_) hover_(PictureToWidget().inverted().map(event->position()));
  event->accept();
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* event) {
  dragFrom_.reset();
  event->accept();
}

void ImageWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  ResetZoom();
  event->accept();
}

void ImageWidget::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0.0) return;
  const double zoom = std::clamp(zoom_ * std::pow(kZoomPerNotch, notches), 1.0, kMostZoom);
  // The picture's point under the cursor stays under it.
  const QPointF cursor = event->position();
  const QPointF under = PictureToWidget().inverted().map(cursor);
  zoom_ = zoom;
  if (zoom_ == 1.0) pan_ = QPointF();
  pan_ += cursor - PictureToWidget().map(under);
  ClampPan();
  update();
  event->accept();
}

void ImageWidget::leaveEvent(QEvent*) {
  if (hover_) hover_(std::nullopt);
}

}  // namespace norvo
