/*
 * Formats poses and steps as text lines; every number but the step index passes through Joined,
 * which also ends the line, so the line functions add no newline of their own.
 */
#include "sim/dataset/trajectory_export.h"

#include <cmath>
#include <initializer_list>

#include "sim/full_precision.h"

namespace norvo {
namespace {

std::string Joined(std::initializer_list<double> values, char separator) {
  std::string line;
  for (const double value : values) {
    if (!line.empty()) line += separator;
    AppendFullPrecision(line, value);
  }
  line += '\n';
  return line;
}

}  // namespace

// theta need not be wrapped: one more full turn flips the sign of both parts, which is still the
// same rotation.
HeadingQuaternion QuaternionOf(double theta) {
  const double half = theta / 2.0;
  return {std::sin(half), std::cos(half)};
}

std::string TumLine(double t, double x, double y, double theta) {
  const HeadingQuaternion q = QuaternionOf(theta);
  return Joined({t, x, y, 0.0, 0.0, 0.0, q.z, q.w}, ' ');
}

std::string KittiLine(double x, double y, double theta) {
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  return Joined({c, -s, 0.0, x, s, c, 0.0, y, 0.0, 0.0, 1.0, 0.0}, ' ');
}

std::string DataCsvLine(const StepSample& step, double t) {
  std::string line = std::to_string(step.k) + ',';
  line += Joined({t, step.after.x, step.after.y, step.after.theta, step.after.v, step.u1, step.u2, step.d,
                  step.before.x, step.before.y},
                 ',');
  return line;
}

double PoseTime(long long k, double dt) { return static_cast<double>(k) * dt; }

}  // namespace norvo
