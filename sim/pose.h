#pragma once

#include <array>

namespace norvo {

// A pose in the plane: position in world units, heading in radians from
// the +x axis towards +y, not wrapped.
struct Pose {
  double x = 0.0;
  double y = 0.0;
  double theta = 0.0;
};

// The robot's state: its pose and its speed v along its heading (world
// units per unit of time). Taken as a Pose where the speed does not count.
struct RobotState : Pose {
  double v = 0.0;
};

// x, y, theta, v: the order of the state line of auv.txt and of the state
// columns of every table of states.
inline std::array<double, 4> StateNumbers(const RobotState& state) {
  return {state.x, state.y, state.theta, state.v};
}

}  // namespace norvo
