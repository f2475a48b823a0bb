#include "python/range_query.h"

#include <algorithm>
#include <thread>
#include <vector>


namespace norvo {
namespace {

// Below this many points a call stays on its own thread: a filter asks for
// a few thousand at a time, and starting threads costs more than that.
constexpr long long kPointsPerThread = 1 << 15;

}  // namespace

double RangeQuery::At(double x, double y) const { return index_.NearestDistance(x, y); }

void RangeQuery::AtEach(const double* xs, const double* ys, double* out, long long count) const {
  const auto each = [&](long long begin, long long end) {
    for (long long i = begin; i < end; ++i) out[i] = At(xs[i], ys[i]);
  };
  const long long threads =
      std::min<long long>(std::max(1u, std::thread::hardware_concurrency()), count / kPointsPerThread);
  if (threads <= 1) {
    each(0, count);
    return;
  }
  // Every point on its own: the split changes no result.
  std::vector<std::jthread> workers;
  const long long share = (count + threads - 1) / threads;
  for (long long begin = share; begin < count; begin += share) {
    workers.emplace_back(each, begin, std::min(count, begin + share));
  }
  each(0, std::min(count, share));
}

}  // namespace norvo
