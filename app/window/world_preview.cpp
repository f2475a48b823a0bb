/*
 * Draws each view's preview on a temporary ImageControl, through the frame WorldFrame binds to it,
 * then copies the picture out, veils it and labels it. The pixel and world conversions take their
 * mapping from a frame made the same way, so that they agree with the drawings. Each conversion
 * works its mapping out once, at its first call.
 */
#include "app/window/world_preview.h"

#include <QPainter>

#include "display/image_control.h"
#include "display/world_frame.h"

namespace norvo {
namespace {

// Returned by value, since the image and its frame end with this call.
repere::Mapping ViewMapping() {
  ImageControl image(Views::kSize, Views::kSize);
  const repere frame = WorldFrame(image);
  return frame.CurrentMapping();
}

}  // namespace

std::array<QImage, Views::kCount> WorldPreview(const auv& world, const controller& commands) {
  std::array<QImage, Views::kCount> previews;
  for (int i = 0; i < Views::kCount; ++i) {
    ImageControl image(Views::kSize, Views::kSize);
    repere frame = WorldFrame(image);
    DrawWorld(world, commands, commands.current, frame, i == 1 || i == 2);
    QImage preview(Views::kSize, Views::kSize, QImage::Format_RGB32);
    preview.fill(Qt::white);
    // A world with nothing to draw leaves no graphic: the preview is white.
    if (image.HasGraphic()) preview = image.Picture().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&preview);
    // Alpha 60 of 255 lays about 24% white over the picture: a black line becomes grey 60.
    painter.fillRect(preview.rect(), QColor(255, 255, 255, 60));
    painter.setPen(QColor(120, 120, 120));
    painter.drawText(preview.rect().adjusted(0, 0, -4, -2), Qt::AlignRight | Qt::AlignBottom, "preview");
    previews[static_cast<std::size_t>(i)] = preview;
  }
  return previews;
}

bool SameWorldDrawn(const auv& a, const auv& b) {
  return a.xa == b.xa && a.ya == b.ya && a.xb == b.xb &&
         a.yb == b.yb && a.cx == b.cx && a.cy == b.cy && a.r == b.r;
}

QPointF ViewPixel(double x, double y) {
  static const repere::Mapping m = ViewMapping();
  return QPointF(m.X(x), m.Y(y));
}

QPointF WorldPoint(QPointF pixel) {
  static const repere::Mapping m = ViewMapping();
  return QPointF((pixel.x() - static_cast<double>(m.ox)) / static_cast<double>(m.sx),
                 (pixel.y() - static_cast<double>(m.oy)) / static_cast<double>(m.sy));
}

}  // namespace norvo
