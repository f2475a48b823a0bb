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
// The squares of a box distance and of the best plus the margin carry a
// relative rounding of a few ulps each; comparing the first against the
// second enlarged by 2^-40 keeps the test on the safe side.
constexpr double kSquareSlack = 1.0 + 0x1p-40;

// Entries per leaf.
constexpr std::uint32_t kLeafSize = 4;
// A tree that halves its entries at every level has fewer than 32 levels
// for 2^32 entries; the pending nodes of a depth-first walk are at most one
// per level, plus one.
constexpr std::size_t kMaxPending = 64;
// Pieces of one wall, and of all walls together per boxed item.
constexpr double kMaxPiecesPerWall = 64.0;
constexpr double kMaxPiecesPerItem = 3.0;

bool Boxable(double value) { return std::fabs(value) <= RangeIndex::kBoxedLimit; }

}  // namespace

RangeIndex::RangeIndex(const auv& world) : RangeIndex(world.xa, world.ya, world.xb, world.yb, world.cx, world.cy, world.r) {}

RangeIndex::RangeIndex(const List& xa, const List& ya, const List& xb, const List& yb, const List& cx, const List& cy,
                       const List& r, std::size_t linearBelow) {
  // The linear minimum visits as many walls as xa has entries and as many
  // circles as cx has; the other lists are read at those indices.
  const std::size_t walls = xa.size();
  const std::size_t circles = cx.size();
  if (ya.size() < walls || xb.size() < walls || yb.size() < walls || cy.size() < circles || r.size() < circles) {
    throw std::invalid_argument("RangeIndex: lists of unequal lengths");
  }
  if (walls + circles > std::numeric_limits<std::uint32_t>::max() / 4) {
    throw std::length_error("RangeIndex: too many items");
  }
  const bool tree = walls + circles >= linearBelow;

  std::vector<Item> items;
  std::vector<Box> boxes;
  if (tree) {
    items.reserve(walls + circles);
    boxes.reserve(walls + circles);
  } else {
    shortList_.reserve(walls + circles);
  }
  const auto add = [&](const Item& item, bool inBox, const Box& box) {
    if (tree && inBox) {
      items.push_back(item);
      boxes.push_back(box);
    } else {
      shortList_.push_back(item);
    }
  };
  for (std::size_t i = 0; i < walls; ++i) {
    const Item item{xa[i], ya[i], xb[i], yb[i], kWall};
    // A NaN fails every comparison, so it is not boxable either.
    const bool inBox = Boxable(item.a) && Boxable(item.b) && Boxable(item.c) && Boxable(item.d) &&
                       !(item.a == item.c && item.b == item.d);
    const double maxAbs = std::max({std::fabs(item.a), std::fabs(item.b), std::fabs(item.c), std::fabs(item.d)});
    add(item, inBox,
        Box{std::min(item.a, item.c), std::min(item.b, item.d), std::max(item.a, item.c), std::max(item.b, item.d),
            maxAbs});
  }
  for (std::size_t i = 0; i < circles; ++i) {
    const Item item{cx[i], cy[i], r[i], 0.0, kCircle};
    const bool inBox = Boxable(item.a) && Boxable(item.b) && Boxable(item.c) && item.c >= 0.0;
    // The ring lies within the radius of the centre in each coordinate;
    // the rounding of these corners is part of what the margin covers.
    const Box box{item.a - item.c, item.b - item.c, item.a + item.c, item.b + item.c, 0.0};
    const double maxAbs = std::max({std::fabs(item.a), std::fabs(item.b), std::fabs(item.c), std::fabs(box.loX),
                                    std::fabs(box.loY), std::fabs(box.hiX), std::fabs(box.hiY)});
    add(item, inBox, Box{box.loX, box.loY, box.hiX, box.hiY, maxAbs});
  }
  if (items.empty()) return;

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
  const double count = static_cast<double>(items.size());
  double pieceLength = std::max(hiX - loX, hiY - loY) / std::sqrt(count) * 2.0;
  const auto piecesOf = [&](const Item& item) {
    if (item.kind != kWall || !(pieceLength > 0.0)) return 1.0;
    const double length = std::max(std::fabs(item.c - item.a), std::fabs(item.d - item.b));
    return std::clamp(std::ceil(length / pieceLength), 1.0, kMaxPiecesPerWall);
  };
  double pieces = 0.0;
  for (const Item& item : items) pieces += piecesOf(item);
  if (pieces > kMaxPiecesPerItem * count) {
    pieceLength *= pieces / (kMaxPiecesPerItem * count);
    pieces = 0.0;
    for (const Item& item : items) pieces += piecesOf(item);
  }

  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(pieces));
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Item& item = items[k];
    const int n = static_cast<int>(piecesOf(item));
    if (n == 1) {
      entries.push_back(Entry{boxes[k], item});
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
                              item});
      fromX = toX;
      fromY = toY;
    }
  }
  items = std::vector<Item>();
  boxes = std::vector<Box>();

  std::vector<Centre> centres(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Box& box = entries[i].box;
    centres[i] = Centre{box.loX * 0.5 + box.hiX * 0.5, box.loY * 0.5 + box.hiY * 0.5, static_cast<std::uint32_t>(i)};
  }
  nodes_.reserve(2 * (entries.size() / kLeafSize + 1));
  nodes_.emplace_back();
  Build(entries, centres, 0, 0, static_cast<std::uint32_t>(centres.size()), 1);
  leaves_.reserve(entries.size());
  for (const Centre& centre : centres) leaves_.push_back(entries[centre.entry].item);
}

void RangeIndex::Build(const std::vector<Entry>& entries, std::vector<Centre>& centres, std::uint32_t self,
                       std::uint32_t begin, std::uint32_t end, std::size_t depth) {
  if (depth >= kMaxPending) throw std::length_error("RangeIndex: tree too deep");
  Node node;
  if (end - begin <= kLeafSize) {
    node.loX = node.loY = kInf;
    node.hiX = node.hiY = -kInf;
    for (std::uint32_t i = begin; i < end; ++i) {
      const Box& box = entries[centres[i].entry].box;
      node.loX = std::min(node.loX, box.loX);
      node.loY = std::min(node.loY, box.loY);
      node.hiX = std::max(node.hiX, box.hiX);
      node.hiY = std::max(node.hiY, box.hiY);
      node.maxAbs = std::max(node.maxAbs, box.maxAbs);
    }
    node.first = begin;
    node.count = end - begin;
    nodes_[self] = node;
    return;
  }
  // Halves the entries along the wider spread of their boxes' centres.
  double loX = kInf, loY = kInf, hiX = -kInf, hiY = -kInf;
  for (std::uint32_t i = begin; i < end; ++i) {
    loX = std::min(loX, centres[i].x);
    hiX = std::max(hiX, centres[i].x);
    loY = std::min(loY, centres[i].y);
    hiY = std::max(hiY, centres[i].y);
  }
  const std::uint32_t middle = begin + (end - begin) / 2;
  if (hiX - loX >= hiY - loY) {
    std::nth_element(centres.begin() + begin, centres.begin() + middle, centres.begin() + end,
                     [](const Centre& p, const Centre& q) { return p.x < q.x; });
  } else {
    std::nth_element(centres.begin() + begin, centres.begin() + middle, centres.begin() + end,
                     [](const Centre& p, const Centre& q) { return p.y < q.y; });
  }
  const auto children = static_cast<std::uint32_t>(nodes_.size());
  nodes_.resize(nodes_.size() + 2);
  Build(entries, centres, children, begin, middle, depth + 1);
  Build(entries, centres, children + 1, middle, end, depth + 1);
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

double RangeIndex::Evaluate(const Item& item, double x, double y) {
  return item.kind == kWall ? DistanceToSegment(x, y, item.a, item.b, item.c, item.d)
                            : DistanceToCircle(x, y, item.a, item.b, item.c);
}

double RangeIndex::BoxDistanceSquared(const Node& node, double x, double y) {
  const double dx = std::max(std::max(node.loX - x, x - node.hiX), 0.0);
  const double dy = std::max(std::max(node.loY - y, y - node.hiY), 0.0);
  return dx * dx + dy * dy;
}

template <typename Visit>
double RangeIndex::Query(double x, double y, const Visit& visit) const {
  double best = kInf;
  const auto take = [&](const Item& item) {
    visit();
    const double value = Evaluate(item, x, y);
    if (value < best) best = value;
  };
  for (const Item& item : shortList_) take(item);
  if (nodes_.empty()) return best;

  const double pointAbs = std::max(std::fabs(x), std::fabs(y));
  // True when no item under a node whose box lies at the squared distance
  // `boxSquared` can have a computed distance below the best: the box is
  // at least the best plus the margin away, with a relative slack for the
  // rounding of the two squares. At a best of +infinity nothing is.
  const auto ruledOut = [&](double boxSquared, const Node& node) {
    const double reach = best + (kRelativeMargin * (pointAbs + node.maxAbs) + kAbsoluteMargin);
    return boxSquared >= reach * reach * kSquareSlack;
  };
  struct Pending {
    std::uint32_t node;
    double boxSquared;
  };
  std::array<Pending, kMaxPending> pending;
  std::size_t size = 0;
  pending[size++] = Pending{0, BoxDistanceSquared(nodes_[0], x, y)};
  while (size > 0) {
    const Pending top = pending[--size];
    const Node& node = nodes_[top.node];
    if (ruledOut(top.boxSquared, node)) continue;
    if (node.count > 0) {
      for (std::uint32_t i = node.first; i < node.first + node.count; ++i) take(leaves_[i]);
      continue;
    }
    const Pending left{node.first, BoxDistanceSquared(nodes_[node.first], x, y)};
    const Pending right{node.first + 1, BoxDistanceSquared(nodes_[node.first + 1], x, y)};
    // The nearer child is walked first, so that its best rules out more of
    // the other.
    const bool leftNearer = left.boxSquared <= right.boxSquared;
    pending[size++] = leftNearer ? right : left;
    pending[size++] = leftNearer ? left : right;
  }
  return best;
}

double RangeIndex::Scan(double x, double y) const {
  // Every item, pieces of a wall more than once: the minimum is the same
  // whatever the order and however often a value comes.
  double best = kInf;
  for (const Item& item : shortList_) {
    const double value = Evaluate(item, x, y);
    if (value < best) best = value;
  }
  for (const Item& item : leaves_) {
    const double value = Evaluate(item, x, y);
    if (value < best) best = value;
  }
  return best;
}

double RangeIndex::NearestDistance(double x, double y) const {
  if (nodes_.empty() || !Boxable(x) || !Boxable(y)) return Scan(x, y);
  return Query(x, y, [] {});
}

std::size_t RangeIndex::EvaluationsAt(double x, double y) const {
  if (nodes_.empty() || !Boxable(x) || !Boxable(y)) return shortList_.size() + leaves_.size();
  std::size_t evaluations = 0;
  Query(x, y, [&] { ++evaluations; });
  return evaluations;
}

double MeasureRange(double x, double y, const RangeIndex& index, NoiseGenerator& noise, double width) {
  const double range = index.NearestDistance(x, y);
  return range + RangeNoise(noise, width);
}

}  // namespace norvo
