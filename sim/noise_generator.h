#pragma once

#include <cstdint>

#include "sim/run_setup.h"

namespace norvo {

// The sensor's pseudo-random source: a linear congruential generator with
// the classic 0..32767 output. A value: each run owns one, started by its
// caller, so that runs on different threads share nothing.
class NoiseGenerator {
 public:
  // The program-start state: seed 1, in which the first draw yields 130.
  NoiseGenerator() : NoiseGenerator(kDefaultSeed) {}
  // The state `seed`, then one value drawn and discarded: how the program's
  // start state comes about from seed 1.
  explicit NoiseGenerator(std::uint32_t seed);

  // Advances the state and returns a value from 0 to kMax, both included.
  int Draw();

  bool operator==(const NoiseGenerator&) const = default;

  // The generator's whole state, for a caller that stores it (a pickled
  // run); FromState gives back the generator that had it.
  std::uint32_t State() const { return state_; }
  static NoiseGenerator FromState(std::uint32_t state);

  static constexpr int kMax = 32767;

 private:
  std::uint32_t state_;
};

}  // namespace norvo
