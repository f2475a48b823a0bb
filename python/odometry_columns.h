#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/auv.h"
#include "sim/dataset/odometry.h"
#include "sim/step_sample.h"

namespace norvo {

// Noisy odometry of a run's steps as columns of doubles, one entry per
// step, the columns of odometry.csv:
//   k, t              the step's number and k * dt
//   rot1, trans, rot2 the true motion of step k, split by IncrementBetween
//   rot1_noisy, trans_noisy, rot2_noisy  the same with the odometry noise
//   x_noisy, y_noisy, theta_noisy        the noisy parts integrated from the
//                                        start pose, after step k
struct OdometryColumns {
  static constexpr int kCount = 11;
  static constexpr std::array<const char*, kCount> kNames = {
      "k", "t", "rot1", "trans", "rot2", "rot1_noisy", "trans_noisy", "rot2_noisy", "x_noisy", "y_noisy", "theta_noisy"};

  std::size_t size() const { return columns[0].size(); }
  // Row i's values, in the order of kNames.
  using Row = std::array<double, kCount>;
  void Append(const Row& row);


  std::array<std::vector<double>, kCount> columns;
};

// The program's noisy odometry along a run as its steps come, from the
// run's seed and start pose: the lines of its odometry.csv, the same
// doubles.
class OdometryTrack {
 public:
  OdometryTrack(const OdometryAlphas& alphas, std::uint32_t seed, const auv& start, double dt);

  // The odometry of the step to (x, y, theta), step k of the run: its row
  // of the columns.
  OdometryColumns::Row Record(long long k, double x, double y, double theta);
  OdometryColumns::Row Record(const StepSample& step) {
    return Record(step.k, step.after.x, step.after.y, step.after.theta);
  }

 private:
  NoisyOdometry odometry_;
  Pose last_;
  double dt_;
};

// OdometryTrack over every row of a run's columns k, x, y and theta (each
// of `steps` entries), started at `start`.
OdometryColumns OdometryAlong(const OdometryAlphas& alphas, std::uint32_t seed, const auv& start, double dt,
                              const double* k, const double* x, const double* y, const double* theta,
                              std::size_t steps);

}  // namespace norvo
