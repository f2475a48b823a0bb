#include "display/midpoint_ellipse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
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
    const MidpointEllipse ellipse(w, h);
    Reach walked(h);
    ellipse.WalkAllRows(walked.first.data(), walked.last.data());
    Reach whole(h);
    ellipse.Rows(0, h - 1, whole.first.data(), whole.last.data());
    ASSERT_EQ(whole.first, walked.first) << w << " x " << h;
    ASSERT_EQ(whole.last, walked.last) << w << " x " << h;
    // A window of a picture's rows, across the box's edges or inside it.
    for (const int top : {-5, h / 7, h / 2 - 176, h - 300}) {
      constexpr int kRows = 353;
      Reach window(kRows);
      ellipse.Rows(top, top + kRows - 1, window.first.data(), window.last.data());
      for (int i = 0; i < kRows; ++i) {
        const int y = top + i;
        const bool inBox = y >= 0 && y < h;
        const auto at = static_cast<std::size_t>(i);
        ASSERT_EQ(window.first[at], inBox ? walked.first[static_cast<std::size_t>(y)] : std::numeric_limits<int>::max())
            << w << " x " << h << " row " << y;
        ASSERT_EQ(window.last[at], inBox ? walked.last[static_cast<std::size_t>(y)] : std::numeric_limits<int>::min())
            << w << " x " << h << " row " << y;
      }
    }
  }
}

}  // namespace
}  // namespace norvo
