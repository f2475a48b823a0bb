#pragma once

#include <cstddef>

#include "sim/auv.h"
#include "sim/range_index.h"

namespace norvo {

// Where the range at one position comes from: the range, the point of the
// nearest wall or circle boundary that is that far, and that item, walls
// first, then circles, in file order (-1 and NaN for the point where the
// range is +infinity).
struct NearestPoint {
  double distance = 0.0;
  double x = 0.0;
  double y = 0.0;
  long long item = -1;
};

// The noise-free range of one world at many positions: what the sensor
// measures before its noise, the very double, so that a range plus the
// noise term of a step is that step's logged d. Keeps a reference to the
// world, which must outlive it and stay unchanged.
//
// Searched through the spatial index that a run measures through, built
// once here: the same double as the sensor's scan of every wall and circle.
class RangeQuery {
 public:
  explicit RangeQuery(const auv& world) : world_(world), index_(world) {}

  // +infinity in a world without walls and circles.
  double At(double x, double y) const;
  // At's distance, and where it is.
  NearestPoint NearestAt(double x, double y) const;

  // At(xs[i], ys[i]) into out[i] for i from 0 to count - 1; a large count
  // is shared among up to `threads` threads.
  void AtEach(const double* xs, const double* ys, double* out, long long count, unsigned threads) const;
  // NearestAt(xs[i], ys[i]) into d[i], px[i], py[i] and item[i].
  void NearestEach(const double* xs, const double* ys, double* d, double* px, double* py, long long* item,
                   long long count, unsigned threads) const;

 private:
  const auv& world_;
  RangeIndex index_;
};

}  // namespace norvo
