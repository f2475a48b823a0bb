// Runs among thousands of obstacles, where the range goes through the run's
// index: each step's range is the linear minimum's to the bit, degenerate and
// non-finite entries included, and a step makes no allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>

#include "sim/noise_generator.h"
#include "sim/range_sensor.h"
#include "sim/simulation_run.h"
#include "tests/test_support.h"

namespace {

// Every allocation through operator new in this test program.
std::atomic<long long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// Not inlined: GCC would then see free() on what it takes for the built-in
// new's memory and warn of a mismatch that is not there.
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace norvo {
namespace {

using testing::ScratchDir;

// `objects` obstacles over [-extent, extent]: small circles and short walls,
// with a share `odd` of what the lenient readers make of typos (NaN and
// infinite fields, negative and zero radii, walls of zero length).
auv RandomWorld(int objects, double extent, double odd, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> place(-extent, extent);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double oddValues[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 1e200};
  auv world;
  for (int i = 0; i < objects; ++i) {
    const double x = place(random);
    const double y = place(random);
    const bool isOdd = unit(random) < odd;
    const double v = oddValues[i % 4];
    if (i % 2 == 0) {
      world.cx.push_back(x);
      world.cy.push_back(isOdd && i % 3 == 0 ? v : y);
      world.r.push_back(isOdd && i % 3 != 0 ? (i % 3 == 1 ? -unit(random) : 0.0) : unit(random));
    } else {
      world.xa.push_back(isOdd && i % 3 == 0 ? v : x);
      world.ya.push_back(y);
      const bool point = isOdd && i % 3 != 0;
      world.xb.push_back(point ? x : x + unit(random) * 2.0 - 1.0);
      world.yb.push_back(point ? y : y + unit(random) * 2.0 - 1.0);
    }
  }
  world.v = 0.5;
  world.theta = 0.3;
  return world;
}

// One 'u' command that turns the robot slowly for `steps` steps of dt 0.1.
controller Turning(int steps) {
  controller commands;
  commands.kinds = {'u'};
  commands.p1 = {0.3};
  commands.p2 = {0.31};
  commands.p3 = {steps / 10.0};
  return commands;
}

TEST(LargeWorld, EveryStepLogsTheLinearMinimumsRange) {
  for (const double odd : {0.0, 0.05}) {
    SCOPED_TRACE(odd);
    const ScratchDir output;
    const auv world = RandomWorld(4000, 60.0, odd, 17);
    SimulationRun run(world, Turning(3000), NoiseGenerator{}, output.path());
    NoiseGenerator reference;
    int steps = 0;
    while (!run.CommandsDone()) {
      const StepSample step = run.Step();
      const double expected = MeasureRange(step.before.x, step.before.y, world.xa, world.ya, world.xb, world.yb, world.cx,
                                           world.cy, world.r, reference);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(step.d), std::bit_cast<std::uint64_t>(expected))
          << "step " << step.k << " at (" << step.before.x << ", " << step.before.y << ")";
      ++steps;
    }
    EXPECT_GE(steps, 2999);
  }
}

TEST(LargeWorld, AStepAmongTwoHundredThousandObjectsMakesNoAllocation) {
  const ScratchDir output;
  const long long beforeRun = allocations.load();
  SimulationRun run(RandomWorld(200000, 100.0, 0.001, 18), Turning(100000), NoiseGenerator{}, output.path());
  ASSERT_GT(allocations.load() - beforeRun, 0) << "the count does not see the index being built";
  // The log's buffers reach their size in the first steps.
  for (int i = 0; i < 200; ++i) run.Step();
  const long long before = allocations.load();
  for (int i = 0; i < 2000; ++i) run.Step();
  EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
}  // namespace norvo
