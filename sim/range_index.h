#pragma once

#include <cstdint>
#include <vector>

#include "sim/range_sensor.h"

namespace norvo {

class auv;
class NoiseGenerator;

// What a caller that asks a RangeIndex at one position after another keeps
// between queries: the item that was nearest last time, evaluated first the
// next time, so that its distance rules out most of the tree at once. The
// result does not depend on it.
struct RangeIndexHint {
  std::uint32_t item = 0xFFFFFFFFu;  // none
};

// The item nearest to a position and its distance, as RangeIndex::Nearest
// finds them.
struct RangeIndexNearest {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // NearestDistance's value at the position.
  double distance = 0.0;
  // Walls first, then circles, in file order: wall i is i, circle i is the
  // number of walls plus i. Of items at the same distance, the first; kNone
  // where the distance is +infinity.
  std::size_t item = kNone;
};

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
// that every query scans in full. A world of fewer than kLinearBelow items,
// and a position that is not finite or beyond kBoxedLimit, take the linear
// minimum itself.
//
// The index reads the lists it was built from: they must outlive it,
// unchanged (a run's world, which no step changes).
class RangeIndex {
 public:
  // No walls and no circles: every range is +infinity.
  RangeIndex();
  explicit RangeIndex(const auv& world);
  // `linearBelow` other than kLinearBelow is for measuring the crossover.
  RangeIndex(const List& xa, const List& ya, const List& xb, const List& yb, const List& cx, const List& cy,
             const List& r, std::size_t linearBelow = kLinearBelow);
  RangeIndex(const RangeIndex&) = delete;
  RangeIndex& operator=(const RangeIndex&) = delete;

  // The smaller of the wall and circle minima at (x, y), as MeasureRange
  // takes it before the noise; +infinity without walls and circles. Makes
  // no allocation.
  double NearestDistance(double x, double y) const;

  using Hint = RangeIndexHint;
  double NearestDistance(double x, double y, Hint& hint) const;

  // NearestDistance at (x, y), the same double, and the item that gives it.
  RangeIndexNearest Nearest(double x, double y) const;

  // Below this many walls and circles together, the linear minimum is
  // faster than the tree (measured in bench/sim_bench).
  static constexpr std::size_t kLinearBelow = 16;
  // Coordinates and radii up to this magnitude are boxed; the squares of
  // the sums and differences a bound takes of them stay finite. 2^500.
  static constexpr double kBoxedLimit = 3.2733906078961419e150;

  // For tests and benchmarks: whether queries use the tree, how many items
  // every query scans, and how many items a query at (x, y) evaluates.
  bool UsesTree() const { return !nodes_.empty(); }
  std::size_t ShortListSize() const { return shortList_.size(); }
  std::size_t EvaluationsAt(double x, double y) const;

 private:
  // An item: the index of a wall in the wall lists, or, with kCircle set,
  // of a circle in the circle lists.
  using ItemRef = std::uint32_t;
  static constexpr ItemRef kCircle = 0x80000000u;
  static constexpr ItemRef kNoItem = RangeIndexHint{}.item;

  // A leaf (count > 0) holds the entries first .. first + count - 1 of
  // leaves_; an inner node has its children at first and first + 1.
  // maxAbs is the largest magnitude among the coordinates and radii that
  // the node's items and boxes are made of, the scale of the rounding that
  // a bound allows for.
  struct Node {
    double loX = 0.0, loY = 0.0, hiX = 0.0, hiY = 0.0;
    double maxAbs = 0.0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  // An item, or a piece of a long wall, with its box, while the tree is
  // built. The pieces of a wall each evaluate the whole wall.
  struct Entry {
    double loX, loY, hiX, hiY;
    double maxAbs;  // of the item, as Node's
    ItemRef item;
  };

  double Evaluate(ItemRef item, double x, double y) const;
  double MaxAbs(ItemRef item) const;
  // Fills node `self`, at `depth`, over entries[begin, end), which it
  // reorders.
  void Build(std::vector<Entry>& entries, std::uint32_t self, std::uint32_t begin, std::uint32_t end,
             std::size_t depth);
  double Linear(double x, double y) const;
  bool HoldsItem(ItemRef item) const;
  // With kFirstOnTie, of items at the same finite distance the one of the
  // lowest ItemRef (walls before circles, each in file order) is kept in
  // `hint`, whatever order the walk takes them in.
  template <bool kFirstOnTie, typename Visit>
  double Query(double x, double y, Hint& hint, const Visit& visit) const;
  RangeIndexNearest Found(double distance, ItemRef item) const;

  const List* xa_;
  const List* ya_;
  const List* xb_;
  const List* yb_;
  const List* cx_;
  const List* cy_;
  const List* r_;
  std::vector<ItemRef> shortList_;
  std::vector<ItemRef> leaves_;
  std::vector<Node> nodes_;
};

// What MeasureRange gives at (x, y) in the world that `index` was built
// from, with the same draw from `noise`: the index's range plus RangeNoise.
// `hint` is the caller's, as NearestDistance takes it.
double MeasureRange(double x, double y, const RangeIndex& index, RangeIndex::Hint& hint, NoiseGenerator& noise,
                    double width = kRangeNoiseWidth);

}  // namespace norvo
