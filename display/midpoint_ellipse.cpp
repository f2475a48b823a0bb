#include "display/midpoint_ellipse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <utility>

namespace norvo {
namespace {

__extension__ using Wide = __int128;

// The smallest t >= 1 with scale * t * t >= target (scale > 0).
long long SmallestRoot(Wide scale, Wide target) {
  if (target <= scale) return 1;
  auto t = static_cast<long long>(std::ceil(std::sqrt(static_cast<double>(target) / static_cast<double>(scale))));
  t = std::max(t, 1LL);
  while (scale * t * t < target) ++t;
  while (t > 1 && scale * (t - 1) * (t - 1) >= target) --t;
  return t;
}

// The last of the rows from `yes` to `no` (yes < no) for which `holds`,
// given that it holds for `yes`, not for `no`, and for no row above one it
// does not hold for.
template <typename Holds>
long long LastWhere(long long yes, long long no, Holds holds) {
  while (no - yes > 1) {
    const long long mid = yes + (no - yes) / 2;
    (holds(mid) ? yes : no) = mid;
  }
  return yes;
}

long long CeilDiv(long long n, long long d) {  // d > 0
  return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

// One of Qt's steps of the steep part, from row y to row y - 1, in its
// doubles: the column moves on when the sum says the outline lies past it.
void SteepStep(double a, double b, double& d, int& x, int& y) {
  if (d < 0) {
    d += b * b * (2 * x + 2) + a * a * (-2 * y + 3);
    ++x;
  } else {
    d += a * a * (-2 * y + 3);
  }
  --y;
}

}  // namespace

// The flat part's sum at column x of row y is b^2 (x + 1)^2 + a^2 (y - 1/2)^2
// - a^2 b^2 + c, with c fixed by its start; the steep part's is
// b^2 (x + 1/2)^2 + a^2 (y - 1)^2 - a^2 b^2, shifted by whatever its start
// lost to rounding (its terms reach 2^55 on the largest boxes; every step
// after it adds exact values). a = rw / 2 and b = rh / 2, so 16 times
// either sum is an integer.
MidpointEllipse::MidpointEllipse(int width, int height)
    : rw_(width - 1),
      rh_(height - 1),
      midx_((rw_ + 1) / 2),
      midy_((rh_ + 1) / 2),
      a_(static_cast<double>(rw_) / 2),
      b_(static_cast<double>(rh_) / 2),
      y0_((rh_ + 1) / 2),
      minY_(rh_ & 1) {
  const long long rw2 = static_cast<long long>(rw_) * rw_;
  const long long rh1 = rh_ - 1;
  const long long y1 = 2 * y0_ - 1;
  flatC16_ = rw2 * (rh1 * rh1 - y1 * y1);

  // Where the flat part's loop stops: the first row, from the top, whose
  // run reaches the slope's limit before the outline.
  // Row y's run ends no earlier as y falls, and its limit falls with y:
  // not emitted up to switchY_, emitted above it. The search starts where
  // the outline's slope is one, b^2 / sqrt(a^2 + b^2) rows from the
  // middle, and goes out from there by doubling steps; the runs' ends it
  // asks for twice are kept.
  std::array<std::pair<long long, long long>, 2> ends{{{-1, 0}, {-1, 0}}};
  std::size_t oldest = 0;
  const auto end = [&](long long y) {
    for (const auto& [row, column] : ends) {
      if (row == y) return column;
    }
    const long long column = FlatEnd(y);
    ends[oldest] = {y, column};
    oldest ^= 1;
    return column;
  };
  const auto emitted = [&](long long y) {
    const long long start = y == y0_ ? 0 : end(y + 1) + 1;
    return std::max(start, end(y)) < FlatLimit(y);
  };
  long long low = 0;  // not emitted: its limit is negative
  long long high = y0_;
  if (!emitted(high)) {
    switchY_ = high;
  } else {
    // emitted(high), !emitted(low)
    if (high - low > 1) {
      const double slopeOne = b_ * b_ / std::sqrt(a_ * a_ + b_ * b_);
      const long long guess = std::clamp(static_cast<long long>(slopeOne), low + 1, high - 1);
      if (emitted(guess)) {
        high = guess;
        for (long long step = 1; guess - step > low; step *= 2) {
          if (!emitted(guess - step)) {
            low = guess - step;
            break;
          }
          high = guess - step;
        }
      } else {
        low = guess;
        for (long long step = 1; guess + step < high; step *= 2) {
          if (emitted(guess + step)) {
            high = guess + step;
            break;
          }
          low = guess + step;
        }
      }
    }
    switchY_ = LastWhere(low, high, [&](long long y) { return !emitted(y); });
  }
  const long long start = switchY_ == y0_ ? 0 : end(switchY_ + 1) + 1;
  switchX_ = std::max(start, FlatLimit(switchY_));
  // Qt squares switchY_ - 1 in an int: past 46,340 the square wraps, and
  // the steep part's sums grow far beyond what its doubles hold exactly.
  constexpr long long kLargestSquared = 46340;
  if (switchY_ - 1 > kLargestSquared) {
    worksOut_ = false;
    return;
  }

  // The steep part's first steps as Qt takes them, until the slope is
  // below one for good: from there each row's column is the first at or
  // past the outline, or as far as one step a row has come.
  const double a = a_;
  const double b = b_;
  int x = static_cast<int>(switchX_);
  int y = static_cast<int>(switchY_);
  double d = b * b * (x + 0.5) * (x + 0.5) + a * a * ((y - 1) * (y - 1) - b * b);
  steepX_.push_back(x);
  const long long rh2 = static_cast<long long>(rh_) * rh_;
  const auto exact16 = [&](long long cx, long long cy) {
    return static_cast<Wide>(rh2) * (2 * cx + 1) * (2 * cx + 1) + static_cast<Wide>(4 * rw2) * (cy - 1) * (cy - 1) -
           static_cast<Wide>(rw2) * rh2;
  };
  for (;;) {
    steepE16_ = static_cast<long long>(static_cast<Wide>(std::llround(16.0 * d)) - exact16(x, y));
    if (y <= minY_) break;
    if (static_cast<Wide>(rw2) * (y - 1) < static_cast<Wide>(rh2) * (SteepColumn(y) - 1)) break;
    SteepStep(a, b, d, x, y);
    steepX_.push_back(x);
  }
}

long long MidpointEllipse::FlatEnd(long long y) const {
  const long long rw2 = static_cast<long long>(rw_) * rw_;
  const long long rh2 = static_cast<long long>(rh_) * rh_;
  const Wide target = static_cast<Wide>(rw2) * rh2 - static_cast<Wide>(rw2) * (2 * y - 1) * (2 * y - 1) - flatC16_;
  return SmallestRoot(4 * static_cast<Wide>(rh2), target) - 1;
}

long long MidpointEllipse::FlatLimit(long long y) const {
  const long long rw2 = static_cast<long long>(rw_) * rw_;
  const long long rh2 = static_cast<long long>(rh_) * rh_;
  // The loop goes on while a^2 (2y - 1) > 2 b^2 (x + 1).
  return CeilDiv(rw2 * (2 * y - 1), 2 * rh2) - 1;
}

long long MidpointEllipse::SteepColumn(long long y) const {
  const long long rw2 = static_cast<long long>(rw_) * rw_;
  const long long rh2 = static_cast<long long>(rh_) * rh_;
  // The smallest x >= 0 with rh^2 (2x + 1)^2 >= target.
  const Wide target = static_cast<Wide>(rw2) * rh2 - static_cast<Wide>(4 * rw2) * (y - 1) * (y - 1) - steepE16_;
  if (target <= static_cast<Wide>(rh2)) return 0;
  long long t = SmallestRoot(rh2, target);  // 2x + 1 >= t
  if (t % 2 == 0) ++t;
  return (t - 1) / 2;
}

long long MidpointEllipse::SteepAt(long long y) const {
  const long long n = switchY_ - y;
  const long long walked = static_cast<long long>(steepX_.size()) - 1;
  if (n <= walked) return steepX_[static_cast<std::size_t>(n)];
  const long long xk = steepX_.back();
  return std::min(xk + (n - walked), std::max(xk, SteepColumn(y + 1)));
}

inline void MidpointEllipse::Points(int x, int y, int length, int windowTop, int windowBottom, int* firsts,
                                    int* lasts) const {
  if (length == 0) return;
  const int right = x + midx_;
  const int bottom = y + midy_ - (rh_ & 1);
  const int left = midx_ + (midx_ - right) - (length - 1) - (rw_ & 1);
  const int leftLength = std::min(length, right - left);
  const int top = midy_ + (midy_ - bottom) - (rh_ & 1);
  // The run and its mirror on a row are joined by the fill when they do
  // not meet: from the left run's last pixel up to the right run.
  const bool filled = left + leftLength < right;
  int first = right;
  int last = right + length - 1;
  if (leftLength > 0) {
    first = std::min(first, left);
    last = std::max(last, left + leftLength - 1);
  }
  if (filled) first = std::min(first, left + leftLength - 1);
  const auto widen = [&](int r) {
    if (r < windowTop || r > windowBottom) return;
    firsts[r - windowTop] = std::min(firsts[r - windowTop], first);
    lasts[r - windowTop] = std::max(lasts[r - windowTop], last);
  };
  widen(top);
  if (top < bottom) widen(bottom);
}

MidpointEllipse::MidpointEllipse(int width, int height, WalkOnly)
    : rw_(width - 1),
      rh_(height - 1),
      midx_((rw_ + 1) / 2),
      midy_((rh_ + 1) / 2),
      a_(static_cast<double>(rw_) / 2),
      b_(static_cast<double>(rh_) / 2) {}

void MidpointEllipse::WalkAllRows(int* firsts, int* lasts) const { Walk(0, rh_, firsts, lasts); }

void MidpointEllipse::WalkRows(int width, int height, int top, int bottom, int* firsts, int* lasts) {
  MidpointEllipse(width, height, WalkOnly{}).Walk(top, bottom, firsts, lasts);
}

void MidpointEllipse::Walk(int top, int bottom, int* firsts, int* lasts) const {
  // The walk goes from the top quarter row down to the middle: it stops
  // below the lowest quarter row that draws a row from top to bottom, and
  // lays down no point above the highest. The steps before the window's
  // rows are all taken, as every sum depends on them.
  int lowest = std::numeric_limits<int>::max();
  int highest = -1;
  const auto [above, below] = QuarterRowsOf(top, bottom);
  for (const QuarterRange& range : {above, below}) {
    const long long from = std::max(range.from, 0LL);
    if (from > range.to) continue;
    lowest = std::min(lowest, static_cast<int>(from));
    highest = std::max(highest, static_cast<int>(range.to));
  }
  const int rh = rh_;
  const double a = a_;
  const double b = b_;
  double d = b * b - (a * a * b) + 0.25 * a * a;
  int x = 0;
  int y = (rh + 1) / 2;
  int startx = x;
  // Where the slope is below one: a run per row.
  while (a * a * (2 * y - 1) > 2 * b * b * (x + 1)) {
    if (d < 0) {
      d += b * b * (2 * x + 3);
      ++x;
    } else {
      d += b * b * (2 * x + 3) + a * a * (-2 * y + 2);
      if (y <= highest) Points(startx, y, x - startx + 1, top, bottom, firsts, lasts);
      startx = ++x;
      --y;
      if (y < lowest) return;
    }
  }
  if (y <= highest) Points(startx, y, x - startx + 1, top, bottom, firsts, lasts);
  // Where it is steeper: a pixel per row. Qt squares y - 1 as an int,
  // which wraps around from y = 46,342 on.
  const auto ym1 = static_cast<unsigned>(y - 1);
  const auto square = static_cast<int>(ym1 * ym1);
  d = b * b * (x + 0.5) * (x + 0.5) + a * a * (square - b * b);
  const int miny = std::max(rh & 1, lowest);
  while (y > miny) {
    SteepStep(a, b, d, x, y);
    if (y <= highest) Points(x, y, 1, top, bottom, firsts, lasts);
  }
}

void MidpointEllipse::Rows(int windowTop, int windowBottom, int* firsts, int* lasts) const {
  (void)Spans(windowTop, windowBottom, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), firsts,
              lasts);
}

std::pair<MidpointEllipse::QuarterRange, MidpointEllipse::QuarterRange> MidpointEllipse::QuarterRowsOf(
    int top, int bottom) const {
  const long long first = std::max(top, 0);
  const long long last = std::min(bottom, rh_);
  const long long odd = rh_ & 1;
  return {QuarterRange{midy_ - last, midy_ - first}, QuarterRange{std::max(first - midy_ + odd, odd), last - midy_ + odd}};
}

std::pair<int, int> MidpointEllipse::Spans(int windowTop, int windowBottom, int shift, int low, int high,
                                           int* firsts, int* lasts) const {
  if (std::max(windowTop, 0) > std::min(windowBottom, rh_)) return {1, 0};
  const Window window{firsts, lasts, shift, low, high};
  // Each side is worked out on its own, so that every row worked out lands
  // in the window: a quarter row whose two images both do is worked out
  // twice, as the union is the same.
  const auto [aboveRows, belowRows] = QuarterRowsOf(windowTop, windowBottom);
  const long long midy = midy_;
  const long long odd = rh_ & 1;
  const auto above = QuarterRows<-1>(aboveRows.from, aboveRows.to, midy - windowTop, window);
  const auto below = QuarterRows<1>(belowRows.from, belowRows.to, midy - odd - windowTop, window);
  if (above.first > above.second) return {static_cast<int>(below.first), static_cast<int>(below.second)};
  if (below.first > below.second) return {static_cast<int>(above.first), static_cast<int>(above.second)};
  return {static_cast<int>(std::min(above.first, below.first)), static_cast<int>(std::max(above.second, below.second))};
}

template <int kSide>
std::pair<long long, long long> MidpointEllipse::QuarterRows(long long from, long long to, long long base,
                                                            const Window& window) const {
  from = std::max(from, std::min(minY_, switchY_));
  to = std::min(to, y0_);
  if (from > to) return {1, 0};
  const long long shift = window.shift;
  const long long low = window.low;
  const long long high = window.high;
  int* const firsts = window.first;
  int* const lasts = window.last;
  const long long oddw = rw_ & 1;
  const long long rw2 = static_cast<long long>(rw_) * rw_;
  const long long rh2 = static_cast<long long>(rh_) * rh_;
  // A quarter row whose run ends at column x from the middle draws, with
  // its mirror image and the fill between them, columns midx - x - (rw & 1)
  // to midx + x of its row, here moved into the window's columns. As y
  // falls, x grows: from the top, the rows whose run lies wholly beside the
  // window's columns come first, and those whose run covers them all come
  // last. Every run on a row contains column midx, so a run beside the
  // window changes nothing on its row but to leave it empty: it is left
  // out; and a run over all the columns makes its row whole. Only the rows
  // between are worked out.
  const long long left = midx_ - oddw + shift;  // the run's first column, plus x
  const long long right = midx_ + shift;        // its last, less x
  const auto outside = [&](long long x) { return left - x > high || right + x < low; };
  const auto over = [&](long long x) { return left - x <= low && right + x >= high; };
  // Where row y's run ends: in the flat part, past the end of the one
  // above and at or past the outline, or where the flat part's loop stops.
  const auto endAt = [&](long long y) {
    if (y < switchY_) return SteepAt(y);
    if (y == switchY_) return switchX_;
    return std::max(y == y0_ ? 0 : FlatEnd(y + 1) + 1, FlatEnd(y));
  };
  long long y = to;
  if (outside(endAt(y))) {
    if (outside(endAt(from))) return {1, 0};
    y = LastWhere(from, y, [&](long long row) { return !outside(endAt(row)); });
  }
  // Rows from to y are written to.
  const long long one = base + kSide * from;
  const long long other = base + kSide * y;
  const std::pair<long long, long long> written{std::min(one, other), std::max(one, other)};
  // Rows from..overTop are whole; the rest, down to overTop + 1, worked out.
  long long overTop = from - 1;
  if (over(endAt(from))) {
    if (over(endAt(y))) {
      overTop = y;
    } else {
      overTop = LastWhere(from, y, [&](long long row) { return over(endAt(row)); });
    }
    // The window's columns are the widest a row can be given, whatever
    // else it holds.
    for (long long row = from; row <= overTop; ++row) {
      const auto at = static_cast<std::size_t>(base + kSide * row);
      firsts[at] = static_cast<int>(low);
      lasts[at] = static_cast<int>(high);
    }
    if (overTop == y) return written;
  }
  // The run ending at column x from the middle on quarter row y, joined to
  // what its row holds.
  const auto put = [&](long long x, long long row) {
    const auto at = static_cast<std::size_t>(base + kSide * row);
    firsts[at] = static_cast<int>(std::min<long long>(firsts[at], std::max(left - x, low)));
    lasts[at] = static_cast<int>(std::max<long long>(lasts[at], std::min(right + x, high)));
  };
  // The flat part, from the top: each row's run starts past the end of
  // the one above.
  if (y >= switchY_) {
    long long x = y == y0_ ? 0 : FlatEnd(y + 1) + 1;
    for (; y >= std::max(overTop + 1, switchY_); --y) {
      const long long end = y == switchY_ ? switchX_ : std::max(x, FlatEnd(y));
      put(end, y);
      x = end + 1;
    }
    if (y <= overTop) return written;
  }
  // The steep part: the first row's column worked out, then Qt's steps,
  // their sums in exact integers as Qt's are exact but for the start.
  long long x = SteepAt(y);
  put(x, y);
  long long d = static_cast<long long>(static_cast<Wide>(rh2) * (2 * x + 1) * (2 * x + 1) +
                                       static_cast<Wide>(4 * rw2) * (y - 1) * (y - 1) - static_cast<Wide>(rw2) * rh2 +
                                       steepE16_);
  // The step from row y to row y - 1 adds 4 rw^2 (3 - 2y), and when the
  // column moves on 4 rh^2 (2x + 2) too.
  long long rowTerm = 4 * rw2 * (3 - 2 * y);
  long long columnTerm = 4 * rh2 * (2 * x + 2);
  // The run's ends in the window's columns, unclamped.
  long long first = left - x;
  long long last = right + x;
  const auto at0 = base + kSide * y;
  for (long long n = 1; n <= y - overTop - 1; ++n) {
    if (d < 0) {
      d += columnTerm + rowTerm;
      columnTerm += 8 * rh2;
      --first;
      ++last;
    } else {
      d += rowTerm;
    }
    rowTerm += 8 * rw2;
    const auto at = static_cast<std::size_t>(at0 - kSide * n);
    firsts[at] = static_cast<int>(std::min<long long>(firsts[at], std::max(first, low)));
    lasts[at] = static_cast<int>(std::max<long long>(lasts[at], std::min(last, high)));
  }
  return written;
}

}  // namespace norvo
