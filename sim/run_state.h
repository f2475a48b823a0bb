#pragma once

#include "sim/noise_generator.h"

namespace norvo {

// How far a run has gone from its start: everything that its steps change
// and the next steps depend on, and nothing of its world or command list,
// which no step changes. A small value: copied, compared, kept by the
// thousand, and handed back to a run of the same world, command list and
// settings (SimulationRun::Restore), which then goes on to the very bytes
// that the run it was taken from goes on to.
struct RunState {
  // The robot's pose and speed after the last step (before the first: the
  // start's), in world units and radians.
  double x = 0.0;
  double y = 0.0;
  double theta = 0.0;
  double v = 0.0;
  // The command list's position: the command being executed and the time
  // spent in it, when it is a 'u' command.
  int current = 0;
  double elapsed = 0.0;
  // The sensor's generator as the last measurement left it.
  NoiseGenerator noise;
  // Steps made; the inputs the next step applies; the range the last step
  // measured (0 before the first).
  long long steps = 0;
  double u1 = 0.0;
  double u2 = 0.0;
  double d = 0.0;

  bool operator==(const RunState&) const = default;
};

}  // namespace norvo
