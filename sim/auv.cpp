#include "sim/auv.h"

#include <cmath>

#include "sim/range_index.h"
#include "sim/range_sensor.h"

namespace norvo {
namespace {

// The explicit Euler step over dt with the inputs u1, u2.
void Move(auv& robot, double u1, double u2, double dt) {
  // Every right-hand side uses the values from the start of the step.
  const double newX = robot.x + std::cos(robot.theta) * robot.v * dt;
  const double newY = robot.y + std::sin(robot.theta) * robot.v * dt;
  const double newTheta = robot.theta + (u2 - u1) * dt;
  const double newV = robot.v + (u1 + u2 - robot.v) * dt;
  robot.x = newX;
  robot.y = newY;
  robot.theta = newTheta;
  robot.v = newV;
}

}  // namespace

void auv::Step(double& d, double u1, double u2, double dt, NoiseGenerator& noise, double noiseWidth) {
  d = MeasureRange(x, y, xa, ya, xb, yb, cx, cy, r, noise, noiseWidth);
  Move(*this, u1, u2, dt);
}

void auv::Step(double& d, double u1, double u2, double dt, NoiseGenerator& noise, double noiseWidth,
               const RangeIndex& index, RangeIndexHint& hint) {
  d = MeasureRange(x, y, index, hint, noise, noiseWidth);
  Move(*this, u1, u2, dt);
}

}  // namespace norvo
