#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "sim/step_sample.h"

namespace norvo {

// What the plots keep of a run: for every `Grain()` steps in a row, the
// least and greatest of each plotted quantity (RunTrace::Value). A run of up
// to kMaxBuckets steps is kept step by step; a longer one merges
// neighbouring buckets two by two each time it fills them, so that the
// memory stays under 13 MB however long the run, and the plots, which show
// the least and greatest value per pixel column, lose nothing until a
// bucket spans more steps than a column.
class RunTrace {
 public:
  static constexpr std::size_t kMaxBuckets = std::size_t{1} << 17;
  // The quantities plotted, and each one's value at a step: θ wrapped to
  // (-π, π].
  enum Quantity { kRange, kSpeed, kHeading, kInput1, kInput2, kQuantities };
  static double Value(const StepSample& step, Quantity quantity);

  struct Bucket {
    long long first = 0;  // its first step, from 1
    // Per quantity, over the steps' finite values; NaN when there is none.
    std::array<double, kQuantities> least{};
    std::array<double, kQuantities> most{};
  };

  void Clear();
  // The next step of the run, k = Steps() + 1.
  void Add(const StepSample& step);

  long long Steps() const { return steps_; }
  long long Grain() const { return grain_; }
  const std::vector<Bucket>& Buckets() const { return buckets_; }

 private:
  std::vector<Bucket> buckets_;
  long long grain_ = 1;
  long long steps_ = 0;
};

}  // namespace norvo
