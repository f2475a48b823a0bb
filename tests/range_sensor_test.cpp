/*
 * Checks the range sensor from its parts up to the whole. The distance and closest-point functions
 * for one wall or circle come first, then the minima over lists, then the noise generator, and
 * last MeasureRange, which takes the nearest obstacle's distance and adds one noise draw. The
 * generator is stateful and starts from a fixed seed, so the expected values of the last tests
 * depend on how many draws came before.
 */
#include "sim/range_sensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/noise_generator.h"

namespace norvo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Largest size of the noise term (k / 32767 - 0.5) * 1e-6: a draw of 0 gives -5e-7 and a draw of
// 32767 gives +5e-7.
constexpr double kNoise = 5e-7;

struct SegmentCase {
  const char* name;
  double px, py, ax, ay, bx, by;
  double distance;
  // The closest point, where the distance is measured to.
  double qx, qy;
};

// Lambda is the position of the projection along AB, ((P - A) . (B - A)) / |AB|^2. For P (1, 1)
// and the wall (0, 0)-(2, 0) it is 2 / 4 = 0.5, so the closest point is (1, 0). The degenerate
// wall has |AB| = 0 and no usable lambda; its distance is the one to the point, sqrt(3^2 + 4^2) =
// 5.
TEST(DistanceToSegment, ProjectsInsideAndTakesTheNearerEndOutside) {
  const SegmentCase cases[] = {
      {"projection, lambda 0.5", 1, 1, 0, 0, 2, 0, 1, 1, 0},
      {"beyond B, lambda 1.5", 3, 1, 0, 0, 2, 0, std::sqrt(2.0), 2, 0},
      {"before A, lambda -0.5", -1, 0, 0, 0, 2, 0, 1, 0, 0},
      {"lambda 0 takes the end branch", 0, 1, 0, 0, 2, 0, 1, 0, 0},
      {"lambda 1 takes the end branch", 2, -3, 0, 0, 2, 0, 3, 2, 0},
      {"degenerate wall is a point", 4, 5, 1, 1, 1, 1, 5, 1, 1},
      {"on the wall", 1, 0, 0, 0, 2, 0, 0, 1, 0},
      {"a slanted wall", 0, 2, 0, 0, 2, 2, std::sqrt(2.0), 1, 1},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(DistanceToSegment(c.px, c.py, c.ax, c.ay, c.bx, c.by), c.distance);
    const PlanePoint q = ClosestPointOnSegment(c.px, c.py, c.ax, c.ay, c.bx, c.by);
    EXPECT_DOUBLE_EQ(q.x, c.qx);
    EXPECT_DOUBLE_EQ(q.y, c.qy);
  }
}

// The distance is |distance to the centre - r|, which covers both sides of the boundary: from (1,
// 0) with radius 3 it is |1 - 3| = 2. With radius -1 and the point (0, 2) it becomes |2 + 1| = 3,
// and the closest point lies across the centre at (0, -1).
TEST(DistanceToCircle, MeasuresToTheBoundaryFromOutsideAndInside) {
  // (px, py, cx, cy, r, distance, closest x, closest y)
  const double cases[][8] = {
      {5, 0, 0, 0, 3, 2, 3, 0},     // outside
      {1, 0, 0, 0, 3, 2, 3, 0},     // inside
      {0, 0, 0, 0, 3, 3, 3, 0},     // at the centre: the point at +x
      {3, 4, 0, 0, 0, 5, 0, 0},     // a point circle
      {1, 5, 1, 1, 2, 2, 1, 3},     // above an offset centre
      {0, 2, 0, 0, -1, 3, 0, -1},   // a negative radius: the far side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "at (" << c[0] << ", " << c[1] << "), radius " << c[4]);
    // Exact comparison works here because the inputs give whole-number square roots, such as
    // 3-4-5.
    EXPECT_EQ(DistanceToCircle(c[0], c[1], c[2], c[3], c[4]), c[5]);
    const PlanePoint q = ClosestPointOnCircle(c[0], c[1], c[2], c[3], c[4]);
    EXPECT_EQ(q.x, c[6]);
    EXPECT_EQ(q.y, c[7]);
  }
}

TEST(Minima, AreInfiniteForEmptyListsAndTakeTheSmallestOtherwise) {
  EXPECT_EQ(MinOfList({}), kInf);
  EXPECT_EQ(MinOfList({3, -1, 2}), -1);
  EXPECT_EQ(MinWallDistance(0, 0, {}, {}, {}, {}), kInf);
  EXPECT_EQ(MinCircleDistance(0, 0, {}, {}, {}), kInf);
  // The lists run in parallel, one wall per index: (-5, 3)-(5, 3) is 3 away and the point wall at
  // (0, -2) is 2 away.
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

// The obstacle lists are parallel by index, and range is the expected value before noise.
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
  // One generator serves all the cases, so each gets a different draw; the tolerance has to cover
  // the whole noise range, not one value.
  NoiseGenerator noise;
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double measured = MeasureRange(0, 0, c.xa, c.ya, c.xb, c.yb, c.cx, c.cy, c.r, noise);
    // Infinity minus infinity is NaN, so the infinite case is compared directly instead of by a
    // tolerance.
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
  // The circle's near side is 4 away, and 130 / 32767 - 0.5 is about -0.496, so the noise is about
  // -4.96e-7. Equality is exact, so a change in the order of the arithmetic can fail here.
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
