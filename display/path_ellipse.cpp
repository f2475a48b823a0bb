#include "display/path_ellipse.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace norvo {
namespace {

// The length of a quarter's control arms, as a fraction of its radius.
constexpr double kKappa = 0.5522847498;
// A curve is flat enough for the fill when its control points lie within a
// quarter pixel of its chord (Manhattan-weighted), or when it has been
// halved this many times.
constexpr double kFlatness = 0.25;
constexpr int kFillLevels = 9;
// The cosmetic pen's halving stops sooner.
constexpr int kOutlineLevels = 6;
// How far from the picture, in pixels, a curve's control points must all lie
// for its chords to be replaced by one: far beyond any rounding.
constexpr double kNearMargin = 4;

struct Box {
  double left, top, right, bottom;
};

// A curve: start, two control points, end.
struct Bezier {
  double x1, y1, x2, y2, x3, y3, x4, y4;

  Box Bounds() const {
    return Box{std::min({x1, x2, x3, x4}), std::min({y1, y2, y3, y4}), std::max({x1, x2, x3, x4}),
               std::max({y1, y2, y3, y4})};
  }

  // The two halves, at t = 1/2, by repeated midpoints as Qt takes them.
  std::pair<Bezier, Bezier> Halves() const {
    const auto mid = [](double a, double b) { return (a + b) * 0.5; };
    const double x12 = mid(x1, x2), y12 = mid(y1, y2);
    const double x23 = mid(x2, x3), y23 = mid(y2, y3);
    const double x34 = mid(x3, x4), y34 = mid(y3, y4);
    const double x123 = mid(x12, x23), y123 = mid(y12, y23);
    const double x234 = mid(x23, x34), y234 = mid(y23, y34);
    const double x1234 = mid(x123, x234), y1234 = mid(y123, y234);
    return {Bezier{x1, y1, x12, y12, x123, y123, x1234, y1234}, Bezier{x1234, y1234, x234, y234, x34, y34, x4, y4}};
  }

  // Whether the fill's flattening takes the chord for this curve.
  bool FlatForFill() const {
    const double y4y1 = y4 - y1;
    const double x4x1 = x4 - x1;
    double l = std::abs(x4x1) + std::abs(y4y1);
    double d = 0;
    if (l > 1.) {
      d = std::abs(x4x1 * (y1 - y2) - y4y1 * (x1 - x2)) + std::abs(x4x1 * (y1 - y3) - y4y1 * (x1 - x3));
    } else {
      d = std::abs(x1 - x2) + std::abs(y1 - y2) + std::abs(x1 - x3) + std::abs(y1 - y3);
      l = 1.;
    }
    return d < kFlatness * l;
  }

  // Whether the cosmetic pen takes the chord for this curve.
  bool FlatForOutline() const {
    const double dx = x1 - x4;
    const double dy = y1 - y4;
    const double len = 0.25 * (std::abs(dx) + std::abs(dy));
    return !(std::abs(dx * (y4 - y2) - dy * (x4 - x2)) >= len || std::abs(dx * (y4 - y3) - dy * (x4 - x3)) >= len);
  }
};

bool Misses(const Box& box, const Box& area) {
  return box.right < area.left || box.left > area.right || box.bottom < area.top || box.top > area.bottom;
}

// A coordinate in 26.6 fixed point, rounded as Qt's outline mapper rounds
// it (halves up). Points beyond 2^24 pixels
// are never a chord near the picture's; they are clamped, which keeps them
// on the same side of every row.
long long To26Dot6(double v) {
  constexpr double kLimit = 1 << 24;
  const double d = std::clamp(v, -kLimit, kLimit) * 64;
  if (d >= 0.0) return static_cast<int>(d + 0.5);
  return static_cast<int>(d - static_cast<double>(static_cast<int>(d - 1)) + 0.5) + static_cast<int>(d - 1);
}

// 16.16 fixed point, in 64 bits as Qt's scan converter keeps it.
using Fixed = long long;
constexpr Fixed kFixedOne = 1 << 16;

Fixed FromPixels(long long i) { return static_cast<Fixed>(i) * kFixedOne; }
long long ToPixels(Fixed f) { return f >> 16; }
// A product that wraps as Qt's 64-bit one does on an edge steep enough to
// overflow it, rather than being undefined.
Fixed Times(Fixed a, long long b) {
  return static_cast<Fixed>(static_cast<unsigned long long>(a) * static_cast<unsigned long long>(b));
}

// The scan conversion of the chords near the picture, edge by edge as Qt's
// aliased rasteriser merges them, each clipped to the picture's columns:
// the rows of an edge left of them become an edge along the first column.
class Scan {
 public:
  Scan(int columns, int rows)
      : columns_(columns), rows_(rows), rightFP_(FromPixels(columns)) {}

  // The chord from a to b, in 26.6.
  void Merge(long long ax, long long ay, long long bx, long long by) {
    int winding = 1;
    if (ay > by) {
      std::swap(ax, bx);
      std::swap(ay, by);
      winding = -1;
    }
    int top = static_cast<int>(std::max<long long>(0, (ay + 32) >> 6));
    int bottom = static_cast<int>(std::min<long long>(rows_ - 1, (by - 32) >> 6));
    if (top > bottom) return;
    const Fixed aFP = kFixedOne / 2 + ax * (1 << 10);
    if (bx == ax) {
      lines_.push_back(Line{std::clamp(aFP, leftFP_, rightFP_), 0, top, bottom, winding});
      return;
    }
    const double slope = static_cast<double>(bx - ax) / static_cast<double>(by - ay);
    const auto slopeFP = static_cast<Fixed>(slope * 65536.);
    Fixed xFP = aFP + (Times(slopeFP, FromPixels(top) + kFixedOne / 2 - ay * (1 << 10)) >> 16);
    if (Clip(xFP, top, bottom, slopeFP, leftFP_, winding)) return;
    if (Clip(xFP, top, bottom, slopeFP, rightFP_, winding)) return;
    lines_.push_back(Line{xFP, slopeFP, top, bottom, winding});
  }

  // Each row's span, odd-even; false if a row holds two apart.
  bool Rows(std::vector<int>& first, std::vector<int>& last) const {
    first.assign(static_cast<std::size_t>(rows_), 0);
    last.assign(static_cast<std::size_t>(rows_), -1);
    std::vector<std::pair<long long, int>> crossings;
    for (int y = 0; y < rows_; ++y) {
      crossings.clear();
      for (const Line& line : lines_) {
        if (y < line.top || y > line.bottom) continue;
        crossings.emplace_back(ToPixels(line.x + Times(line.delta, y - line.top)), line.winding);
      }
      std::sort(crossings.begin(), crossings.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      long long x = 0;
      int winding = 0;
      long long spanFirst = 0;
      long long spanEnd = 0;  // exclusive; no span while equal to spanFirst
      for (const auto& [current, step] : crossings) {
        if ((winding & 1) != 0 && current > x) {
          if (spanEnd > spanFirst && x > spanEnd) return false;
          if (spanEnd == spanFirst) spanFirst = x;
          spanEnd = current;
        }
        x = current;
        winding += step;
      }
      // What is still inside ends at the picture's right, where the chords
      // beyond it close the row.
      if ((winding & 1) != 0 && columns_ > x) {
        if (spanEnd > spanFirst && x > spanEnd) return false;
        if (spanEnd == spanFirst) spanFirst = x;
        spanEnd = columns_;
      }
      if (spanEnd > spanFirst) {
        first[static_cast<std::size_t>(y)] = static_cast<int>(spanFirst);
        last[static_cast<std::size_t>(y)] = static_cast<int>(spanEnd - 1);
      }
    }
    return true;
  }

 private:
  struct Line {
    Fixed x;      // at row `top`, plus half a pixel
    Fixed delta;  // a row
    int top, bottom;
    int winding;
  };

  // Splits off the rows where the edge lies beyond `edgeFP` (the picture's
  // left or right bound) into an edge along the bound; true when nothing
  // of it is left.
  bool Clip(Fixed& xFP, int& top, int& bottom, Fixed slopeFP, Fixed edgeFP, int winding) {
    const bool right = edgeFP == rightFP_;
    if (xFP == edgeFP) {
      if ((slopeFP > 0) ^ right) return false;
      lines_.push_back(Line{edgeFP, 0, top, bottom, winding});
      return true;
    }
    const Fixed lastFP = xFP + Times(slopeFP, bottom - top);
    if (lastFP == edgeFP) {
      if ((slopeFP < 0) ^ right) return false;
      lines_.push_back(Line{edgeFP, 0, top, bottom, winding});
      return true;
    }
    if ((lastFP < edgeFP) ^ (xFP < edgeFP)) {
      const auto deltaY = static_cast<Fixed>(static_cast<double>(edgeFP - xFP) /
                                             (static_cast<double>(slopeFP) * (1. / 65536.)));
      if ((xFP < edgeFP) ^ right) {
        // The top rows lie beyond.
        const auto height = static_cast<int>(ToPixels(deltaY + 1));
        const int middle = top + height;
        lines_.push_back(Line{edgeFP, 0, top, middle, winding});
        if (middle == bottom) return true;
        xFP += Times(slopeFP, height + 1);
        top = middle + 1;
      } else {
        // The bottom rows lie beyond.
        const auto height = static_cast<int>(ToPixels(deltaY));
        const int middle = top + height;
        if (middle != bottom) {
          lines_.push_back(Line{edgeFP, 0, middle + 1, bottom, winding});
          bottom = middle;
        }
      }
      return false;
    }
    if ((xFP < edgeFP) ^ right) {
      lines_.push_back(Line{edgeFP, 0, top, bottom, winding});
      return true;
    }
    return false;
  }

  int columns_;
  int rows_;
  Fixed leftFP_ = 0;
  Fixed rightFP_;
  std::vector<Line> lines_;
};

struct Point {
  double x, y;
};

// The fill's flattening of `curve`, each chord's end added to `outline`,
// but for the parts that stay far from `near`, each of which adds only its
// own end: from the picture, its one chord and its many cannot be told
// apart.
void Flatten(const Bezier& curve, int level, const Box& near, std::vector<Point>& outline) {
  if (Misses(curve.Bounds(), near) || level == 0 || curve.FlatForFill()) {
    outline.push_back(Point{curve.x4, curve.y4});
    return;
  }
  const auto [first, second] = curve.Halves();
  Flatten(first, level - 1, near, outline);
  Flatten(second, level - 1, near, outline);
}

// Qt's tests of equal coordinates and points, to a part in 10^12.
bool FuzzyEqual(double a, double b) {
  if (a == 0 || b == 0) return std::abs(a - b) <= 1e-12;
  return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}
bool FuzzyEqual(const Point& a, const Point& b) { return FuzzyEqual(a.x, b.x) && FuzzyEqual(a.y, b.y); }

// A path's points as Qt's painter path keeps them: a point equal to the one
// before is not added.
void LineTo(std::vector<Point>& path, const Point& p) {
  if (path.empty() || !FuzzyEqual(p, path.back())) path.push_back(p);
}

enum class Side { kLeft, kRight, kTop, kBottom };

// The outline cut by one side of the clip rectangle, at `bound`, as Qt's
// path clipper cuts a closed outline of lines: what lies beyond is dropped,
// each line that crosses is ended where it meets the side, and what is
// left is joined up along it.
std::vector<Point> ClipSide(const std::vector<Point>& path, Side side, double bound) {
  const auto beyond = [&](const Point& p) {
    switch (side) {
      case Side::kLeft: return p.x < bound;
      case Side::kRight: return p.x > bound;
      case Side::kTop: return p.y < bound;
      case Side::kBottom: return p.y > bound;
    }
    return false;
  };
  const auto meet = [&](const Point& a, const Point& b) {
    const bool vertical = side == Side::kLeft || side == Side::kRight;
    const double t = vertical ? (bound - a.x) / (b.x - a.x) : (bound - a.y) / (b.y - a.y);
    return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  };
  std::vector<Point> result;
  const auto add = [&](const Point& a, const Point& b) {
    if (result.empty()) {
      result.push_back(a);
    } else {
      LineTo(result, a);
    }
    LineTo(result, b);
  };
  const auto line = [&](const Point& a, const Point& b) {
    const bool outA = beyond(a);
    const bool outB = beyond(b);
    if (outA && outB) return;
    if (outA) {
      add(meet(a, b), b);
    } else if (outB) {
      add(a, meet(a, b));
    } else {
      add(a, b);
    }
  };
  for (std::size_t i = 1; i < path.size(); ++i) line(path[i - 1], path[i]);
  if (!path.empty() && !FuzzyEqual(path.back(), path.front())) line(path.back(), path.front());
  return result;
}

Box BoundsOf(const std::vector<Point>& path) {
  Box box{path.front().x, path.front().y, path.front().x, path.front().y};
  for (const Point& p : path) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

// Whether the cosmetic pen's chords of `curve` can set a pixel of the
// picture that the fill leaves unset. A chord's pixels lie within a pixel
// and a half of it, its ends drawn half a pixel on; each row's columns
// that near the chord must be filled for it to add nothing.
bool ChordsShow(const Bezier& curve, int level, const Box& clip, const std::vector<int>& first,
                  const std::vector<int>& last) {
  if (Misses(curve.Bounds(), clip)) return false;
  if (level > 0 && !curve.FlatForOutline()) {
    const auto [start, end] = curve.Halves();
    return ChordsShow(start, level - 1, clip, first, last) || ChordsShow(end, level - 1, clip, first, last);
  }
  const double dx = curve.x4 - curve.x1;
  const double dy = curve.y4 - curve.y1;
  const double length = std::hypot(dx, dy);
  if (!(length > 0)) return true;
  // The chord a pixel longer at each end.
  const double ux = dx / length;
  const double uy = dy / length;
  const double ax = curve.x1 - ux;
  const double ay = curve.y1 - uy;
  const double ex = dx + 2 * ux;
  const double ey = dy + 2 * uy;
  const auto rows = static_cast<int>(first.size());
  const int columns = static_cast<int>(clip.right) - 2;
  // Only the part of it within three pixels of the picture.
  double t0 = 0;
  double t1 = 1;
  const auto keep = [&](double p, double q) {  // p t <= q
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    return t0 <= t1;
  };
  if (!keep(-ex, ax + 3) || !keep(ex, columns + 3 - ax) || !keep(-ey, ay + 3) || !keep(ey, rows + 3 - ay)) {
    return false;
  }
  const double low = std::min(ay + ey * t0, ay + ey * t1);
  const double high = std::max(ay + ey * t0, ay + ey * t1);
  const int top = static_cast<int>(std::max(0.0, std::floor(low) - 2));
  const int bottom = static_cast<int>(std::min(rows - 1.0, std::floor(high) + 2));
  for (int r = top; r <= bottom; ++r) {
    // The part of the chord between a row above this one and two below.
    double t1 = 0;
    double t2 = 1;
    if (ey != 0) {
      t1 = std::clamp((r - 1 - ay) / ey, 0.0, 1.0);
      t2 = std::clamp((r + 2 - ay) / ey, 0.0, 1.0);
    } else if (ay < r - 1 || ay > r + 2) {
      continue;
    }
    const double xa = ax + ex * t1;
    const double xb = ax + ex * t2;
    const int from = static_cast<int>(std::max(0.0, std::floor(std::min(xa, xb)) - 2));
    const int to = static_cast<int>(std::min(columns - 1.0, std::floor(std::max(xa, xb)) + 2));
    if (from > to) continue;
    const auto at = static_cast<std::size_t>(r);
    if (from < first[at] || to > last[at]) return true;
  }
  return false;
}

// The pen's chords of `curve`, halved as Qt's cosmetic pen halves them,
// each chord's end added to `vertices`; a part whose control points all lie
// outside `near` adds only its own end.
void OutlineChords(const Bezier& curve, int level, const Box& near, std::vector<PathEllipse::Vertex>& vertices) {
  if (level > 0 && !curve.FlatForOutline() && !Misses(curve.Bounds(), near)) {
    const auto [start, end] = curve.Halves();
    OutlineChords(start, level - 1, near, vertices);
    OutlineChords(end, level - 1, near, vertices);
    return;
  }
  vertices.push_back(PathEllipse::Vertex{curve.x4, curve.y4});
}

}  // namespace

PathEllipse::PathEllipse(double x, double y, double width, double height) {
  const double w = width;
  const double w2 = width / 2;
  const double w2k = w2 * kKappa;
  const double h = height;
  const double h2 = height / 2;
  const double h2k = h2 * kKappa;
  // From the right-hand end, down, left, up and back: the order in which
  // Qt's engine lays the ellipse's curves.
  curves_[0] = {x + w, y + h2, x + w, y + h2 + h2k, x + w2 + w2k, y + h, x + w2, y + h};
  curves_[1] = {x + w2, y + h, x + w2 - w2k, y + h, x, y + h2 + h2k, x, y + h2};
  curves_[2] = {x, y + h2, x, y + h2 - h2k, x + w2 - w2k, y, x + w2, y};
  curves_[3] = {x + w2, y, x + w2 + w2k, y, x + w, y + h2 - h2k, x + w, y + h2};
}

bool PathEllipse::FillRows(int columns, int rows, std::vector<int>& first, std::vector<int>& last) const {
  const Box near{-kNearMargin, -kNearMargin, columns + kNearMargin, rows + kNearMargin};
  std::vector<Point> outline{Point{curves_[0].x1, curves_[0].y1}};
  for (const Curve& c : curves_) {
    Flatten(Bezier{c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4}, kFillLevels, near, outline);
  }
  // An outline beyond the raster's coordinate limit, or larger than it, is
  // first cut to the picture; its bounds are those of the curves' ends.
  constexpr double kLimit = (1 << 23) - 1;
  const Box extent{curves_[2].x1, curves_[3].y1, curves_[0].x1, curves_[1].y1};
  if (extent.left < -kLimit || extent.right > kLimit || extent.top < -kLimit || extent.bottom > kLimit ||
      extent.right - extent.left > kLimit || extent.bottom - extent.top > kLimit) {
    const Box picture{0, 0, static_cast<double>(columns), static_cast<double>(rows)};
    // The outline's bounds, those of the curves' ends: one that only
    // touches the picture, or misses it, is dropped.
    Box bounds = extent;
    if (bounds.left == bounds.right || bounds.top == bounds.bottom || bounds.left >= picture.right ||
        picture.left >= bounds.right || bounds.top >= picture.bottom || picture.top >= bounds.bottom) {
      return Scan(columns, rows).Rows(first, last);
    }
    if (bounds.left < picture.left) outline = ClipSide(outline, Side::kLeft, picture.left);
    if (!outline.empty() && bounds.right > picture.right) outline = ClipSide(outline, Side::kRight, picture.right);
    if (outline.empty()) return Scan(columns, rows).Rows(first, last);
    bounds = BoundsOf(outline);
    if (bounds.top < picture.top) outline = ClipSide(outline, Side::kTop, picture.top);
    if (!outline.empty() && bounds.bottom > picture.bottom) {
      outline = ClipSide(outline, Side::kBottom, picture.bottom);
    }
    if (outline.size() < 2) return Scan(columns, rows).Rows(first, last);
    // Closed again where the cuts left it open.
    if (!FuzzyEqual(outline.front(), outline.back())) outline.push_back(outline.front());
  }
  Scan scan(columns, rows);
  for (std::size_t i = 1; i < outline.size(); ++i) {
    scan.Merge(To26Dot6(outline[i - 1].x), To26Dot6(outline[i - 1].y), To26Dot6(outline[i].x),
               To26Dot6(outline[i].y));
  }
  return scan.Rows(first, last);
}

bool PathEllipse::OutlineShows(int columns, const std::vector<int>& first, const std::vector<int>& last) const {
  // The pen's lines are dropped when they lie wholly a pixel or more beyond
  // the picture; a further pixel of margin here.
  const auto rows = static_cast<double>(first.size());
  const Box clip{-2, -2, columns + 2.0, rows + 2};
  return std::any_of(std::begin(curves_), std::end(curves_), [&](const Curve& c) {
    return ChordsShow(Bezier{c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4}, kOutlineLevels, clip, first,
                               last);
  });
}

bool PathEllipse::OutlineNearPicture(int columns, int rows, std::vector<Vertex>& vertices) const {
  // Qt clips the pen's lines to a pixel left of and above the picture and
  // two right of and below it; a further few pixels of margin here.
  const Box near{-1 - kNearMargin, -1 - kNearMargin, columns + 1 + kNearMargin, rows + 1 + kNearMargin};
  vertices.assign(1, Vertex{curves_[0].x1, curves_[0].y1});
  for (const Curve& c : curves_) {
    OutlineChords(Bezier{c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4}, kOutlineLevels, near, vertices);
  }
  const Curve& last = curves_[3];
  const Vertex& before = vertices[vertices.size() - 2];
  const auto far = [&](double x1, double y1, double x2, double y2) {
    return Misses(Box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}, near);
  };
  return far(last.x3, last.y3, last.x4, last.y4) && far(before.x, before.y, last.x4, last.y4);
}

}  // namespace norvo
