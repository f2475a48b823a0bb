#pragma once

#include "display/colour.h"
#include "display/interval.h"

namespace norvo {

class ImageControl;

// A plot frame: maps the world rectangle xRange x yRange onto an image
// control's client area and draws there in world units. The y axis of the
// world points up and that of the image down: yRange.sup is row 0 and
// xRange.inf column 0. The frame neither owns nor repaints its control.
//
// The mapping is recomputed from the control's size at every call, with
// the factors held in single precision: on a 353-pixel image of [-10, 10]
// that puts x = 10 on column 352, the last one, where double factors would
// put it on 353, outside. Pixel positions are truncated toward zero.
class repere {
 public:
  // A placeholder: empty ranges, no image; nothing is drawn through it.
  repere() = default;
  // Each pair may be given in either order.
  repere(ImageControl& image, double x1, double x2, double y1, double y2);

  // Paints the whole image white (pen and brush left white).
  void Clear();
  // Circle of world radius r at world (x, y), filled with brushColour and
  // outlined with penColour at penWidth pixels.
  void DrawCircle(double x, double y, double r, Colour brushColour, Colour penColour, int penWidth);
  // Disc of pixelRadius pixels at world (x, y) in one colour, outlined with
  // the pen width the canvas holds.
  void DrawDisk(double x, double y, Colour colour, double pixelRadius);
  // A dot: a one-pixel diagonal stroke that the pen width widens. The pen
  // width stays at penWidth.
  void DrawPoint(double x, double y, Colour colour, int penWidth);
  // DrawPoint's stroke at world (x, y), in pixels: from (x0, y0) to
  // (x1, y1), the end left out as by Canvas::LineTo.
  struct Stroke {
    int x0, y0, x1, y1;
  };
  Stroke PointStroke(double x, double y) const;
  // A line from world (x1, y1) to (x2, y2), drawn only when the end point
  // maps within 10000 pixels (|X2| + |Y2| < 10000); the pen moves to the
  // start either way. The pen width is 1 afterwards.
  void DrawSegment(double x1, double y1, double x2, double y2, Colour colour, int penStyle, int penWidth);

  // The world-to-pixel factors for the image's current size.
  struct Mapping {
    float sx, ox, sy, oy;
    // Unrounded pixel position, in double precision.
    double X(double x) const { return static_cast<double>(sx) * x + static_cast<double>(ox); }
    double Y(double y) const { return static_cast<double>(sy) * y + static_cast<double>(oy); }
  };
  Mapping CurrentMapping() const;

  interval yRange;
  interval xRange;
  ImageControl* image = nullptr;
};

// A pixel position converted to a 32-bit integer by truncation toward zero,
// saturating outside the int range (and 0 for NaN) instead of overflowing.
int TruncatePixel(double position);

}  // namespace norvo
