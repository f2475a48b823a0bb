/*
 * Computes a noisy range reading in a plane of wall segments and circle outlines. MeasureRange
 * adds one RangeNoise draw to NearestRange, which takes the smaller of a scan over walls and a
 * scan over circles, both folded through MinOver. Project decides between foot and end for a
 * segment, so the distance and the closest point rest on the same case. The only state that
 * changes is the caller's generator.
 */
#include "sim/range_sensor.h"

#include <cmath>
#include <limits>

#include "sim/noise_generator.h"

namespace norvo {
namespace {

double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// The smallest of valueAt(0) .. valueAt(count - 1), taken in order with a
// strict comparison from +infinity: what MinOfList gives for the list of
// those values, without building the list.
template <typename ValueAt>
double MinOver(std::size_t count, const ValueAt& valueAt) {
  double m = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < count; ++i) {
    const double value = valueAt(i);
    // A NaN fails this comparison and is passed over, so the result is never NaN.
    if (value < m) m = value;
  }
  return m;
}

}  // namespace

double MeasureRange(double x, double y, const List& xa, const List& ya, const List& xb, const List& yb,
                    const List& cx, const List& cy, const List& r, NoiseGenerator& noise, double width) {
  // One draw is taken even when the range is infinite. The sum is not clamped: at distance 0 it
  // can go down to -width/2.
  return NearestRange(x, y, xa, ya, xb, yb, cx, cy, r) + RangeNoise(noise, width);
}

double NearestRange(double x, double y, const List& xa, const List& ya, const List& xb, const List& yb,
                    const List& cx, const List& cy, const List& r) {
  const double dw = MinWallDistance(x, y, xa, ya, xb, yb);
  const double dc = MinCircleDistance(x, y, cx, cy, r);
  return dw >= dc ? dc : dw;
}

double RangeNoise(NoiseGenerator& noise, double width) {
  const int k = noise.Draw();
  // The division is done in double to keep the fraction: k = 130 with width 1e-6 gives about
  // -4.96e-7.
  return (k / static_cast<double>(NoiseGenerator::kMax) - 0.5) * width;
}

double MinWallDistance(double x, double y, const List& xa, const List& ya, const List& xb, const List& yb) {
  // xa alone sets the count and the indexing is unchecked, so the other three lists must be at
  // least as long.
  return MinOver(xa.size(), [&](std::size_t i) { return DistanceToSegment(x, y, xa[i], ya[i], xb[i], yb[i]); });
}

namespace {

// Where on the segment AB the point nearest P lies, as both
// DistanceToSegment and ClosestPointOnSegment decide it: A itself for a
// segment of one point, the foot at `lambda` along AB strictly within it,
// else one end.
struct SegmentProjection {
  bool point = false;
  bool inside = false;
  double lambda = 0.0;
};

// lambda is AB·AP / |AB|²: for A (0,0), B (4,0), P (1,3) it is 4 / 16 = 0.25, the foot (1,0).
SegmentProjection Project(double px, double py, double ax, double ay, double bx, double by) {
  const double ex = bx - ax;
  const double ey = by - ay;
  const double wx = px - ax;
  const double wy = py - ay;
  const double ee = Dot(ex, ey, ex, ey);
  // Must precede the division, which would give NaN for A == B.
  if (ee == 0.0) return {true, false, 0.0};
  const double lambda = Dot(ex, ey, wx, wy) / ee;
  return {false, 0.0 < lambda && lambda < 1.0, lambda};
}

}  // namespace

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const SegmentProjection projection = Project(px, py, ax, ay, bx, by);
  if (projection.point) return Length(px - ax, py - ay);
  if (projection.inside) {
    const double qx = ax + (bx - ax) * projection.lambda;
    const double qy = ay + (by - ay) * projection.lambda;
    return Length(qx - px, qy - py);
  }
  // For A (0,0), B (4,0), P (7,4), lambda is 1.75, and the end B wins with 5 against about 8.06.
  const double dA = Length(ax - px, ay - py);
  const double dB = Length(bx - px, by - py);
  return dA >= dB ? dB : dA;
}

PlanePoint ClosestPointOnSegment(double px, double py, double ax, double ay, double bx, double by) {
  const SegmentProjection projection = Project(px, py, ax, ay, bx, by);
  if (projection.point) return {ax, ay};
  if (projection.inside) return {ax + (bx - ax) * projection.lambda, ay + (by - ay) * projection.lambda};
  const double dA = Length(ax - px, ay - py);
  const double dB = Length(bx - px, by - py);
  return dA >= dB ? PlanePoint{bx, by} : PlanePoint{ax, ay};
}

double MinCircleDistance(double x, double y, const List& cx, const List& cy, const List& r) {
  // cy and r must be at least as long as cx.
  return MinOver(cx.size(), [&](std::size_t i) { return DistanceToCircle(x, y, cx[i], cy[i], r[i]); });
}

double DistanceToCircle(double px, double py, double centreX, double centreY, double radius) {
  // With radius 5, a point 3 from the centre and one 7 from it both give 2.
  return std::fabs(Length(px - centreX, py - centreY) - radius);
}

PlanePoint ClosestPointOnCircle(double px, double py, double centreX, double centreY, double radius) {
  const double length = Length(px - centreX, py - centreY);
  // The centre has no direction to divide out, so +x is chosen.
  if (length == 0.0) return {centreX + radius, centreY};
  return {centreX + (px - centreX) / length * radius, centreY + (py - centreY) / length * radius};
}

double MinOfList(const List& values) {
  return MinOver(values.size(), [&](std::size_t i) { return values[i]; });
}

double Dot(double a1, double a2, double b1, double b2) { return a1 * b1 + a2 * b2; }

}  // namespace norvo
