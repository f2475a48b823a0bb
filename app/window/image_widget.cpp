#include "app/window/image_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace norvo {
namespace {

constexpr double kMarkerLength = 12.0;  // pixels, tip to tail
constexpr double kMarkerHalfWidth = 5.0;

}  // namespace

ImageWidget::ImageWidget(ImageControl& control, QWidget* parent) : QWidget(parent), control_(control) {
  setFixedSize(control.ClientWidth(), control.ClientHeight());
}

void ImageWidget::SetMarker(std::optional<Marker> marker) {
  marker_ = marker;
  update();
}

void ImageWidget::paintEvent(QPaintEvent*) {
  if (!control_.HasGraphic()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, control_.Picture());
  if (!marker_ || !std::isfinite(marker_->position.x()) || !std::isfinite(marker_->position.y())) return;
  // An arrowhead pointing along the heading; screen y points down.
  const QPointF along(std::cos(marker_->heading), -std::sin(marker_->heading));
  const QPointF across(-along.y(), along.x());
  const QPointF tip = marker_->position + along * (kMarkerLength / 2);
  const QPointF tail = marker_->position - along * (kMarkerLength / 2);
  QPainterPath arrow;
  arrow.moveTo(tip);
  arrow.lineTo(tail + across * kMarkerHalfWidth);
  arrow.lineTo(tail - across * kMarkerHalfWidth);
  arrow.closeSubpath();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255), 1.5));
  painter.setBrush(QColor(230, 90, 0));
  painter.drawPath(arrow);
}

void ImageWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ImageWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace norvo
