#include "sim/dataset/odometry.h"

#include <cmath>
#include <numbers>

namespace norvo {
namespace {

// The angle within [-pi, pi] that differs from `angle` by a whole number of
// turns.
double Wrapped(double angle) { return std::remainder(angle, 2.0 * std::numbers::pi); }

// `value` with a sample of the normal law of this variance added; the draw
// is made even for a variance of 0, which leaves `value` as it is (-0
// too).
double WithNoise(double value, OdometryNoise& noise, double variance) {
  const double sample = std::sqrt(variance) * noise.Gaussian();
  return variance > 0.0 ? value + sample : value;
}

}  // namespace

OdometryIncrement IncrementBetween(const Pose& from, const Pose& to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  OdometryIncrement increment;
  increment.trans = std::sqrt(dx * dx + dy * dy);
  // Without a translation there is no direction of travel: the whole turn
  // is rot2.
  if (increment.trans > 0.0) {
    increment.rot1 = Wrapped(std::atan2(dy, dx) - from.theta);
    if (std::fabs(increment.rot1) > std::numbers::pi / 2.0) {
      increment.rot1 = Wrapped(increment.rot1 - std::numbers::pi);
      increment.trans = -increment.trans;
    }
  }
  increment.rot2 = (to.theta - from.theta) - increment.rot1;
  return increment;
}

Pose ApplyIncrement(const Pose& pose, const OdometryIncrement& increment) {
  const double heading = pose.theta + increment.rot1;
  Pose next;
  next.x = pose.x + increment.trans * std::cos(heading);
  next.y = pose.y + increment.trans * std::sin(heading);
  next.theta = heading + increment.rot2;
  return next;
}

NoisyOdometry::NoisyOdometry(const OdometryAlphas& alphas, std::uint32_t seed, const Pose& start)
    : alphas_(alphas), noise_(seed), pose_(start) {}

OdometryStep NoisyOdometry::Advance(const Pose& from, const Pose& to) {
  OdometryStep step;
  step.truth = IncrementBetween(from, to);
  const double rot1 = step.truth.rot1 * step.truth.rot1;
  const double trans = step.truth.trans * step.truth.trans;
  const double rot2 = step.truth.rot2 * step.truth.rot2;
  const auto& [a1, a2, a3, a4] = alphas_;
  step.noisy.rot1 = WithNoise(step.truth.rot1, noise_, a1 * rot1 + a2 * trans);
  step.noisy.trans = WithNoise(step.truth.trans, noise_, a3 * trans + a4 * (rot1 + rot2));
  step.noisy.rot2 = WithNoise(step.truth.rot2, noise_, a1 * rot2 + a2 * trans);
  pose_ = ApplyIncrement(pose_, step.noisy);
  step.pose = pose_;
  return step;
}

}  // namespace norvo
