#include "sim/noise_generator.h"

namespace norvo {

NoiseGenerator::NoiseGenerator(std::uint32_t seed) : state_(seed) { Draw(); }

NoiseGenerator NoiseGenerator::FromState(std::uint32_t state) {
  NoiseGenerator generator;
  generator.state_ = state;
  return generator;
}

int NoiseGenerator::Draw() {
  // Unsigned 32-bit arithmetic: the modulo 2^32 is the wrap-around.
  state_ = state_ * 22695477u + 1u;
  return static_cast<int>((state_ >> 16) & 0x7FFFu);
}

}  // namespace norvo
