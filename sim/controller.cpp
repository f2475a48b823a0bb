/*
 * Turns the current command into the inputs u1 and u2, moving on to the next command once its time
 * or distance condition is met.
 */
#include "sim/controller.h"

#include <cmath>

namespace norvo {

void controller::Update(double& u1, double& u2, double x, double y, double theta, double dt) {
  if (kinds[current] == 'u') {
    elapsed = elapsed + dt;
    u1 = p1[current];
    u2 = p2[current];
    if (elapsed > p3[current]) {
      elapsed = 0.0;
      current = current + 1;
    }
    return;
  }

  const double dx = p1[current] - x;
  const double dy = p2[current] - y;
  const double distance = std::sqrt(dx * dx + dy * dy);
  // Positive when the target lies to the left of the heading: then u1 = 0 and u2 = 0.2, otherwise
  // the reverse. Dead ahead or behind counts as left.
  const double cross = std::cos(theta) * dy - std::sin(theta) * dx;
  const double side = cross >= 0.0 ? 1.0 : -1.0;
  // The square of p3 meets the plain distance: p3 is not a radius.
  if (p3[current] * p3[current] > distance + 0.001) {
    u1 = 0.0;
    u2 = 0.0;
    current = current + 1;
    return;
  }
  u1 = 0.1 - 0.1 * side;
  u2 = 0.1 + 0.1 * side;
}

}  // namespace norvo
