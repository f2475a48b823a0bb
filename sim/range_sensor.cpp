#include "sim/range_sensor.h"

#include <cmath>
#include <limits>

#include "sim/noise_generator.h"

namespace norvo {
namespace {

double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

}  // namespace

double MeasureRange(double x, double y, const List& xa, const List& ya, const List& xb, const List& yb,
                    const List& cx, const List& cy, const List& r) {
  const double dw = MinWallDistance(x, y, xa, ya, xb, yb);
  const double dc = MinCircleDistance(x, y, cx, cy, r);
  const double range = dw >= dc ? dc : dw;
  const int k = SensorNoise().Draw();
  return range + (k / static_cast<double>(NoiseGenerator::kMax) - 0.5) * 1e-6;
}

double MinWallDistance(double x, double y, const List& xa, const List& ya, const List& xb, const List& yb) {
  // The minimum is folded in as the distances come, in list order, which is
  // what MinOfList over the list of distances gives, without the list.
  double m = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < xa.size(); ++i) {
    const double distance = DistanceToSegment(x, y, xa[i], ya[i], xb[i], yb[i]);
    if (distance < m) m = distance;
  }
  return m;
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double ex = bx - ax;
  const double ey = by - ay;
  const double wx = px - ax;
  const double wy = py - ay;
  const double ee = Dot(ex, ey, ex, ey);
  if (ee == 0.0) return Length(px - ax, py - ay);
  const double lambda = Dot(ex, ey, wx, wy) / ee;
  if (0.0 < lambda && lambda < 1.0) {
    const double qx = ax + (bx - ax) * lambda;
    const double qy = ay + (by - ay) * lambda;
    return Length(qx - px, qy - py);
  }
  const double dA = Length(ax - px, ay - py);
  const double dB = Length(bx - px, by - py);
  return dA >= dB ? dB : dA;
}

double MinCircleDistance(double x, double y, const List& cx, const List& cy, const List& r) {
  double m = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < cx.size(); ++i) {
    const double distance = DistanceToCircle(x, y, cx[i], cy[i], r[i]);
    if (distance < m) m = distance;
  }
  return m;
}

double DistanceToCircle(double px, double py, double centreX, double centreY, double radius) {
  return std::fabs(Length(px - centreX, py - centreY) - radius);
}

double MinOfList(const List& values) {
  double m = std::numeric_limits<double>::infinity();
  for (const double value : values) {
    if (value < m) m = value;
  }
  return m;
}

double Dot(double a1, double a2, double b1, double b2) { return a1 * b1 + a2 * b2; }

}  // namespace norvo
