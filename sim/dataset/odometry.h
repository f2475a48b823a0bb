#pragma once

#include <array>
#include <cstdint>

#include "sim/dataset/odometry_noise.h"
#include "sim/pose.h"

namespace norvo {

// The odometry motion model's decomposition of a motion from one pose to
// the next: turn by rot1 towards the direction of travel, go trans along
// it, turn by rot2 to the final heading. trans is negative for a motion
// backwards (more than a quarter turn from the heading), so that rot1
// stays within a quarter turn and a robot that reverses is not read as
// turning round twice. rot1 is within [-pi, pi]; rot2 is the rest of the
// heading's change, so rot1 + rot2 is theta' - theta to the rounding.
struct OdometryIncrement {
  double rot1 = 0.0;
  double trans = 0.0;
  double rot2 = 0.0;
};

OdometryIncrement IncrementBetween(const Pose& from, const Pose& to);
// The pose that `increment` leads to from `pose`.
Pose ApplyIncrement(const Pose& pose, const OdometryIncrement& increment);

// The model's four noise parameters: the variances of the parts are
//   rot1:  a1 * rot1^2  + a2 * trans^2
//   trans: a3 * trans^2 + a4 * (rot1^2 + rot2^2)
//   rot2:  a1 * rot2^2  + a2 * trans^2
using OdometryAlphas = std::array<double, 4>;

// One motion as odometry reports it.
struct OdometryStep {
  OdometryIncrement truth;
  OdometryIncrement noisy;
  // The noisy increments integrated so far.
  Pose pose;
};

// Noisy odometry along a true trajectory: each motion between consecutive
// true poses is decomposed, each part gets zero-mean Gaussian noise of the
// model's variance, and the noisy increments are integrated from the true
// initial pose. Three draws per motion, rot1, trans, rot2 in that order,
// even where a variance is 0 (the noise is then exactly 0), so that the
// sequence does not depend on the values.
class NoisyOdometry {
 public:
  NoisyOdometry(const OdometryAlphas& alphas, std::uint32_t seed, const Pose& start);

  OdometryStep Advance(const Pose& from, const Pose& to);
  const Pose& pose() const { return pose_; }

 private:
  OdometryAlphas alphas_;
  OdometryNoise noise_;
  Pose pose_;
};

}  // namespace norvo
