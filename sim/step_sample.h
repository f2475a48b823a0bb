#pragma once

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
  // The pose and speed before the motion, where the range was measured.
  double xBefore = 0.0;
  double yBefore = 0.0;
  double thetaBefore = 0.0;
  double vBefore = 0.0;
  // The measured range, with its noise.
  double d = 0.0;
  // The pose and speed after the motion, and the inputs the next step applies.
  double x = 0.0;
  double y = 0.0;
  double theta = 0.0;
  double v = 0.0;
  double u1 = 0.0;
  double u2 = 0.0;
};

}  // namespace norvo
