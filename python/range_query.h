#pragma once

#include "sim/auv.h"
#include "sim/range_index.h"

namespace norvo {

// The noise-free range of one world at many positions: what the sensor
// measures before its noise, the very double, so that a range plus the
// noise term of a step is that step's logged d. Keeps a reference to the
// world, which must outlive it and stay unchanged.
//
// Searched through the spatial index that a run measures through, built
// once here: the same double as the sensor's scan of every wall and circle.
class RangeQuery {
 public:
  explicit RangeQuery(const auv& world) : index_(world) {}

  // +infinity in a world without walls and circles.
  double At(double x, double y) const;

  // At(xs[i], ys[i]) into out[i] for i from 0 to count - 1; a large count
  // is shared among the machine's cores.
  void AtEach(const double* xs, const double* ys, double* out, long long count) const;

 private:
  RangeIndex index_;
};

}  // namespace norvo
