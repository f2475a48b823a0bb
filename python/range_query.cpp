#include "python/range_query.h"

#include <algorithm>
#include <limits>
#include <thread>
#include <vector>

#include "sim/range_sensor.h"

namespace norvo {
namespace {

// Below this many points a thread is not started: a filter asks for a few
// thousand at a time, and starting threads costs more than that.
constexpr long long kPointsPerThread = 1 << 15;

// each(begin, end) over [0, count), in shares of about the same size on up
// to `threads` threads, this one among them. Every point on its own: the
// split changes no result.
template <typename Each>
void Shared(long long count, unsigned threads, const Each& each) {
  const long long used = std::min<long long>(threads, count / kPointsPerThread);
  if (used <= 1) {
    each(0, count);
    return;
  }
  std::vector<std::jthread> workers;
  const long long share = (count + used - 1) / used;
  for (long long begin = share; begin < count; begin += share) {
    workers.emplace_back(each, begin, std::min(count, begin + share));
  }
  each(0, std::min(count, share));
}

}  // namespace

double RangeQuery::At(double x, double y) const { return index_.NearestDistance(x, y); }

NearestPoint RangeQuery::NearestAt(double x, double y) const {
  const RangeIndexNearest found = index_.Nearest(x, y);
  NearestPoint nearest;
  nearest.distance = found.distance;
  if (found.item == RangeIndexNearest::kNone) {
    nearest.x = nearest.y = std::numeric_limits<double>::quiet_NaN();
    return nearest;
  }
  const std::size_t walls = world_.xa.size();
  PlanePoint point;
  if (found.item < walls) {
    const std::size_t i = found.item;
    point = ClosestPointOnSegment(x, y, world_.xa[i], world_.ya[i], world_.xb[i], world_.yb[i]);
  } else {
    const std::size_t i = found.item - walls;
    point = ClosestPointOnCircle(x, y, world_.cx[i], world_.cy[i], world_.r[i]);
  }
  nearest.x = point.x;
  nearest.y = point.y;
  nearest.item = static_cast<long long>(found.item);
  return nearest;
}

void RangeQuery::AtEach(const double* xs, const double* ys, double* out, long long count, unsigned threads) const {
  Shared(count, threads, [&](long long begin, long long end) {
    for (long long i = begin; i < end; ++i) out[i] = At(xs[i], ys[i]);
  });
}

void RangeQuery::NearestEach(const double* xs, const double* ys, double* d, double* px, double* py, long long* item,
                             long long count, unsigned threads) const {
  Shared(count, threads, [&](long long begin, long long end) {
    for (long long i = begin; i < end; ++i) {
      const NearestPoint nearest = NearestAt(xs[i], ys[i]);
      d[i] = nearest.distance;
      px[i] = nearest.x;
      py[i] = nearest.y;
      item[i] = nearest.item;
    }
  });
}

}  // namespace norvo
