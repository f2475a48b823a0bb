/*
 * Draws dots, circles, discs and segments given in world units on an image control's canvas. Calls
 * that take world positions work out the mapping afresh from the control's size, then truncate the
 * mapped positions to pixels. Pen and brush settings stay on the canvas after a call, so a field
 * that the next call does not set keeps its last value.
 */
#include "display/repere.h"

#include <climits>
#include <cmath>

#include "display/image_control.h"

namespace norvo {

int TruncatePixel(double position) {
  if (std::isnan(position)) return 0;
  // The limits are tested before the cast, as converting a double outside the int range is
  // undefined in C++.
  if (position <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (position >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(position);
}

repere::repere(ImageControl& control, double x1, double x2, double y1, double y2)
    : yRange(y1, y2), xRange(x1, x2), image(&control) {}

repere::Mapping repere::CurrentMapping() const {
  const int w = image->ClientWidth();
  const int h = image->ClientHeight();
  Mapping m{};
  m.sx = static_cast<float>(w / xRange.Width());
  m.ox = static_cast<float>(-m.sx * xRange.inf);
  // Negative, as rows grow downward: with a height of 200, a Width() of 20 and a sup of 10, sy is
  // -10 and oy is 100, so y = 10 gives row 0 and y = 0 row 100.
  m.sy = static_cast<float>(-(h / yRange.Width()));
  m.oy = static_cast<float>(-m.sy * yRange.sup);
  return m;
}

void repere::Clear() {
  Canvas& canvas = image->canvas();
  canvas.brush.colour = kWhite;
  canvas.pen.colour = kWhite;
  canvas.Rectangle(0, 0, image->ClientWidth(), image->ClientHeight());
}

// For a positive r, y - r maps to the larger row, sy being negative. The shape is round in pixels
// only where both axes have the same scale.
void repere::DrawCircle(double x, double y, double r, Colour brushColour, Colour penColour, int penWidth) {
  const Mapping m = CurrentMapping();
  Canvas& canvas = image->canvas();
  canvas.pen.colour = penColour;
  canvas.brush.colour = brushColour;
  canvas.pen.width = penWidth;
  // The radius is added in world units, before the mapping.
  canvas.Ellipse(TruncatePixel(m.X(x - r)), TruncatePixel(m.Y(y - r)), TruncatePixel(m.X(x + r)),
                 TruncatePixel(m.Y(y + r)));
}

void repere::DrawDisk(double x, double y, Colour colour, double pixelRadius) {
  const Mapping m = CurrentMapping();
  Canvas& canvas = image->canvas();
  canvas.pen.colour = colour;
  canvas.brush.colour = colour;
  // The radius is added in pixels to the unrounded position.
  const double px = m.X(x);
  const double py = m.Y(y);
  canvas.Ellipse(TruncatePixel(px - pixelRadius), TruncatePixel(py - pixelRadius), TruncatePixel(px + pixelRadius),
                 TruncatePixel(py + pixelRadius));
}

repere::Stroke repere::PointStroke(double x, double y) const {
  const Mapping m = CurrentMapping();
  const double px = m.X(x);
  const double py = m.Y(y);
  // One is added before the truncation: 57.8 gives 57 and 58, but -0.4 gives 0 and 0, so the
  // stroke's step can also be 0.
  return Stroke{TruncatePixel(px), TruncatePixel(py), TruncatePixel(px + 1), TruncatePixel(py + 1)};
}

void repere::DrawPoint(double x, double y, Colour colour, int penWidth) {
  const Stroke stroke = PointStroke(x, y);
  Canvas& canvas = image->canvas();
  canvas.pen.colour = colour;
  canvas.pen.width = penWidth;
  canvas.MoveTo(stroke.x0, stroke.y0);
  canvas.LineTo(stroke.x1, stroke.y1);
}

void repere::DrawSegment(double x1, double y1, double x2, double y2, Colour colour, int penStyle, int penWidth) {
  const Mapping m = CurrentMapping();
  Canvas& canvas = image->canvas();
  canvas.pen.colour = colour;
  canvas.pen.style = penStyle;
  canvas.pen.width = penWidth;
  canvas.MoveTo(TruncatePixel(m.X(x1)), TruncatePixel(m.Y(y1)));
  // Only the end point is guarded against positions far outside the image.
  const double endX = m.X(x2);
  const double endY = m.Y(y2);
  // Mapped ends of 6000 and 3000 pass with 9000; 6000 and -5000 fail with 11000. A NaN fails the
  // comparison too, and no line is drawn.
  if (std::fabs(endX) + std::fabs(endY) < 10000) canvas.LineTo(TruncatePixel(endX), TruncatePixel(endY));
  canvas.pen.width = 1;
}

}  // namespace norvo
