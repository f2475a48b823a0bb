#pragma once

#include <utility>
#include <vector>

namespace norvo {

// The rows of the ellipse that Qt's aliased rasteriser draws, with a
// one-pixel pen and a brush of the same colour, for the box of `width` by
// `height` pixels whose top-left corner is (0, 0). Qt draws an integer
// rectangle one pixel narrower and lower than the box by the midpoint
// method, in doubles, and mirrors each quarter's points about the centre;
// this is the same arithmetic in the same order, so that the decisions,
// and hence the pixels, are Qt's.
//
// What a row covers is given as its first and last column, the columns
// between covered too: first[r] and last[r] for row r of an array, which
// the caller starts at INT_MAX and INT_MIN; a row the outline reaches
// more than once is widened to the union, and one it does not reach is
// left as it was.
class MidpointEllipse {
 public:

  // The largest side, in pixels, for which every box's rows can be worked
  // out: beyond it the int square that starts Qt's steep part can wrap
  // around, for the boxes whose steep part starts 46,342 rows or more from
  // the middle.
  static constexpr int kMaxSide = 92680;

  // The largest side, in pixels, for which Qt's doubles are exact but for
  // the steep part's start, as the working out assumes (up to 2^17): from
  // kMaxSide + 1 to here, a box's rows can be worked out when its square
  // does not wrap (WorksOut), as for every round one, whose sides are
  // within a pixel of each other; from 131,071 on, round ones wrap too.
  static constexpr int kMaxWorkedOutSide = 131070;

  // The largest side, in pixels, that Qt draws by its midpoint steps at
  // all: from 2^23 on it draws the ellipse as a path.
  static constexpr int kMaxWalkedSide = (1 << 23) - 1;

  // How many pixels past the box's left and right sides Qt's steps can
  // draw, for a box of `width` by `height` pixels. Up to kMaxSide they stay
  // within it, and so does a path; between, a square that has wrapped
  // around can send the steep part's column past the outline, at most one
  // column a row, so by at most half the height and a few pixels. Its rows
  // stay within the box's.
  static constexpr long long ReachPastSides(long long width, long long height) {
    const long long side = width > height ? width : height;
    return side > kMaxSide && side <= kMaxWalkedSide ? height / 2 + 4 : 0;
  }

  // Both sides from 2 to kMaxWorkedOutSide pixels.
  MidpointEllipse(int width, int height);

  // Whether Rows and Spans give Qt's pixels for this box: always up to
  // kMaxSide, and beyond it unless Qt's square wraps. When false, only the
  // walk does.
  [[nodiscard]] bool WorksOut() const { return worksOut_; }

  // Every row, 0 to height - 1, walking the whole outline step by step as
  // Qt does: its cost grows with the box.
  void WalkAllRows(int* first, int* last) const;
  // The rows from `top` to `bottom` as Rows gives them, but walked step by
  // step as Qt walks them, for sides from 2 to kMaxWalkedSide: where a box
  // does not WorksOut, the square that starts Qt's steep part has wrapped
  // around in its 32-bit int, or its doubles round, so that only the walk
  // itself gives Qt's pixels. Its cost grows with the box, at a few
  // nanoseconds a step.
  static void WalkRows(int width, int height, int top, int bottom, int* first, int* last);
  // The rows from `top` to `bottom` (inclusive, from the box's top), row r
  // at index r - top, each worked out from where its quarter's steps stand
  // there instead of walked to: the cost is that of the rows asked for,
  // whatever the box. The same pixels as WalkAllRows, for a box that
  // WorksOut; so is Spans.
  void Rows(int top, int bottom, int* first, int* last) const;
  // The same rows moved `shift` columns right, each end clamped to the
  // columns from `low` to `high`, as a picture clips them: a row whose run
  // lies wholly left of `low` or right of `high` comes out with some first
  // column past its last. A row's union is taken after the move, so that
  // the arrays may hold a picture's rows whatever the box; the rows that
  // lie beside the columns or over all of them cost next to nothing.
  // Returns the indices of the first and last rows it may have written to
  // (the first past the last for none): the others are left as they were.
  [[nodiscard]] std::pair<int, int> Spans(int top, int bottom, int shift, int low, int high, int* first,
                                          int* last) const;

 private:
  // The quarter rows, from the middle, whose images fall on the box's rows
  // from `top` to `bottom` (inclusive, clipped to the box): those drawn
  // above the middle, then those drawn below it, each from its first to
  // its last quarter row, the first past the last for none. Box row r is
  // drawn from quarter row midy - r above the middle and r - midy + (rh & 1)
  // below it; the middle quarter row of an odd height draws nothing below.
  struct QuarterRange {
    long long from, to;
  };
  [[nodiscard]] std::pair<QuarterRange, QuarterRange> QuarterRowsOf(int top, int bottom) const;
  // One quarter's run of `length` pixels from (x, y), from the middle, and
  // its mirror images on the rows above and below the middle, those from
  // `top` to `bottom`. Inlined: the walk calls it at every step through the
  // rows asked for.
  [[gnu::always_inline]] inline void Points(int x, int y, int length, int top, int bottom, int* first,
                                            int* last) const;
  // Where Spans writes: the rows of a window, from index 0, and how a run
  // is moved and clamped into them.
  struct Window {
    int* first;
    int* last;
    int shift, low, high;
  };
  // The quarter rows from `from` to `to` (from the middle) worked out, and
  // each one's mirror image on one side of the middle alone, at index
  // `base` + kSide * y of the window: -1 above the middle, 1 below. Returns
  // the first and last index it may have written to, the first past the
  // last for none.
  template <int kSide>
  std::pair<long long, long long> QuarterRows(long long from, long long to, long long base, const Window& window) const;

  // With the drawn rectangle and its middle alone, for the walk.
  struct WalkOnly {};
  MidpointEllipse(int width, int height, WalkOnly);
  void Walk(int top, int bottom, int* first, int* last) const;

  // With 16 times the midpoint sums in exact integers: the first column at
  // or past the outline on row y of the flat part, and of the steep part.
  long long FlatEnd(long long y) const;
  long long SteepColumn(long long y) const;
  // The column where the flat part's loop stops on row y.
  long long FlatLimit(long long y) const;
  // The steep part's column on row y, switchY_ > y >= minY_.
  long long SteepAt(long long y) const;

  int rw_, rh_;  // the drawn rectangle: one narrower and lower than the box
  int midx_, midy_;
  double a_, b_;
  long long y0_ = 0;      // the first row of the flat part
  long long minY_ = 0;    // the steep part stops above this row
  long long switchY_ = 0, switchX_ = 0;  // where the flat part hands over
  long long flatC16_ = 0;                // the flat sum's constant, times 16
  long long steepE16_ = 0;               // what the steep part's start lost to rounding, times 16
  bool worksOut_ = true;
  // The steep part's columns for its first steps, walked as Qt walks
  // them until the slope is below one for good; the rest is worked out.
  std::vector<long long> steepX_;
};

}  // namespace norvo
