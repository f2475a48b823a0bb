#pragma once

#include <cstdint>

namespace norvo {

// The odometry's own random source, apart from the range sensor's so that
// the range noise is the same whether odometry is written or not. Fixed
// algorithms only, so that its draws are the same on every build and
// standard library: SplitMix64 expands the seed into the four words of a
// xoshiro256** generator, and Marsaglia's polar method turns its uniform
// draws into standard normal ones.
class OdometryNoise {
 public:
  explicit OdometryNoise(std::uint64_t seed);

  // The generator's next 64-bit output.
  std::uint64_t Next();
  // Uniform on [0, 1): the top 53 bits of Next() over 2^53.
  double Uniform();
  // Standard normal (mean 0, variance 1). The polar method makes two at a
  // time; the second is kept for the next call.
  double Gaussian();

 private:
  std::uint64_t state_[4];
  bool haveSpare_ = false;
  double spare_ = 0.0;
};

// One SplitMix64 step: advances `state` and returns its mixed output.
std::uint64_t SplitMix64(std::uint64_t& state);

}  // namespace norvo
