/*
 * Draws an image control's picture in a widget fixed to the control's size, and repaints whenever
 * the control calls its hook.
 */
#include "app/image_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace norvo {

ImageWidget::ImageWidget(ImageControl& control, QWidget* parent) : QWidget(parent), control_(control) {
  setFixedSize(control.ClientWidth(), control.ClientHeight());
  // The hook holds this widget's address, so the destructor must clear it, and the control must
  // outlive the widget.
  control_.SetRepaintHook([this] { repaint(); });
}

ImageWidget::~ImageWidget() { control_.SetRepaintHook(nullptr); }

void ImageWidget::paintEvent(QPaintEvent*) {
  if (!control_.HasGraphic()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, control_.Picture());
}

// An accepted mouse event is not passed on to the parent widget.
void ImageWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ImageWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace norvo
