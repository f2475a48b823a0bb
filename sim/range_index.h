#pragma once

#include <cstdint>
#include <vector>

#include "sim/range_sensor.h"

namespace norvo {

class auv;

// The noiseless range of a world, asked many times at changing positions:
// the very double that MinWallDistance and MinCircleDistance give, combined
// as MeasureRange combines them, at a cost that hardly grows with the world.
//
// Built once from the world's lists, it keeps a bounding-volume tree of the
// walls and circles. A query evaluates DistanceToSegment or DistanceToCircle
// on an item's own operands, as the linear minimum does, but only for the
// items that a lower bound cannot rule out. The bound is the distance to a
// box around the item less a margin for rounding, so it is never above the
// distance that the function computes; the minimum of the remaining values
// under a strict < from +infinity is the same whatever their order, because
// none is NaN or a negative zero.
//
// Items that no box holds (a NaN or infinite field, a negative radius, a
// wall of zero length, a field beyond kBoxedLimit) are kept in a short list
// that every query scans in full. A world of fewer than kLinearBelow items
// is all short list; a position that is not finite or beyond kBoxedLimit
// evaluates every item.
class RangeIndex {
 public:
  // No walls and no circles: every range is +infinity.
  RangeIndex() = default;
  explicit RangeIndex(const auv& world);
  // `linearBelow` other than kLinearBelow is for measuring the crossover.
  RangeIndex(const List& xa, const List& ya, const List& xb, const List& yb, const List& cx, const List& cy,
             const List& r, std::size_t linearBelow = kLinearBelow);

  // The smaller of the wall and circle minima at (x, y), as MeasureRange
  // takes it before the noise; +infinity without walls and circles. Makes
  // no allocation.
  double NearestDistance(double x, double y) const;

  // Below this many walls and circles together, a scan of every item is
  // faster than the tree (measured in bench/sim_bench).
  static constexpr std::size_t kLinearBelow = 16;
  // Coordinates and radii up to this magnitude are boxed; the squares of
  // the sums and differences a bound takes of them stay finite. 2^500.
  static constexpr double kBoxedLimit = 3.2733906078961419e150;

  // For tests and benchmarks: whether queries use the tree, how many items
  // are scanned by every query, and the items a query at (x, y) evaluates.
  bool UsesTree() const { return !nodes_.empty(); }
  std::size_t ShortListSize() const { return shortList_.size(); }
  std::size_t EvaluationsAt(double x, double y) const;

 private:
  // One wall (kind kWall: ax, ay, bx, by) or circle (kind kCircle: centre
  // x, centre y, radius, unused) with its operands as the lists hold them.
  struct Item {
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    std::uint32_t kind = 0;
  };
  static constexpr std::uint32_t kWall = 0;
  static constexpr std::uint32_t kCircle = 1;

  // A leaf (count > 0) holds the entries first .. first + count - 1; an
  // inner node has its children at first and first + 1. maxAbs is the
  // largest magnitude among the coordinates and radii that the node's
  // items and boxes are made of, the scale of the rounding in a bound.
  struct Node {
    double loX = 0.0, loY = 0.0, hiX = 0.0, hiY = 0.0;
    double maxAbs = 0.0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  struct Box {
    double loX, loY, hiX, hiY, maxAbs;
  };
  // A part of an item for the tree: a long wall is entered as several
  // pieces, each boxed on its own, which all evaluate the whole wall.
  struct Entry {
    Box box;
    Item item;
  };

  static double Evaluate(const Item& item, double x, double y);
  static double BoxDistanceSquared(const Node& node, double x, double y);
  struct Centre {
    double x, y;
    std::uint32_t entry;
  };
  // Fills node `self`, at `depth`, over the entries of centres[begin, end),
  // which it reorders.
  void Build(const std::vector<Entry>& entries, std::vector<Centre>& centres, std::uint32_t self,
             std::uint32_t begin, std::uint32_t end, std::size_t depth);
  // Every item evaluated.
  double Scan(double x, double y) const;
  template <typename Visit>
  double Query(double x, double y, const Visit& visit) const;

  // The items that every query scans, and the tree's entries in leaf order.
  std::vector<Item> shortList_;
  std::vector<Item> leaves_;
  std::vector<Node> nodes_;
};

// What MeasureRange gives at (x, y) in the world that `index` was built
// from, with the same draw from `noise`: the index's range plus RangeNoise.
double MeasureRange(double x, double y, const RangeIndex& index, NoiseGenerator& noise,
                    double width = kRangeNoiseWidth);

}  // namespace norvo
