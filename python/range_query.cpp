#include "python/range_query.h"

#include "sim/range_sensor.h"

namespace norvo {

double RangeQuery::At(double x, double y) const {
  return NoiselessRange(x, y, world_.xa, world_.ya, world_.xb, world_.yb, world_.cx, world_.cy, world_.r);
}

void RangeQuery::AtEach(const double* xs, const double* ys, double* out, long long count) const {
  for (long long i = 0; i < count; ++i) out[i] = At(xs[i], ys[i]);
}

}  // namespace norvo
