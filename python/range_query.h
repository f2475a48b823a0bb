#pragma once

#include "sim/auv.h"

namespace norvo {

// The noise-free range of one world at many positions: what the sensor
// measures before its noise, the very double, so that a range plus the
// noise term of a step is that step's logged d. Keeps a reference to the
// world, which must outlive it and stay unchanged.
//
// The one place that decides how a range is searched: the sensor's scan of
// every wall and circle, MinWallDistance and MinCircleDistance; where the
// run measures through a spatial index of its world, At asks that index.
class RangeQuery {
 public:
  explicit RangeQuery(const auv& world) : world_(world) {}

  // +infinity in a world without walls and circles.
  double At(double x, double y) const;

  // At(xs[i], ys[i]) into out[i] for i from 0 to count - 1; a large count
  // is shared among the machine's cores.
  void AtEach(const double* xs, const double* ys, double* out, long long count) const;

 private:
  const auv& world_;
};

}  // namespace norvo
