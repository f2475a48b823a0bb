#include "display/midpoint_ellipse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace norvo {
namespace {

// Each row's first and last column, as MidpointEllipse leaves them.
struct Reach {
  std::vector<int> first, last;
  explicit Reach(int rows)
      : first(static_cast<std::size_t>(rows), std::numeric_limits<int>::max()),
        last(static_cast<std::size_t>(rows), std::numeric_limits<int>::min()) {}
};

constexpr int kRows = 353;  // a window of a picture's height

// Rows `top` to `top` + kRows - 1 of a box `h` rows high, as `window` holds
// them, against the same rows of the whole walk; rows beyond the box are
// left as they were.
void ExpectWindowOfTheWalk(const Reach& window, const Reach& walked, int top, int h, const std::string& box) {
  for (int i = 0; i < kRows; ++i) {
    const int y = top + i;
    const bool inBox = y >= 0 && y < h;
    const auto at = static_cast<std::size_t>(i);
    ASSERT_EQ(window.first[at], inBox ? walked.first[static_cast<std::size_t>(y)] : std::numeric_limits<int>::max())
        << box << " top " << top << " row " << y;
    ASSERT_EQ(window.last[at], inBox ? walked.last[static_cast<std::size_t>(y)] : std::numeric_limits<int>::min())
        << box << " top " << top << " row " << y;
  }
}

// The rows of `ellipse`, a box of `w` by `h`, worked out whole and through
// windows from each of `tops`, against the outline walked step by step.
void ExpectRowsWorkedOutAreTheWalk(const MidpointEllipse& ellipse, int w, int h, std::initializer_list<int> tops) {
  const std::string box = std::to_string(w) + " x " + std::to_string(h);
  Reach walked(h);
  ellipse.WalkAllRows(walked.first.data(), walked.last.data());
  Reach whole(h);
  ellipse.Rows(0, h - 1, whole.first.data(), whole.last.data());
  ASSERT_EQ(whole.first, walked.first) << box;
  ASSERT_EQ(whole.last, walked.last) << box;
  for (const int top : tops) {
    Reach window(kRows);
    ellipse.Rows(top, top + kRows - 1, window.first.data(), window.last.data());
    ExpectWindowOfTheWalk(window, walked, top, h, box);
  }
}

// The rows worked out where they lie against the outline walked step by
// step as Qt walks it: every box up to 120 pixels a side within the
// aspects drawn clipped, and boxes up to the largest side walked here, round,
// flat and tall, whole and through windows of a picture's height.
TEST(MidpointEllipse, RowsWorkedOutAreTheRowsWalked) {
  std::vector<std::pair<int, int>> boxes;
  for (int w = 2; w <= 120; ++w) {
    for (int h = std::max(2, (w + 1) / 2); h <= std::min(120, 2 * w); ++h) boxes.emplace_back(w, h);
  }
  std::mt19937 random(26);
  for (const int side : {255, 256, 1000, 4097, 16383, 16384, 16385, 20001, 32766, 32767, 65536, 92680}) {
    for (const int other : {side / 2 + 1, side - 1, side, side + 1}) {
      if (other <= MidpointEllipse::kMaxSide) boxes.emplace_back(side, other);
      if (other <= MidpointEllipse::kMaxSide) boxes.emplace_back(other, side);
    }
  }
  for (int i = 0; i < 300; ++i) {
    const int w = std::uniform_int_distribution<int>(2, MidpointEllipse::kMaxSide)(random);
    const int h = std::uniform_int_distribution<int>(std::max(2, (w + 1) / 2), std::min(MidpointEllipse::kMaxSide, 2 * w))(random);
    boxes.emplace_back(w, h);
  }
  for (const auto& [w, h] : boxes) {
    // Windows of a picture's rows, across the box's edges or inside it.
    ExpectRowsWorkedOutAreTheWalk(MidpointEllipse(w, h), w, h, {-5, h / 7, h / 2 - 176, h - 300});
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Past the sides whose every box works out, up to kMaxWorkedOutSide: a box
// that says it works out gives the rows walked as Qt walks them, whole and
// through windows of a picture's height; every round box does, and a tall
// one whose steep part starts too far from the middle for Qt's int square
// does not.
TEST(MidpointEllipse, BoxesPastTheSidesThatAlwaysWorkOutWorkOutWhereTheyGiveTheWalk) {
  constexpr int kMax = MidpointEllipse::kMaxWorkedOutSide;
  struct Case {
    int w, h;
    bool round;  // must work out
  };
  std::vector<Case> boxes;
  for (const int side : {92681, 92682, 100001, 120000, kMax - 1, kMax}) {
    boxes.push_back({side, side, true});
    boxes.push_back({side - 1, side, true});
    boxes.push_back({side, side - 1, true});
    boxes.push_back({side, side / 2 + 1, false});
    boxes.push_back({side / 2 + 1, side, false});
  }
  // Either side of where the square starts to wrap, as the height grows.
  for (const int w : {60001, 80001, 100001}) {
    int fits = (w + 1) / 2;
    int wraps = std::min(kMax, 2 * w);
    ASSERT_TRUE(MidpointEllipse(w, fits).WorksOut());
    ASSERT_FALSE(MidpointEllipse(w, wraps).WorksOut());
    while (wraps - fits > 1) {
      const int mid = fits + (wraps - fits) / 2;
      (MidpointEllipse(w, mid).WorksOut() ? fits : wraps) = mid;
    }
    boxes.push_back({w, fits, true});
    boxes.push_back({w, wraps, false});
  }
  std::mt19937 random(17);
  for (int i = 0; i < 60; ++i) {
    const int w = std::uniform_int_distribution<int>(MidpointEllipse::kMaxSide + 1, kMax)(random);
    const int h = std::uniform_int_distribution<int>((w + 1) / 2, std::min(kMax, 2 * w))(random);
    boxes.push_back({w, h, false});
  }
  int worked = 0;
  for (const auto& [w, h, round] : boxes) {
    const MidpointEllipse ellipse(w, h);
    if (round) {
      EXPECT_TRUE(ellipse.WorksOut()) << w << " x " << h;
    }
    if (!ellipse.WorksOut()) continue;
    ++worked;
    ExpectRowsWorkedOutAreTheWalk(ellipse, w, h, {h / 2 - 176, h / 3, 40});
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_FALSE(MidpointEllipse(kMax / 2 + 1, kMax).WorksOut()) << "a tall box whose square wraps";
  EXPECT_FALSE(MidpointEllipse(60001, 120000).WorksOut()) << "a tall box whose square wraps";
  // Not a count of cases: that the walk was compared with at all beyond
  // the round boxes.
  EXPECT_GT(worked, 30);
}

// A walk through a window of rows stops below the window's lowest quarter
// row and lays down no point above its highest, and still gives the rows
// of the whole walk: windows at the top and
// bottom, on either side of the middle, across it, at the switch from the
// flat part to the steep one, and across the box's edges, on boxes walked
// because their square wraps.
TEST(MidpointEllipse, WalksThroughAWindowGiveTheRowsOfTheWholeWalk) {
  for (const auto& [w, h] : {std::pair{200001, 200001}, std::pair{150001, 300001}, std::pair{1000001, 999999}}) {
    Reach walked(h);
    MidpointEllipse::WalkRows(w, h, 0, h - 1, walked.first.data(), walked.last.data());
    const double a = (w - 1) / 2.0;
    const double b = (h - 1) / 2.0;
    const int slopeOne = static_cast<int>(b * b / std::sqrt(a * a + b * b));
    const int middle = h / 2;
    for (const int top : {-100, 0, 7, middle - kRows - 1, middle - kRows / 2, middle - 1, middle, middle + 1,
                          middle + 40, middle - slopeOne - kRows / 2, middle + slopeOne - kRows / 2, h - kRows,
                          h - 100}) {
      Reach window(kRows);
      MidpointEllipse::WalkRows(w, h, top, top + kRows - 1, window.first.data(), window.last.data());
      ExpectWindowOfTheWalk(window, walked, top, h, std::to_string(w) + " x " + std::to_string(h));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// The rows moved into a picture's columns and clamped to them, as a disc
// larger than the picture is laid down: against the walked rows moved and
// clamped one by one, for windows wholly above or below the middle, across
// it, around the switch from the flat part to the steep one, and across
// the box's top and bottom, with the outline's sides through the picture
// and the picture wholly inside or outside the disc; and the rows it says
// it wrote to hold every row it wrote to.
TEST(MidpointEllipse, SpansAreTheWalkedRowsMovedAndClamped) {
  constexpr int kHigh = kRows - 1;
  std::vector<std::pair<int, int>> boxes = {{2, 2}, {3, 2}, {7, 12}, {40, 41}, {353, 352}, {1001, 1000}};
  for (const int side : {4097, 20000, 47001, 92680}) {
    boxes.emplace_back(side, side);
    boxes.emplace_back(side - 1, side);
    boxes.emplace_back(side, side / 2 + 1);
    boxes.emplace_back(side / 2 + 1, side);
  }
  for (const auto& [w, h] : boxes) {
    const MidpointEllipse ellipse(w, h);
    Reach walked(h);
    ellipse.WalkAllRows(walked.first.data(), walked.last.data());
    const double a = (w - 1) / 2.0;
    const double b = (h - 1) / 2.0;
    const int slopeOne = static_cast<int>(b * b / std::sqrt(a * a + b * b));
    const int middle = h / 2;
    const int tops[] = {-kRows / 2,           middle - kRows - 3,       middle - kRows + 1, middle - kRows / 2,
                        middle - 1,           middle + 2,               middle - slopeOne - kRows / 2,
                        middle - slopeOne - 2, middle + slopeOne - kRows + 3, h / 5, h - kRows / 2};
    for (const int top : tops) {
      // The picture's left column in the box's: across its left side,
      // across its right side, through its middle, and wholly beside it.
      std::vector<int> lefts = {-kRows / 2, w / 8, w - kRows / 2, w / 2 - kRows / 2, w + 10, -kRows - 10};
      // And with an end of the rows in the window's middle on the picture's
      // first or last column, just inside or just beside it: where the
      // rows beside the picture or over it stop.
      for (int y = top + kRows / 2 - 1; y <= top + kRows / 2 + 1; ++y) {
        if (y < 0 || y >= h) continue;
        const int first = walked.first[static_cast<std::size_t>(y)];
        const int last = walked.last[static_cast<std::size_t>(y)];
        if (first > last) continue;
        for (const int edge : {first, last}) {
          for (const int beside : {-1, 0, 1}) {
            lefts.push_back(edge + beside);
            lefts.push_back(edge + beside - kHigh);
          }
        }
      }
      for (const int left : lefts) {
        Reach spans(kRows);
        const auto [written, lastWritten] =
            ellipse.Spans(top, top + kRows - 1, -left, 0, kHigh, spans.first.data(), spans.last.data());
        for (int i = 0; i < kRows; ++i) {
          const int y = top + i;
          const auto at = static_cast<std::size_t>(i);
          const auto where = [&] {
            return ::testing::Message() << w << " x " << h << " top " << top << " left " << left << " row " << y;
          };
          // The rows it says it did not write to are as they were.
          if (i < written || i > lastWritten) {
            ASSERT_EQ(spans.first[at], std::numeric_limits<int>::max()) << where();
            ASSERT_EQ(spans.last[at], std::numeric_limits<int>::min()) << where();
          }
          int first = 1;
          int last = 0;
          const bool inBox = y >= 0 && y < h;
          if (inBox && walked.first[static_cast<std::size_t>(y)] <= walked.last[static_cast<std::size_t>(y)]) {
            first = std::max(walked.first[static_cast<std::size_t>(y)] - left, 0);
            last = std::min(walked.last[static_cast<std::size_t>(y)] - left, kHigh);
          }
          // A row left empty may hold any first column past its last.
          if (first > last) {
            ASSERT_GT(spans.first[at], spans.last[at]) << where();
            continue;
          }
          ASSERT_EQ(spans.first[at], first) << where();
          ASSERT_EQ(spans.last[at], last) << where();
        }
      }
    }
  }
}

}  // namespace
}  // namespace norvo
