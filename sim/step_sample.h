#pragma once

#include "sim/pose.h"

namespace norvo {

// What one step of a run measured and logged, for whoever shows or keeps
// the run: the views draw the range disc at the pose before the motion,
// and the log line holds k and the values after it.
struct StepSample {
  // The step's number, from 1: its log line's k.
  long long k = 0;
  // The index of the command the step ran under (the controller's current
  // before its update): what colours the targets of the step's views.
  int command = 0;
  // The state before the motion, where the range was measured.
  RobotState before;
  // The measured range, with its noise.
  double d = 0.0;
  // The state after the motion, and the inputs the next step applies.
  RobotState after;
  double u1 = 0.0;
  double u2 = 0.0;
};

}  // namespace norvo
