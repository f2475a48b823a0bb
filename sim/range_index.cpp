#include "sim/range_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "sim/auv.h"
#include "sim/out_of_memory.h"

namespace norvo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The margin that a bound takes off the distance to a box: relative to the
// magnitudes involved, 2^-40, some four thousand times the few ulps that
// the rounding of the distance functions, of the bound itself and of the
// boxes of a wall's pieces can add up to; and absolute, 2^-500, far above
// the error that squares falling below the smallest normal double can give
// (the square root of a few subnormal steps, about 1e-161).
constexpr double kRelativeMargin = 0x1p-40;
constexpr double kAbsoluteMargin = 0x1p-500;
// The squares of a box distance and of the best plus the margin carry a
// relative rounding of a few ulps each; comparing the first against the
// second enlarged by 2^-40 keeps the test on the safe side.
constexpr double kSquareSlack = 1.0 + 0x1p-40;

// Entries per leaf.
constexpr std::uint32_t kLeafSize = 4;
// A tree that takes at least a quarter of its entries off at every level
// has fewer than 80 levels for 2^32 entries; the pending nodes of a
// depth-first walk are at most one per level, plus one.
constexpr std::size_t kMaxPending = 96;
// Pieces of one wall, and entries of the tree per boxed item.
constexpr double kMaxPiecesPerWall = 64.0;
constexpr double kMaxEntriesPerItem = 1.5;

const List kNoItems;

bool Boxable(double value) { return std::fabs(value) <= RangeIndex::kBoxedLimit; }

}  // namespace

RangeIndex::RangeIndex() : RangeIndex(kNoItems, kNoItems, kNoItems, kNoItems, kNoItems, kNoItems, kNoItems) {}

RangeIndex::RangeIndex(const auv& world) try
    : RangeIndex(world.xa, world.ya, world.xb, world.yb, world.cx, world.cy, world.r) {
} catch (const std::bad_alloc&) {
  throw OutOfMemory("out of memory indexing " + std::to_string(world.xa.size()) + " walls and " +
                    std::to_string(world.cx.size()) + " circles for the range sensor");
}

RangeIndex::RangeIndex(const List& xa, const List& ya, const List& xb, const List& yb, const List& cx, const List& cy,
                       const List& r, std::size_t linearBelow)
    : xa_(&xa), ya_(&ya), xb_(&xb), yb_(&yb), cx_(&cx), cy_(&cy), r_(&r) {
  // The linear minimum visits as many walls as xa has entries and as many
  // circles as cx has; the other lists are read at those indices.
  const std::size_t walls = xa.size();
  const std::size_t circles = cx.size();
  if (ya.size() < walls || xb.size() < walls || yb.size() < walls || cy.size() < circles || r.size() < circles) {
    throw std::invalid_argument("RangeIndex: lists of unequal lengths");
  }
  if (walls + circles < linearBelow) return;
  if (walls >= kCircle || circles >= kCircle || (walls + circles) > std::numeric_limits<std::uint32_t>::max() / 2) {
    throw std::length_error("RangeIndex: too many items");
  }

  // The boxed items with their boxes; the rest go to the short list.
  std::vector<Entry> entries;
  entries.reserve(walls + circles);
  for (std::size_t i = 0; i < walls; ++i) {
    const double ax = xa[i], ay = ya[i], bx = xb[i], by = yb[i];
    // A NaN fails every comparison, so it is not boxable either.
    const bool boxed = Boxable(ax) && Boxable(ay) && Boxable(bx) && Boxable(by) && !(ax == bx && ay == by);
    const auto item = static_cast<ItemRef>(i);
    if (boxed) {
      entries.push_back(Entry{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), MaxAbs(item), item});
    } else {
      shortList_.push_back(item);
    }
  }
  for (std::size_t i = 0; i < circles; ++i) {
    const double x = cx[i], y = cy[i], radius = r[i];
    const bool boxed = Boxable(x) && Boxable(y) && Boxable(radius) && radius >= 0.0;
    const auto item = static_cast<ItemRef>(i) | kCircle;
    // The ring lies within the radius of the centre in each coordinate;
    // the rounding of these corners is part of what the margin covers.
    if (boxed) {
      entries.push_back(Entry{x - radius, y - radius, x + radius, y + radius, MaxAbs(item), item});
    } else {
      shortList_.push_back(item);
    }
  }
  if (entries.empty()) return;

  // A wall much longer than the spacing of the items would give a box
  // that most queries cannot rule out; it is entered as pieces of about
  // `pieceLength`, within a budget of entries.
  double loX = kInf, loY = kInf, hiX = -kInf, hiY = -kInf;
  for (const Entry& entry : entries) {
    loX = std::min(loX, entry.loX);
    loY = std::min(loY, entry.loY);
    hiX = std::max(hiX, entry.hiX);
    hiY = std::max(hiY, entry.hiY);
  }
  const double count = static_cast<double>(entries.size());
  double pieceLength = std::max(hiX - loX, hiY - loY) / std::sqrt(count) * 2.0;
  const auto piecesOf = [&](const Entry& entry) {
    if ((entry.item & kCircle) != 0 || !(pieceLength > 0.0)) return 1.0;
    const double length = std::max(entry.hiX - entry.loX, entry.hiY - entry.loY);
    return std::clamp(std::ceil(length / pieceLength), 1.0, kMaxPiecesPerWall);
  };
  const auto totalPieces = [&] {
    double total = 0.0;
    for (const Entry& entry : entries) total += piecesOf(entry);
    return total;
  };
  double pieces = totalPieces();
  while (pieces > kMaxEntriesPerItem * count) {
    pieceLength *= 2.0;
    pieces = totalPieces();
  }
  if (pieces > count) {
    const std::size_t whole = entries.size();
    entries.reserve(static_cast<std::size_t>(pieces));
    for (std::size_t k = 0; k < whole; ++k) {
      const int n = static_cast<int>(piecesOf(entries[k]));
      if (n == 1) continue;
      const ItemRef item = entries[k].item;
      const double ax = xa[item], ay = ya[item], bx = xb[item], by = yb[item];
      const double ex = bx - ax;
      const double ey = by - ay;
      double fromX = ax;
      double fromY = ay;
      for (int piece = 1; piece <= n; ++piece) {
        const double t = static_cast<double>(piece) / n;
        const double toX = piece == n ? bx : ax + ex * t;
        const double toY = piece == n ? by : ay + ey * t;
        const Entry part{std::min(fromX, toX), std::min(fromY, toY), std::max(fromX, toX), std::max(fromY, toY),
                         entries[k].maxAbs, item};
        // The first piece takes the place of the whole wall.
        if (piece == 1) {
          entries[k] = part;
        } else {
          entries.push_back(part);
        }
        fromX = toX;
        fromY = toY;
      }
    }
  }

  nodes_.reserve(2 * (entries.size() / kLeafSize + 1));
  nodes_.emplace_back();
  Build(entries, 0, 0, static_cast<std::uint32_t>(entries.size()), 1);
  leaves_.reserve(entries.size());
  for (const Entry& entry : entries) leaves_.push_back(entry.item);
}

double RangeIndex::MaxAbs(ItemRef item) const {
  if ((item & kCircle) != 0) {
    const std::size_t i = item & ~kCircle;
    const double x = (*cx_)[i], y = (*cy_)[i], radius = (*r_)[i];
    return std::max({std::fabs(x), std::fabs(y), std::fabs(radius), std::fabs(x - radius), std::fabs(x + radius),
                     std::fabs(y - radius), std::fabs(y + radius)});
  }
  return std::max({std::fabs((*xa_)[item]), std::fabs((*ya_)[item]), std::fabs((*xb_)[item]), std::fabs((*yb_)[item])});
}

void RangeIndex::Build(std::vector<Entry>& entries, std::uint32_t self, std::uint32_t begin, std::uint32_t end,
                       std::size_t depth) {
  if (depth >= kMaxPending) throw std::length_error("RangeIndex: tree too deep");
  Node node;
  if (end - begin <= kLeafSize) {
    node.loX = node.loY = kInf;
    node.hiX = node.hiY = -kInf;
    for (std::uint32_t i = begin; i < end; ++i) {
      const Entry& entry = entries[i];
      node.loX = std::min(node.loX, entry.loX);
      node.loY = std::min(node.loY, entry.loY);
      node.hiX = std::max(node.hiX, entry.hiX);
      node.hiY = std::max(node.hiY, entry.hiY);
      node.maxAbs = std::max(node.maxAbs, entry.maxAbs);
    }
    node.first = begin;
    node.count = end - begin;
    nodes_[self] = node;
    return;
  }
  // Splits the entries at the middle of the wider spread of their boxes'
  // centres (twice the centre, lo + hi, to spare the halving), or at the
  // median when that leaves less than a quarter on one side, so that every
  // level takes at least a quarter off and the depth stays within bounds.
  double loX = kInf, loY = kInf, hiX = -kInf, hiY = -kInf;
  for (std::uint32_t i = begin; i < end; ++i) {
    const double x = entries[i].loX + entries[i].hiX;
    const double y = entries[i].loY + entries[i].hiY;
    loX = std::min(loX, x);
    hiX = std::max(hiX, x);
    loY = std::min(loY, y);
    hiY = std::max(hiY, y);
  }
  const bool alongX = hiX - loX >= hiY - loY;
  const auto centre = [alongX](const Entry& entry) {
    return alongX ? entry.loX + entry.hiX : entry.loY + entry.hiY;
  };
  const double cut = alongX ? loX * 0.5 + hiX * 0.5 : loY * 0.5 + hiY * 0.5;
  const auto split = std::partition(entries.begin() + begin, entries.begin() + end,
                                    [&](const Entry& entry) { return centre(entry) < cut; });
  auto middle = static_cast<std::uint32_t>(split - entries.begin());
  const std::uint32_t quarter = (end - begin) / 4;
  if (middle - begin < quarter || end - middle < quarter) {
    middle = begin + (end - begin) / 2;
    std::nth_element(entries.begin() + begin, entries.begin() + middle, entries.begin() + end,
                     [&](const Entry& p, const Entry& q) { return centre(p) < centre(q); });
  }
  const auto children = static_cast<std::uint32_t>(nodes_.size());
  nodes_.resize(nodes_.size() + 2);
  Build(entries, children, begin, middle, depth + 1);
  Build(entries, children + 1, middle, end, depth + 1);
  const Node& left = nodes_[children];
  const Node& right = nodes_[children + 1];
  node.loX = std::min(left.loX, right.loX);
  node.loY = std::min(left.loY, right.loY);
  node.hiX = std::max(left.hiX, right.hiX);
  node.hiY = std::max(left.hiY, right.hiY);
  node.maxAbs = std::max(left.maxAbs, right.maxAbs);
  node.first = children;
  node.count = 0;
  nodes_[self] = node;
}

double RangeIndex::Evaluate(ItemRef item, double x, double y) const {
  if ((item & kCircle) != 0) {
    const std::size_t i = item & ~kCircle;
    return DistanceToCircle(x, y, (*cx_)[i], (*cy_)[i], (*r_)[i]);
  }
  return DistanceToSegment(x, y, (*xa_)[item], (*ya_)[item], (*xb_)[item], (*yb_)[item]);
}

namespace {

double BoxDistanceSquared(double loX, double loY, double hiX, double hiY, double x, double y) {
  const double dx = std::max(std::max(loX - x, x - hiX), 0.0);
  const double dy = std::max(std::max(loY - y, y - hiY), 0.0);
  return dx * dx + dy * dy;
}

}  // namespace

template <bool kFirstOnTie, typename Visit>
double RangeIndex::Query(double x, double y, Hint& hint, const Visit& visit) const {
  double best = kInf;
  ItemRef nearest = kNoItem;
  const auto take = [&](ItemRef item) {
    visit();
    const double value = Evaluate(item, x, y);
    if (value < best || (kFirstOnTie && value == best && item < nearest && value != kInf)) {
      best = value;
      nearest = item;
    }
  };
  // The hint is one more value of the minimum, evaluated as any other.
  if (hint.item != kNoItem && HoldsItem(hint.item)) take(hint.item);
  for (const ItemRef item : shortList_) take(item);

  const double pointAbs = std::max(std::fabs(x), std::fabs(y));
  // True when no item under `node`, whose box lies at the squared distance
  // `boxSquared`, can have a computed distance below the best: the box is
  // at least the best plus the margin away, with a relative slack for the
  // rounding of the two squares. At a best of +infinity nothing is.
  const auto ruledOut = [&](double boxSquared, const Node& node) {
    const double reach = best + (kRelativeMargin * (pointAbs + node.maxAbs) + kAbsoluteMargin);
    return boxSquared >= reach * reach * kSquareSlack;
  };
  const auto boxSquared = [&](const Node& node) {
    return BoxDistanceSquared(node.loX, node.loY, node.hiX, node.hiY, x, y);
  };
  struct Pending {
    std::uint32_t node;
    double boxSquared;
  };
  std::array<Pending, kMaxPending> pending;
  std::size_t size = 0;
  pending[size++] = Pending{0, boxSquared(nodes_[0])};
  while (size > 0) {
    const Pending top = pending[--size];
    const Node& node = nodes_[top.node];
    if (ruledOut(top.boxSquared, node)) continue;
    if (node.count > 0) {
      for (std::uint32_t i = node.first; i < node.first + node.count; ++i) take(leaves_[i]);
      continue;
    }
    const Pending left{node.first, boxSquared(nodes_[node.first])};
    const Pending right{node.first + 1, boxSquared(nodes_[node.first + 1])};
    // The nearer child is walked first, so that its best rules out more of
    // the other.
    const bool leftNearer = left.boxSquared <= right.boxSquared;
    pending[size++] = leftNearer ? right : left;
    pending[size++] = leftNearer ? left : right;
  }
  hint.item = nearest;
  return best;
}

bool RangeIndex::HoldsItem(ItemRef item) const {
  return (item & kCircle) != 0 ? (item & ~kCircle) < cx_->size() : item < xa_->size();
}

double RangeIndex::Linear(double x, double y) const {
  return NearestRange(x, y, *xa_, *ya_, *xb_, *yb_, *cx_, *cy_, *r_);
}

double RangeIndex::NearestDistance(double x, double y) const {
  Hint none;
  return NearestDistance(x, y, none);
}

double RangeIndex::NearestDistance(double x, double y, Hint& hint) const {
  if (nodes_.empty() || !Boxable(x) || !Boxable(y)) return Linear(x, y);
  return Query<false>(x, y, hint, [] {});
}

RangeIndexNearest RangeIndex::Found(double distance, ItemRef item) const {
  RangeIndexNearest found;
  found.distance = distance;
  if (item == kNoItem || distance == kInf) return found;
  found.item = (item & kCircle) != 0 ? xa_->size() + (item & ~kCircle) : item;
  return found;
}

RangeIndexNearest RangeIndex::Nearest(double x, double y) const {
  if (nodes_.empty() || !Boxable(x) || !Boxable(y)) {
    // Every value in file order, walls first, under a strict <: the first
    // item of the smallest, and the minimum that Linear takes.
    double best = kInf;
    ItemRef nearest = kNoItem;
    const auto take = [&](ItemRef item) {
      const double value = Evaluate(item, x, y);
      if (value < best) {
        best = value;
        nearest = item;
      }
    };
    for (std::size_t i = 0; i < xa_->size(); ++i) take(static_cast<ItemRef>(i));
    for (std::size_t i = 0; i < cx_->size(); ++i) take(static_cast<ItemRef>(i) | kCircle);
    return Found(best, nearest);
  }
  Hint hint;
  const double best = Query<true>(x, y, hint, [] {});
  return Found(best, hint.item);
}

std::size_t RangeIndex::EvaluationsAt(double x, double y) const {
  if (nodes_.empty() || !Boxable(x) || !Boxable(y)) return xa_->size() + cx_->size();
  std::size_t evaluations = 0;
  Hint none;
  Query<false>(x, y, none, [&] { ++evaluations; });
  return evaluations;
}

double MeasureRange(double x, double y, const RangeIndex& index, RangeIndex::Hint& hint, NoiseGenerator& noise,
                    double width) {
  const double range = index.NearestDistance(x, y, hint);
  return range + RangeNoise(noise, width);
}

}  // namespace norvo
