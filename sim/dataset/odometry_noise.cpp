/*
 * Turns one seed into a repeatable stream of normal samples: the constructor fills the state, Next
 * steps it, Uniform scales its output and Gaussian consumes uniforms in pairs. The draws share one
 * state, so the order of calls decides each value.
 */
#include "sim/dataset/odometry_noise.h"

#include <cmath>

namespace norvo {
namespace {

// bits must lie in 1 to 63, since a shift by 64 is undefined.
constexpr std::uint64_t RotateLeft(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

}  // namespace

std::uint64_t SplitMix64(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

OdometryNoise::OdometryNoise(std::uint64_t seed) {
  std::uint64_t mix = seed;
  // SplitMix64 never gives four zero words in a row, the one state
  // xoshiro cannot leave.
  for (std::uint64_t& word : state_) word = SplitMix64(mix);
}

std::uint64_t OdometryNoise::Next() {
  const std::uint64_t result = RotateLeft(state_[1] * 5u, 7) * 9u;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

double OdometryNoise::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

double OdometryNoise::Gaussian() {
  if (haveSpare_) {
    haveSpare_ = false;
    return spare_;
  }
  double u = 0.0;
  double v = 0.0;
  double s = 0.0;
  // Points outside the unit circle are redrawn, and s == 0 would divide by zero. For example, u =
  // 0.6 and v = 0.5 give s = 0.61, a factor near 1.273 and samples near 0.764 and 0.637.
  do {
    u = 2.0 * Uniform() - 1.0;
    v = 2.0 * Uniform() - 1.0;
    s = u * u + v * v;
  } while (s >= 1.0 || s == 0.0);
  const double factor = std::sqrt(-2.0 * std::log(s) / s);
  spare_ = v * factor;
  haveSpare_ = true;
  return u * factor;
}

}  // namespace norvo
