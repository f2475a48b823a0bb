#include "sim/range_sensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/noise_generator.h"

namespace norvo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNoise = 5e-7;

struct SegmentCase {
  const char* name;
  double px, py, ax, ay, bx, by;
  double distance;
};

TEST(DistanceToSegment, ProjectsInsideAndTakesTheNearerEndOutside) {
  const SegmentCase cases[] = {
      {"projection, lambda 0.5", 1, 1, 0, 0, 2, 0, 1},
      {"beyond B, lambda 1.5", 3, 1, 0, 0, 2, 0, std::sqrt(2.0)},
      {"before A, lambda -0.5", -1, 0, 0, 0, 2, 0, 1},
      {"lambda 0 takes the end branch", 0, 1, 0, 0, 2, 0, 1},
      {"lambda 1 takes the end branch", 2, -3, 0, 0, 2, 0, 3},
      {"degenerate wall is a point", 4, 5, 1, 1, 1, 1, 5},
      {"on the wall", 1, 0, 0, 0, 2, 0, 0},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(DistanceToSegment(c.px, c.py, c.ax, c.ay, c.bx, c.by), c.distance);
  }
}

TEST(DistanceToCircle, MeasuresToTheBoundaryFromOutsideAndInside) {
  EXPECT_EQ(DistanceToCircle(5, 0, 0, 0, 3), 2);
  EXPECT_EQ(DistanceToCircle(1, 0, 0, 0, 3), 2);
  EXPECT_EQ(DistanceToCircle(0, 0, 0, 0, 3), 3);
  EXPECT_EQ(DistanceToCircle(3, 4, 0, 0, 0), 5);
}

TEST(Minima, AreInfiniteForEmptyListsAndTakeTheSmallestOtherwise) {
  EXPECT_EQ(MinOfList({}), kInf);
  EXPECT_EQ(MinOfList({3, -1, 2}), -1);
  EXPECT_EQ(MinWallDistance(0, 0, {}, {}, {}, {}), kInf);
  EXPECT_EQ(MinCircleDistance(0, 0, {}, {}, {}), kInf);
  EXPECT_EQ(MinWallDistance(0, 0, {-5, 0}, {3, -2}, {5, 0}, {3, -2}), 2);
  EXPECT_EQ(MinCircleDistance(0, 0, {10, 0}, {0, 4}, {1, 1}), 3);
}

TEST(NoiseGenerator, StartsAt130AndStaysInRange) {
  NoiseGenerator generator;
  EXPECT_EQ(generator.Draw(), 130);
  // The classic sequence from the same seed continues 10982, 1090, 11656.
  EXPECT_EQ(generator.Draw(), 10982);
  EXPECT_EQ(generator.Draw(), 1090);
  EXPECT_EQ(generator.Draw(), 11656);
  for (int i = 0; i < 100000; ++i) {
    const int k = generator.Draw();
    ASSERT_GE(k, 0);
    ASSERT_LE(k, NoiseGenerator::kMax);
  }
}

struct RangeCase {
  const char* name;
  List xa, ya, xb, yb, cx, cy, r;
  double range;
};

TEST(MeasureRange, AddsTheNoiseToTheNearestObstacle) {
  const RangeCase cases[] = {
      {"nothing: infinite", {}, {}, {}, {}, {}, {}, {}, kInf},
      {"walls only", {-5}, {-2}, {5}, {-2}, {}, {}, {}, 2},
      {"circles only", {}, {}, {}, {}, {0}, {5}, {1}, 4},
      {"nearer of both", {-5}, {-2}, {5}, {-2}, {0}, {5}, {1}, 2},
      {"equal distances", {-5}, {-3}, {5}, {-3}, {0}, {4}, {1}, 3},
      {"on a wall: may be negative", {-5}, {0}, {5}, {0}, {}, {}, {}, 0},
  };
  NoiseGenerator noise;
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double measured = MeasureRange(0, 0, c.xa, c.ya, c.xb, c.yb, c.cx, c.cy, c.r, noise);
    if (std::isinf(c.range)) {
      EXPECT_EQ(measured, kInf);
    } else {
      EXPECT_NEAR(measured, c.range, kNoise);
    }
  }
}

TEST(MeasureRange, FirstMeasurementOfAProgramUsesDraw130AndEachMeasurementDrawsOnce) {
  NoiseGenerator noise;
  const double measured = MeasureRange(0, 0, {}, {}, {}, {}, {0}, {5}, {1}, noise);
  EXPECT_EQ(measured, 4 + (130 / 32767.0 - 0.5) * 1e-6);
  EXPECT_NEAR(measured - 4, -4.96e-7, 1e-9);
  // A measurement draws even where the range is infinite: the one after it
  // gets the sequence's third value, 1090.
  NoiseGenerator afterOne;
  afterOne.Draw();
  EXPECT_EQ(noise, afterOne);
  EXPECT_EQ(MeasureRange(0, 0, {}, {}, {}, {}, {}, {}, {}, noise), std::numeric_limits<double>::infinity());
  EXPECT_EQ(MeasureRange(0, 0, {}, {}, {}, {}, {0}, {5}, {1}, noise), 4 + (1090 / 32767.0 - 0.5) * 1e-6);
}

}  // namespace
}  // namespace norvo
