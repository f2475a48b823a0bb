#include "sim/noise_generator.h"

namespace norvo {

NoiseGenerator::NoiseGenerator() {
  // At program start the state is 1 and one value is drawn and discarded.
  Draw();
}

int NoiseGenerator::Draw() {
  // Unsigned 32-bit arithmetic: the modulo 2^32 is the wrap-around.
  state_ = state_ * 22695477u + 1u;
  return static_cast<int>((state_ >> 16) & 0x7FFFu);
}

NoiseGenerator& SensorNoise() {
  static NoiseGenerator generator;
  return generator;
}

}  // namespace norvo
