#pragma once

#include <string>

#include "sim/step_sample.h"

namespace norvo {

// Lines of the trajectory files, every number in full precision (the
// shortest text that reads back as the same double), each line ended by a
// plain '\n' as the evaluation tools expect.

// The unit quaternion of the rotation by theta about z, (0, 0, z, w) =
// (0, 0, sin(theta/2), cos(theta/2)): the one every file of the run
// writes, to the bit.
struct HeadingQuaternion {
  double z = 0.0;
  double w = 1.0;
};
HeadingQuaternion QuaternionOf(double theta);

// TUM RGB-D: "t x y z qx qy qz qw" with z = 0 and the unit quaternion of
// the rotation by theta about z, (0, 0, sin(theta/2), cos(theta/2)).
std::string TumLine(double t, double x, double y, double theta);

// KITTI odometry: the 3x4 matrix [R | t] row by row, 12 numbers, with R the
// rotation by theta about z and t = (x, y, 0).
std::string KittiLine(double x, double y, double theta);

// data.csv: the log's columns in full precision, then where d was
// measured: the position before the step's motion.
inline constexpr char kDataCsvHeader[] = "k,t,x,y,theta,v,u1,u2,d,mx,my\n";
std::string DataCsvLine(const StepSample& step, double t);

// The time of pose k (0 for the initial pose, k after step k): k * dt.
double PoseTime(long long k, double dt);

}  // namespace norvo
