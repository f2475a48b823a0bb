#include "sim/range_index.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace norvo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct World {
  List xa, ya, xb, yb, cx, cy, r;

  void Wall(double ax, double ay, double bx, double by) {
    xa.push_back(ax);
    ya.push_back(ay);
    xb.push_back(bx);
    yb.push_back(by);
  }
  void Circle(double x, double y, double radius) {
    cx.push_back(x);
    cy.push_back(y);
    r.push_back(radius);
  }
  std::size_t Items() const { return xa.size() + cx.size(); }
  // What MeasureRange takes before its noise.
  double Linear(double x, double y) const {
    const double dw = MinWallDistance(x, y, xa, ya, xb, yb);
    const double dc = MinCircleDistance(x, y, cx, cy, r);
    return dw >= dc ? dc : dw;
  }
  RangeIndex Index() const { return RangeIndex(xa, ya, xb, yb, cx, cy, r); }
  // The first item, walls first, whose own distance from (x, y) is `range`;
  // none for an infinite range.
  std::size_t FirstAt(double x, double y, double range) const {
    if (range == kInf) return RangeIndexNearest::kNone;
    for (std::size_t i = 0; i < xa.size(); ++i) {
      if (DistanceToSegment(x, y, xa[i], ya[i], xb[i], yb[i]) == range) return i;
    }
    for (std::size_t i = 0; i < cx.size(); ++i) {
      if (DistanceToCircle(x, y, cx[i], cy[i], r[i]) == range) return xa.size() + i;
    }
    return RangeIndexNearest::kNone;
  }
};

// The same double, bit for bit: a value that is merely close, or a zero
// of the other sign, is a difference.
#define EXPECT_SAME_RANGE(index, world, x, y)                                                       \
  EXPECT_EQ(std::bit_cast<std::uint64_t>((index).NearestDistance((x), (y))),                        \
            std::bit_cast<std::uint64_t>((world).Linear((x), (y))))                                 \
      << "at (" << (x) << ", " << (y) << "): index " << (index).NearestDistance((x), (y)) << ", linear " \
      << (world).Linear((x), (y))

// `count` copies of one item, each a few ulps away from the last, so that
// their computed distances from points near them tie or differ in the last
// bits: a bound that is not conservative by the rounding leaves out the one
// that holds the minimum.
double Ulps(double value, int steps) {
  for (int i = 0; i < steps; ++i) value = std::nextafter(value, steps > 0 ? kInf : -kInf);
  return value;
}

// Points around (x, y) within a few ulps and within `spread` of it.
std::vector<std::pair<double, double>> PointsAround(double x, double y, double spread, std::mt19937_64& random) {
  std::vector<std::pair<double, double>> points;
  std::uniform_int_distribution<int> ulps(-6, 6);
  std::uniform_real_distribution<double> offset(-spread, spread);
  for (int i = 0; i < 40; ++i) points.emplace_back(Ulps(x, ulps(random)), Ulps(y, ulps(random)));
  for (int i = 0; i < 40; ++i) points.emplace_back(x + offset(random), y + offset(random));
  return points;
}

struct Scale {
  const char* name;
  double unit;
};

// Coordinates of 1e150 are still boxed; 1e-160 and 1e-300 make squares
// that fall below the smallest normal double.
constexpr Scale kScales[] = {{"1", 1.0},      {"1e150", 1e150},   {"3e150, near the boxed limit", 3e150},
                             {"1e-160", 1e-160}, {"1e-300", 1e-300}, {"1e8", 1e8}};

TEST(RangeIndex, EqualsTheLinearMinimumNearWallEnds) {
  std::mt19937_64 random(11);
  for (const Scale& scale : kScales) {
    SCOPED_TRACE(scale.name);
    const double u = scale.unit;
    World world;
    // Walls that end, or nearly end, at (u, u), from many directions and
    // of many lengths; the queries sit where the foot of the perpendicular
    // passes the end (lambda near 1) and the end branch takes over.
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    for (int i = 0; i < 120; ++i) {
      const double a = angle(random);
      const double length = u * std::ldexp(1.0, i % 7 - 3);
      const double ex = Ulps(u, i % 5 - 2);
      const double ey = Ulps(u, i % 3 - 1);
      world.Wall(ex - length * std::cos(a), ey - length * std::sin(a), ex, ey);
    }
    const RangeIndex index = world.Index();
    ASSERT_TRUE(index.UsesTree());
    for (const auto& [x, y] : PointsAround(u, u, u * 1e-3, random)) EXPECT_SAME_RANGE(index, world, x, y);
  }
}

TEST(RangeIndex, EqualsTheLinearMinimumNearRings) {
  std::mt19937_64 random(12);
  for (const Scale& scale : kScales) {
    SCOPED_TRACE(scale.name);
    const double u = scale.unit;
    World world;
    // Rings through (u, 0) or nearly, with radii a few ulps apart: from
    // outside, from inside, and with the centre far away (a ring that is
    // almost a line).
    for (int i = 0; i < 120; ++i) {
      const double radius = Ulps(u * std::ldexp(1.0, i % 9 - 4), i % 11 - 5);
      const double side = i % 2 == 0 ? 1.0 : -1.0;
      world.Circle(u - side * radius, Ulps(0.0, i % 3), radius);
    }
    const RangeIndex index = world.Index();
    ASSERT_TRUE(index.UsesTree());
    for (const auto& [x, y] : PointsAround(u, 0.0, u * 1e-3, random)) EXPECT_SAME_RANGE(index, world, x, y);
    // The centre of a large circle is far from it: the inside is free.
    EXPECT_SAME_RANGE(index, world, u - u * 16, 0.0);
  }
}

// The corners of a circle's box, centre minus and plus radius, are rounded,
// and so is the distance to the ring: a point just outside the box can be
// nearer the ring, as computed, than the box, as computed. Such a circle is
// the one item of the tree on that side, and a zero-length wall (always
// scanned, so it sets the best first) lies at the box's distance: a bound
// with no margin rules the circle out and returns the wall's distance.
TEST(RangeIndex, MarginCoversRingsNearerThanTheirRoundedBoxes) {
  std::mt19937_64 random(15);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (const Scale& scale : kScales) {
    SCOPED_TRACE(scale.name);
    const double u = scale.unit;
    int found = 0;
    for (int attempt = 0; attempt < 20000 && found < 20; ++attempt) {
      const double cx = unit(random) * u;
      const double cy = unit(random) * u;
      const double radius = std::fabs(unit(random)) * u;
      const double left = cx - radius;
      double x = std::nextafter(left, -kInf);
      for (int i = static_cast<int>(random() % 4); i > 0; --i) x = std::nextafter(x, -kInf);
      const double y = cy;
      // The box distance as plain arithmetic gives it, from the left.
      const double dx = left - x;
      const double boxDistance = std::sqrt(dx * dx);
      if (!(DistanceToCircle(x, y, cx, cy, radius) < boxDistance)) continue;
      ++found;
      World world;
      world.Circle(cx, cy, radius);
      world.Wall(x, y + boxDistance, x, y + boxDistance);
      for (int i = 0; i < 60; ++i) world.Circle(cx + 4 * u + i * u, cy + 4 * u + i * u, u);
      const RangeIndex index = world.Index();
      ASSERT_TRUE(index.UsesTree());
      EXPECT_SAME_RANGE(index, world, x, y);
    }
    if (u >= 1.0) {
      EXPECT_GT(found, 0);
    }
  }
}

TEST(RangeIndex, ScansEntriesNoBoxCanHoldAndFarPositionsInFull) {
  World world;
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> place(-50.0, 50.0);
  for (int i = 0; i < 200; ++i) {
    world.Wall(place(random), place(random), place(random), place(random));
    world.Circle(place(random), place(random), std::fabs(place(random)) * 0.05);
  }
  // What the lenient readers make of typos, and what lies beyond the box
  // limit: each is nearer than any ordinary item from some query below.
  const List odd = {kNaN, kInf, -kInf, 1e151, -1e300};
  for (const double v : odd) {
    world.Wall(v, 0.0, 1.0, 1.0);
    world.Wall(0.5, v, 0.5, 0.5);
    world.Circle(v, 0.25, 0.1);
    world.Circle(0.25, 0.25, v);
  }
  world.Circle(3.0, 3.0, -0.5);  // negative radius: | |P - C| + 0.5 |
  world.Circle(-3.0, 3.0, -kInf);
  world.Wall(2.0, -2.0, 2.0, -2.0);  // zero length: the point (2, -2)
  world.Wall(-0.0, 0.0, 0.0, -0.0);
  const RangeIndex index = world.Index();
  ASSERT_TRUE(index.UsesTree());
  EXPECT_EQ(index.ShortListSize(), 24u);

  const double points[][2] = {{0.0, 0.0},   {2.0, -2.0},     {2.0, -1.999}, {3.0, 3.0},   {0.5, 0.5},  {1.0, 1.0},
                              {0.25, 0.25}, {1e151, 0.25},   {1e160, 1e160}, {-1e300, 0.0}, {kInf, 0.0}, {0.0, -kInf},
                              {kNaN, 0.0},  {3.3e150, 1.0}, {-3e150, 3e150}};
  for (const auto& p : points) EXPECT_SAME_RANGE(index, world, p[0], p[1]);
}

TEST(RangeIndex, SmallAndEmptyWorldsGiveTheLinearMinimum) {
  const RangeIndex none;
  EXPECT_EQ(none.NearestDistance(1.0, 2.0), kInf);
  const World empty;
  EXPECT_EQ(empty.Index().NearestDistance(0.0, 0.0), kInf);
  // Only non-finite entries: nothing can be boxed, the short list is all.
  World unboxed;
  for (int i = 0; i < 60; ++i) unboxed.Circle(kNaN, 0.0, 1.0);
  EXPECT_EQ(unboxed.Index().NearestDistance(0.0, 0.0), kInf);
  World small;
  small.Wall(-5, -2, 5, -2);
  small.Circle(0, 5, 1);
  small.Circle(0, 4, -1);
  EXPECT_SAME_RANGE(small.Index(), small, 0.0, 0.0);
  EXPECT_EQ(small.Index().NearestDistance(0.0, 0.0), 2.0);
  // The wall is 2 away, the circles 4 and 5 (the inverted one).
  const RangeIndexNearest nearest = small.Index().Nearest(0.0, 0.0);
  EXPECT_EQ(nearest.distance, 2.0);
  EXPECT_EQ(nearest.item, 0u);
  EXPECT_EQ(small.Index().Nearest(0.0, 6.5).item, 1u);
  EXPECT_EQ(none.Nearest(1.0, 2.0).item, RangeIndexNearest::kNone);
  EXPECT_EQ(unboxed.Index().Nearest(0.0, 0.0).item, RangeIndexNearest::kNone);
}

// Random worlds of a few thousand items, with long and short walls, large
// and small circles, ties, and a share of degenerate and non-finite
// entries, against the linear minimum at random points, at points on the
// items and at points near wall ends.
TEST(RangeIndex, RandomisedDifferentialAgainstTheLinearMinimum) {
  std::mt19937_64 random(2026);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const double extent = trial == 3 ? 1e150 : 100.0;
    const auto coordinate = [&] { return (unit(random) * 2.0 - 1.0) * extent; };
    // Grid-snapped coordinates make exact ties and shared ends.
    const auto snapped = [&] { return std::round(coordinate() / (extent / 64)) * (extent / 64); };
    World world;
    const int items = 2500 + trial * 500;
    for (int i = 0; i < items; ++i) {
      const double pick = unit(random);
      const double x = i % 3 == 0 ? snapped() : coordinate();
      const double y = i % 3 == 0 ? snapped() : coordinate();
      if (pick < 0.3) {
        const double length = extent * 0.02 * unit(random);
        world.Wall(x, y, x + length * (unit(random) - 0.5), y + length * (unit(random) - 0.5));
      } else if (pick < 0.4) {
        world.Wall(x, y, coordinate(), coordinate());  // long
      } else if (pick < 0.75) {
        world.Circle(x, y, extent * 0.01 * unit(random));
      } else if (pick < 0.8) {
        world.Circle(x, y, extent * unit(random));  // large
      } else if (pick < 0.85) {
        world.Circle(x, y, 0.0);
      } else if (pick < 0.9) {
        world.Wall(x, y, x, y);
      } else if (pick < 0.95) {
        world.Wall(x, y, i % 2 == 0 ? x : snapped(), snapped());  // axis-parallel or shared ends
      } else {
        const double odd[] = {kNaN, kInf, -kInf, -1.0 * extent * 0.01, 1e200};
        const double v = odd[i % 5];
        if (i % 2 == 0) {
          world.Circle(x, y, v);
        } else {
          world.Wall(x, v, coordinate(), y);
        }
      }
    }
    const RangeIndex index = world.Index();
    ASSERT_TRUE(index.UsesTree());
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 300; ++i) points.emplace_back(coordinate(), coordinate());
    for (std::size_t i = 0; i < world.xa.size(); i += 11) {
      points.emplace_back(world.xa[i], world.ya[i]);
      points.emplace_back(Ulps(world.xb[i], 1), Ulps(world.yb[i], -1));
      points.emplace_back(world.xa[i] * 0.5 + world.xb[i] * 0.5, world.ya[i] * 0.5 + world.yb[i] * 0.5);
    }
    for (std::size_t i = 0; i < world.cx.size(); i += 13) {
      points.emplace_back(world.cx[i] + world.r[i], world.cy[i]);
      points.emplace_back(world.cx[i], world.cy[i]);
    }
    int differences = 0;
    for (const auto& [x, y] : points) {
      const double linear = world.Linear(x, y);
      const double indexed = index.NearestDistance(x, y);
      // Nearest: the same double, and of the items at it the first.
      const RangeIndexNearest nearest = index.Nearest(x, y);
      const std::size_t first = world.FirstAt(x, y, linear);
      if (std::bit_cast<std::uint64_t>(linear) != std::bit_cast<std::uint64_t>(indexed) ||
          std::bit_cast<std::uint64_t>(linear) != std::bit_cast<std::uint64_t>(nearest.distance) ||
          nearest.item != first) {
        ++differences;
        ADD_FAILURE() << "at (" << x << ", " << y << "): index " << indexed << ", linear " << linear
                      << ", nearest " << nearest.distance << " at item " << nearest.item << ", first " << first;
        if (differences > 5) return;
      }
    }
  }
}

TEST(RangeIndex, EvaluatesFewItemsInALargeWorldOfSmallObstacles) {
  std::mt19937_64 random(14);
  std::uniform_real_distribution<double> place(-100.0, 100.0);
  std::uniform_real_distribution<double> small(-1.0, 1.0);
  World world;
  for (int i = 0; i < 10000; ++i) {
    const double x = place(random);
    const double y = place(random);
    world.Wall(x, y, x + small(random), y + small(random));
    world.Circle(place(random), place(random), std::fabs(small(random)) * 0.5);
  }
  // A few long walls across the whole world, cut into pieces.
  for (int i = 0; i < 20; ++i) world.Wall(place(random), place(random), place(random), place(random));
  const RangeIndex index = world.Index();
  for (int i = 0; i < 200; ++i) {
    const double x = place(random);
    const double y = place(random);
    EXPECT_LT(index.EvaluationsAt(x, y), world.Items() / 100) << "at (" << x << ", " << y << ")";
    EXPECT_SAME_RANGE(index, world, x, y);
  }
}

}  // namespace
}  // namespace norvo
