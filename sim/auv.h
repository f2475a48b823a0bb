#pragma once

#include <vector>

#include "sim/pose.h"
#include "sim/range_sensor.h"

namespace norvo {

class NoiseGenerator;
class RangeIndex;
struct RangeIndexHint;

// The robot and the world it moves in, as auv.txt gives them (ReadAuvFile
// reads one). A plain value: copying copies every list. World units
// throughout, angles in radians from +x towards +y; time in the unit of the
// run's dt. The wall lists are of one length, and so are the circle lists.
class auv {
 public:
  // No walls, no circles, at rest at the origin.
  auv() = default;

  // One time step: measures the range d at the current pose with one draw
  // from `noise` (a uniform noise of width `noiseWidth`, as MeasureRange
  // gives it), then integrates one explicit Euler step over dt with the
  // inputs u1, u2.
  void Step(double& d, double u1, double u2, double dt, NoiseGenerator& noise, double noiseWidth = kRangeNoiseWidth);
  // The same step, with the range measured through `index`, an index built
  // from this robot's world as it stands, and the caller's `hint` for it:
  // the same value for a cost that hardly grows with the world.
  void Step(double& d, double u1, double u2, double dt, NoiseGenerator& noise, double noiseWidth,
            const RangeIndex& index, RangeIndexHint& hint);

  // The robot's pose and speed.
  RobotState state() const { return {{x, y, theta}, v}; }
  int wallCount() const { return static_cast<int>(xa.size()); }
  int circleCount() const { return static_cast<int>(cx.size()); }

  // Wall i runs from (xa[i], ya[i]) to (xb[i], yb[i]).
  std::vector<double> xa;
  std::vector<double> xb;
  std::vector<double> ya;
  std::vector<double> yb;
  // Circle i: centre (cx[i], cy[i]), radius r[i].
  std::vector<double> cx;
  std::vector<double> cy;
  std::vector<double> r;
  double x = 0.0;
  double y = 0.0;
  double theta = 0.0;
  double v = 0.0;
};

}  // namespace norvo
