/*
 * Produces a run's noisy odometry one step at a time or for whole columns. OdometryAlong feeds
 * each row through one OdometryTrack, whose last pose and noise state carry over, so rows must
 * come in step order.
 */
#include "python/odometry_columns.h"

#include "sim/dataset/trajectory_export.h"

namespace norvo {

void OdometryColumns::Append(const Row& row) {
  for (int c = 0; c < kCount; ++c) columns[c].push_back(row[c]);
}

OdometryTrack::OdometryTrack(const OdometryAlphas& alphas, std::uint32_t seed, const auv& start, double dt)
    : odometry_(alphas, seed, Pose{start.x, start.y, start.theta}),
      last_{start.x, start.y, start.theta},
      dt_(dt) {}

OdometryColumns::Row OdometryTrack::Record(long long k, double x, double y, double theta) {
  const Pose pose{x, y, theta};
  // The true motion is measured from the previous true pose, so last_ may be replaced only after
  // this call.
  const OdometryStep moved = odometry_.Advance(last_, pose);
  last_ = pose;
  return {
      static_cast<double>(k), PoseTime(k, dt_), moved.truth.rot1, moved.truth.trans, moved.truth.rot2,
      moved.noisy.rot1,       moved.noisy.trans, moved.noisy.rot2, moved.pose.x,     moved.pose.y,
      moved.pose.theta};
}

OdometryColumns OdometryAlong(const OdometryAlphas& alphas, std::uint32_t seed, const auv& start, double dt,
                              const double* k, const double* x, const double* y, const double* theta,
                              std::size_t steps) {
  OdometryTrack track(alphas, seed, start, dt);
  OdometryColumns columns;
  // k arrives as a column of doubles and is cast back to the integer that Record takes.
  for (std::size_t i = 0; i < steps; ++i) columns.Append(track.Record(static_cast<long long>(k[i]), x[i], y[i], theta[i]));
  return columns;
}

}  // namespace norvo
