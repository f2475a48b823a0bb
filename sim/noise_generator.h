#pragma once

#include <cstdint>

namespace norvo {

// The sensor's pseudo-random source: a linear congruential generator with
// the classic 0..32767 output. A new generator is in its program-start
// state, in which the first draw yields 130.
class NoiseGenerator {
 public:
  NoiseGenerator();
  // Advances the state and returns a value from 0 to kMax, both included.
  int Draw();

  static constexpr int kMax = 32767;

 private:
  std::uint32_t state_ = 1;
};

// The one generator of the program. It is never reset, so a second run in
// the same process continues the sequence. Tests that need the start state
// assign a new NoiseGenerator to it.
NoiseGenerator& SensorNoise();

}  // namespace norvo
