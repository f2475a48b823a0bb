#include "display/midpoint_ellipse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace norvo {
namespace {

struct Reach {
  std::vector<int> first, last;
  explicit Reach(int height)
      : first(static_cast<std::size_t>(height), std::numeric_limits<int>::max()),
        last(static_cast<std::size_t>(height), std::numeric_limits<int>::min()) {}
  // The union of what the spans cover, row by row.
  void Gather(const std::vector<MidpointEllipse::Span>& spans) {
    for (const MidpointEllipse::Span& span : spans) {
      ASSERT_GE(span.row, 0);
      ASSERT_LT(span.row, static_cast<int>(first.size()));
      const auto at = static_cast<std::size_t>(span.row);
      first[at] = std::min(first[at], span.first);
      last[at] = std::max(last[at], span.last);
    }
  }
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
    std::vector<MidpointEllipse::Span> spans;
    ellipse.WalkAllRows(spans);
    Reach walked(h);
    walked.Gather(spans);
    spans.clear();
    ellipse.Rows(0, h - 1, spans);
    Reach whole(h);
    whole.Gather(spans);
    ASSERT_EQ(whole.first, walked.first) << w << " x " << h;
    ASSERT_EQ(whole.last, walked.last) << w << " x " << h;
    // A window of rows gives those rows and no other.
    for (const int top : {-5, h / 7, h / 2 - 176, h - 300}) {
      const int bottom = top + 352;
      spans.clear();
      ellipse.Rows(top, bottom, spans);
      Reach window(h);
      window.Gather(spans);
      for (int y = std::max(top, 0); y <= std::min(bottom, h - 1); ++y) {
        const auto at = static_cast<std::size_t>(y);
        ASSERT_EQ(window.first[at], walked.first[at]) << w << " x " << h << " row " << y;
        ASSERT_EQ(window.last[at], walked.last[at]) << w << " x " << h << " row " << y;
      }
      for (const MidpointEllipse::Span& span : spans) {
        ASSERT_GE(span.row, top) << w << " x " << h;
        ASSERT_LE(span.row, bottom) << w << " x " << h;
      }
    }
  }
}

}  // namespace
}  // namespace norvo
