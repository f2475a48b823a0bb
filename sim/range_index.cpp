#include "sim/range_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "sim/auv.h"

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

// Entries per leaf.
constexpr std::uint32_t kLeafSize = 4;
// A balanced tree of at most 2^32 entries is at most 32 levels deep; the
// pending nodes of a depth-first walk are at most one more than that.
constexpr std::size_t kMaxPending = 64;
// Pieces of one wall, and of all walls together per boxed item.
constexpr double kMaxPiecesPerWall = 64.0;
constexpr double kMaxPiecesPerItem = 3.0;

bool Boxable(double value) { return std::fabs(value) <= RangeIndex::kBoxedLimit; }

}  // namespace

RangeIndex::RangeIndex(const auv& world) : RangeIndex(world.xa, world.ya, world.xb, world.yb, world.cx, world.cy, world.r) {}

RangeIndex::RangeIndex(const List& xa, const List& ya, const List& xb, const List& yb, const List& cx, const List& cy,
                       const List& r)
    : xa_(xa), ya_(ya), xb_(xb), yb_(yb), cx_(cx), cy_(cy), r_(r) {
  // The linear minimum visits as many walls as xa has entries and as many
  // circles as cx has; the other lists are read at those indices.
  const std::size_t walls = xa_.size();
  const std::size_t circles = cx_.size();
  if (ya_.size() < walls || xb_.size() < walls || yb_.size() < walls || cy_.size() < circles ||
      r_.size() < circles) {
    throw std::invalid_argument("RangeIndex: lists of unequal lengths");
  }
  if (walls + circles < kLinearBelow) return;
  if (walls + circles > std::numeric_limits<std::uint32_t>::max() / 4) {
    throw std::length_error("RangeIndex: too many items");
  }

  items_.reserve(walls + circles);
  std::vector<Box> boxes;
  boxes.reserve(walls + circles);
  std::vector<std::uint32_t> boxed;
  boxed.reserve(walls + circles);
  const auto add = [&](const Item& item, bool inBox, const Box& box) {
    const auto index = static_cast<std::uint32_t>(items_.size());
    items_.push_back(item);
    if (inBox) {
      boxed.push_back(index);
      boxes.push_back(box);
    } else {
      shortList_.push_back(index);
    }
  };
  for (std::size_t i = 0; i < walls; ++i) {
    const Item item{xa_[i], ya_[i], xb_[i], yb_[i], kWall};
    // A NaN fails every comparison, so it is not boxable either.
    const bool inBox = Boxable(item.a) && Boxable(item.b) && Boxable(item.c) && Boxable(item.d) &&
                       !(item.a == item.c && item.b == item.d);
    const double maxAbs = std::max({std::fabs(item.a), std::fabs(item.b), std::fabs(item.c), std::fabs(item.d)});
    add(item, inBox,
        Box{std::min(item.a, item.c), std::min(item.b, item.d), std::max(item.a, item.c), std::max(item.b, item.d),
            maxAbs});
  }
  for (std::size_t i = 0; i < circles; ++i) {
    const Item item{cx_[i], cy_[i], r_[i], 0.0, kCircle};
    const bool inBox = Boxable(item.a) && Boxable(item.b) && Boxable(item.c) && item.c >= 0.0;
    // The ring lies within the radius of the centre in each coordinate;
    // the rounding of these corners is part of what the margin covers.
    const Box box{item.a - item.c, item.b - item.c, item.a + item.c, item.b + item.c, 0.0};
    const double maxAbs = std::max({std::fabs(item.a), std::fabs(item.b), std::fabs(item.c), std::fabs(box.loX),
                                    std::fabs(box.loY), std::fabs(box.hiX), std::fabs(box.hiY)});
    add(item, inBox, Box{box.loX, box.loY, box.hiX, box.hiY, maxAbs});
  }
  if (boxed.empty()) return;

  // A wall much longer than the spacing of the items would give a box
  // that most queries cannot rule out; it is entered as pieces of about
  // `pieceLength`, within a budget of entries.
  double loX = kInf, loY = kInf, hiX = -kInf, hiY = -kInf;
  for (const Box& box : boxes) {
    loX = std::min(loX, box.loX);
    loY = std::min(loY, box.loY);
    hiX = std::max(hiX, box.hiX);
    hiY = std::max(hiY, box.hiY);
  }
  const double count = static_cast<double>(boxed.size());
  double pieceLength = std::max(hiX - loX, hiY - loY) / std::sqrt(count) * 2.0;
  const auto piecesOf = [&](const Item& item) {
    if (item.kind != kWall || !(pieceLength > 0.0)) return 1.0;
    const double length = std::max(std::fabs(item.c - item.a), std::fabs(item.d - item.b));
    return std::clamp(std::ceil(length / pieceLength), 1.0, kMaxPiecesPerWall);
  };
  double pieces = 0.0;
  for (const std::uint32_t index : boxed) pieces += piecesOf(items_[index]);
  if (pieces > kMaxPiecesPerItem * count) {
    pieceLength *= pieces / (kMaxPiecesPerItem * count);
    pieces = 0.0;
    for (const std::uint32_t index : boxed) pieces += piecesOf(items_[index]);
  }

  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(pieces));
  for (std::size_t k = 0; k < boxed.size(); ++k) {
    const Item& item = items_[boxed[k]];
    const int n = static_cast<int>(piecesOf(item));
    if (n == 1) {
      entries.push_back(Entry{boxes[k], boxed[k]});
      continue;
    }
    const double ex = item.c - item.a;
    const double ey = item.d - item.b;
    double fromX = item.a;
    double fromY = item.b;
    for (int piece = 1; piece <= n; ++piece) {
      const double t = static_cast<double>(piece) / n;
      const double toX = piece == n ? item.c : item.a + ex * t;
      const double toY = piece == n ? item.d : item.b + ey * t;
      entries.push_back(Entry{Box{std::min(fromX, toX), std::min(fromY, toY), std::max(fromX, toX),
                                  std::max(fromY, toY), boxes[k].maxAbs},
                              boxed[k]});
      fromX = toX;
      fromY = toY;
    }
  }

  nodes_.reserve(2 * (entries.size() / kLeafSize + 1));
  nodes_.emplace_back();
  Build(entries, 0, 0, static_cast<std::uint32_t>(entries.size()));
  leafItems_.reserve(entries.size());
  for (const Entry& entry : entries) leafItems_.push_back(entry.item);
}

std::uint32_t RangeIndex::Build(std::vector<Entry>& entries, std::uint32_t self, std::uint32_t begin,
                                std::uint32_t end) {
  Node node;
  node.loX = node.loY = kInf;
  node.hiX = node.hiY = -kInf;
  double centreLoX = kInf, centreLoY = kInf, centreHiX = -kInf, centreHiY = -kInf;
  for (std::uint32_t i = begin; i < end; ++i) {
    const Box& box = entries[i].box;
    node.loX = std::min(node.loX, box.loX);
    node.loY = std::min(node.loY, box.loY);
    node.hiX = std::max(node.hiX, box.hiX);
    node.hiY = std::max(node.hiY, box.hiY);
    node.maxAbs = std::max(node.maxAbs, box.maxAbs);
    const double centreX = box.loX * 0.5 + box.hiX * 0.5;
    const double centreY = box.loY * 0.5 + box.hiY * 0.5;
    centreLoX = std::min(centreLoX, centreX);
    centreLoY = std::min(centreLoY, centreY);
    centreHiX = std::max(centreHiX, centreX);
    centreHiY = std::max(centreHiY, centreY);
  }
  if (end - begin <= kLeafSize) {
    node.first = begin;
    node.count = end - begin;
    nodes_[self] = node;
    return 1;
  }
  // Halves along the wider spread of the boxes' centres.
  const bool alongX = centreHiX - centreLoX >= centreHiY - centreLoY;
  const std::uint32_t middle = begin + (end - begin) / 2;
  std::nth_element(entries.begin() + begin, entries.begin() + middle, entries.begin() + end,
                   [alongX](const Entry& p, const Entry& q) {
                     return alongX ? p.box.loX * 0.5 + p.box.hiX * 0.5 < q.box.loX * 0.5 + q.box.hiX * 0.5
                                   : p.box.loY * 0.5 + p.box.hiY * 0.5 < q.box.loY * 0.5 + q.box.hiY * 0.5;
                   });
  const auto children = static_cast<std::uint32_t>(nodes_.size());
  node.first = children;
  node.count = 0;
  nodes_[self] = node;
  nodes_.resize(nodes_.size() + 2);
  const std::uint32_t left = Build(entries, children, begin, middle);
  const std::uint32_t right = Build(entries, children + 1, middle, end);
  const std::uint32_t depth = 1 + std::max(left, right);
  if (depth >= kMaxPending) throw std::length_error("RangeIndex: tree too deep");
  return depth;
}

double RangeIndex::Evaluate(const Item& item, double x, double y) const {
  return item.kind == kWall ? DistanceToSegment(x, y, item.a, item.b, item.c, item.d)
                            : DistanceToCircle(x, y, item.a, item.b, item.c);
}

double RangeIndex::LowerBound(const Node& node, double x, double y, double pointAbs) {
  const double dx = std::max(std::max(node.loX - x, x - node.hiX), 0.0);
  const double dy = std::max(std::max(node.loY - y, y - node.hiY), 0.0);
  const double boxDistance = std::sqrt(dx * dx + dy * dy);
  return boxDistance - (kRelativeMargin * (pointAbs + node.maxAbs) + kAbsoluteMargin);
}

template <typename Visit>
double RangeIndex::Query(double x, double y, const Visit& visit) const {
  double best = kInf;
  const auto take = [&](std::uint32_t index) {
    visit();
    const double value = Evaluate(items_[index], x, y);
    if (value < best) best = value;
  };
  for (const std::uint32_t index : shortList_) take(index);
  if (nodes_.empty()) return best;

  const double pointAbs = std::max(std::fabs(x), std::fabs(y));
  struct Pending {
    std::uint32_t node;
    double bound;
  };
  std::array<Pending, kMaxPending> pending;
  std::size_t size = 0;
  pending[size++] = Pending{0, LowerBound(nodes_[0], x, y, pointAbs)};
  while (size > 0) {
    const Pending top = pending[--size];
    // Every item below has a computed distance of at least the bound, so
    // none can be below the best unless the bound is.
    if (!(top.bound < best)) continue;
    const Node& node = nodes_[top.node];
    if (node.count > 0) {
      for (std::uint32_t i = node.first; i < node.first + node.count; ++i) take(leafItems_[i]);
      continue;
    }
    const double near = LowerBound(nodes_[node.first], x, y, pointAbs);
    const double far = LowerBound(nodes_[node.first + 1], x, y, pointAbs);
    // The nearer child is walked first, so that its best prunes the other.
    const Pending first{node.first, near};
    const Pending second{node.first + 1, far};
    const bool firstNearer = near <= far;
    const Pending& later = firstNearer ? second : first;
    const Pending& sooner = firstNearer ? first : second;
    if (later.bound < best) pending[size++] = later;
    if (sooner.bound < best) pending[size++] = sooner;
  }
  return best;
}

double RangeIndex::NearestDistance(double x, double y) const {
  if (!UsesTree() || !Boxable(x) || !Boxable(y)) {
    const double dw = MinWallDistance(x, y, xa_, ya_, xb_, yb_);
    const double dc = MinCircleDistance(x, y, cx_, cy_, r_);
    return dw >= dc ? dc : dw;
  }
  return Query(x, y, [] {});
}

std::size_t RangeIndex::EvaluationsAt(double x, double y) const {
  if (!UsesTree() || !Boxable(x) || !Boxable(y)) return xa_.size() + cx_.size();
  std::size_t evaluations = 0;
  Query(x, y, [&] { ++evaluations; });
  return evaluations;
}

}  // namespace norvo
