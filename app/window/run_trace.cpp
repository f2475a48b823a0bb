#include "app/window/run_trace.h"

#include <cmath>
#include <limits>

#include "app/window/readout.h"

namespace norvo {
namespace {

void Merge(RunTrace::Bucket& into, const RunTrace::Bucket& from) {
  for (int q = 0; q < RunTrace::kQuantities; ++q) {
    if (std::isnan(into.least[q]) || from.least[q] < into.least[q]) into.least[q] = from.least[q];
    if (std::isnan(into.most[q]) || from.most[q] > into.most[q]) into.most[q] = from.most[q];
  }
}

}  // namespace

double RunTrace::Value(const StepSample& step, Quantity quantity) {
  switch (quantity) {
    case kRange:
      return step.d;
    case kSpeed:
      return step.after.v;
    case kHeading:
      // As the readout shows it; the readout has the log's value too.
      return WrappedRadians(step.after.theta);
    case kInput1:
      return step.u1;
    case kInput2:
      return step.u2;
    case kQuantities:
      break;
  }
  return 0.0;
}

void RunTrace::Clear() {
  buckets_.clear();
  buckets_.shrink_to_fit();
  grain_ = 1;
  steps_ = 0;
}

void RunTrace::Add(const StepSample& step) {
  ++steps_;
  Bucket one;
  one.first = steps_;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int q = 0; q < kQuantities; ++q) {
    const double value = Value(step, static_cast<Quantity>(q));
    one.least[q] = std::isfinite(value) ? value : nan;
    one.most[q] = one.least[q];
  }
  // Whether the step falls in the last bucket's span at the grain.
  const auto inLast = [this] {
    return !buckets_.empty() && (steps_ - 1) / grain_ == (buckets_.back().first - 1) / grain_;
  };
  if (!inLast() && buckets_.size() == kMaxBuckets) {
    // Two by two: the buckets of twice the grain, each from its first step.
    for (std::size_t i = 0; i < buckets_.size() / 2; ++i) {
      buckets_[i] = buckets_[2 * i];
      Merge(buckets_[i], buckets_[2 * i + 1]);
    }
    buckets_.resize(buckets_.size() / 2);
    grain_ *= 2;
  }
  if (inLast()) {
    Merge(buckets_.back(), one);
    return;
  }
  // Reserved whole at once: the memory is the system's to give page by page
  // as the run fills it, and no bucket is ever copied to a larger vector.
  if (buckets_.capacity() < kMaxBuckets) buckets_.reserve(kMaxBuckets);
  buckets_.push_back(one);
}

}  // namespace norvo
