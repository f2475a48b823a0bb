#include "display/canvas.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "display/ellipse_stamps.h"
#include "display/image_control.h"
#include "display/midpoint_ellipse.h"

namespace norvo {
namespace {

// Corners in either order; double arithmetic so that no pixel position,
// however far outside the image, overflows.
QRectF Box(int left, int top, int right, int bottom) {
  const double l = std::min(left, right);
  const double r = std::max(left, right);
  const double t = std::min(top, bottom);
  const double b = std::max(top, bottom);
  // A stroked Qt rectangle covers its size plus the pen, so a box that ends
  // before column r is r - l - 1 wide.
  return QRectF(l, t, r - l - 1, b - t - 1);
}

bool IsEmpty(int left, int top, int right, int bottom) { return left == right || top == bottom; }

bool IsWide(const Canvas::Pen& pen) { return pen.width > 1; }

// Pixel positions within this bound, far beyond any picture, are ones whose
// drawing Qt clips plainly; a shape that lies beyond the picture by more
// than it can reach, and within this bound, paints nothing.
constexpr long long kCullLimit = 1LL << 24;

bool WithinCullLimit(long long a, long long b, long long c, long long d) {
  return std::max({std::llabs(a), std::llabs(b), std::llabs(c), std::llabs(d)}) <= kCullLimit;
}

// Whether the box of columns left..right and rows top..bottom, widened by
// `across` on its left and right and by `down` above and below, misses the
// bitmap.
bool Misses(const QImage& bitmap, long long left, long long top, long long right, long long bottom, long long across,
            long long down) {
  return right + across < 0 || bottom + down < 0 || left - across >= bitmap.width() || top - down >= bitmap.height();
}

QPen MakePen(const Canvas::Pen& pen) {
  QPen qpen(ToQColor(pen.colour));
  qpen.setWidth(std::max(pen.width, 1));
  // Square caps make a one-pixel line cover both of its end pixels; wide
  // pens end round.
  qpen.setCapStyle(IsWide(pen) ? Qt::RoundCap : Qt::SquareCap);
  qpen.setJoinStyle(Qt::RoundJoin);
  return qpen;
}

}  // namespace

void Canvas::Rectangle(int left, int top, int right, int bottom) {
  if (IsEmpty(left, top, right, bottom) || !paints) return;
  QImage& bitmap = control_.Bitmap();
  if (!(pen.colour == brush.colour && std::min(left, right) <= 0 && std::min(top, bottom) <= 0 &&
        std::max(left, right) >= bitmap.width() && std::max(top, bottom) >= bitmap.height())) {
    throw std::logic_error("Canvas::Rectangle draws only a whole picture in one colour");
  }
  // Outline and fill of one colour over the whole image leave nothing but
  // that colour.
  bitmap.fill(ToQColor(brush.colour));
}

void Canvas::Ellipse(int left, int top, int right, int bottom) {
  if (IsEmpty(left, top, right, bottom) || !paints) return;
  if (culls && WithinCullLimit(left, top, right, bottom)) {
    const long long l = std::min(left, right);
    const long long r = std::max(left, right);
    const long long t = std::min(top, bottom);
    const long long b = std::max(top, bottom);
    // The pen reaches past the box by its width; a flat ellipse's ends by
    // a few pixels more; a quarter of the larger side is far beyond both.
    const long long reach = std::max(pen.width, 1) + 8 + std::max(r - l, b - t) / 4;
    // A one-pixel pen's box, which Qt steps through, can reach further
    // across.
    const long long across = IsWide(pen) ? reach : reach + MidpointEllipse::ReachPastSides(r - l, b - t);
    // The picture is made as drawing would make it, with nothing on it.
    if (Misses(control_.Bitmap(), l, t, r, b, across, reach)) return;
  }
  if (stamps != nullptr && pen.colour == brush.colour &&
      stamps->Ellipse(control_.Bitmap(), left, top, right, bottom, pen.colour, std::max(pen.width, 1))) {
    return;
  }
  QPainter painter(&control_.Bitmap());
  painter.setPen(MakePen(pen));
  painter.setBrush(ToQColor(brush.colour));
  painter.drawEllipse(Box(left, top, right, bottom));
}

void Canvas::RestoreState(const State& state) {
  pen = state.pen;
  brush = state.brush;
  MoveTo(state.penX, state.penY);
}

void Canvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void Canvas::LineTo(int x, int y) {
  if (!paints) {
    MoveTo(x, y);
    return;
  }
  QImage& bitmap = control_.Bitmap();
  // A line with its round or square caps reaches past its ends by its width.
  if (culls && WithinCullLimit(penX_, penY_, x, y) &&
      Misses(bitmap, std::min(penX_, x), std::min(penY_, y), std::max(penX_, x), std::max(penY_, y),
             std::max(pen.width, 1) + 4, std::max(pen.width, 1) + 4)) {
    MoveTo(x, y);
    return;
  }
  // A one-pixel line leaves out its end pixel whichever way it runs, which
  // Qt's flat caps do only for lines that run right or down: draw it whole
  // and give the end pixel back its colour.
  const bool restoreEnd = !IsWide(pen) && bitmap.valid(x, y);
  const QRgb endPixel = restoreEnd ? bitmap.pixel(x, y) : 0;
  {
    QPainter painter(&bitmap);
    painter.setPen(MakePen(pen));
    painter.drawLine(QPointF(penX_, penY_), QPointF(x, y));
  }
  if (restoreEnd) bitmap.setPixel(x, y, endPixel);
  MoveTo(x, y);
}

}  // namespace norvo
