#include "display/pixel_runs.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <string>

namespace norvo {
namespace {

constexpr QRgb kA = 0xFFFF0000;
constexpr QRgb kB = 0xFF0000FF;

// A transparent picture with the given pixels set.
QImage Picture(std::initializer_list<std::pair<QPoint, QRgb>> pixels) {
  QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
  picture.fill(0);
  for (const auto& [at, value] : pixels) picture.setPixel(at, value);
  return picture;
}

// Pictures recorded within a region from an origin and laid down at
// another place, clipped or not, over a grey view: each view pixel takes
// the recorded pixel that lands on it, if any and if within the clip, and
// keeps its grey otherwise.
TEST(PixelRuns, LayDownTheSetPixelsOfTheRegionAtAnyPlaceWithinTheClip) {
  // Rows with one run, two runs, a run whose colour changes part-way, a
  // lone pixel, and a pixel outside the region that must not be taken.
  const QImage mixed = Picture({{{3, 2}, kA}, {{4, 2}, kA}, {{5, 2}, kA}, {{8, 2}, kA}, {{3, 4}, kA},
                                {{4, 4}, kB}, {{5, 4}, kA}, {{9, 7}, kB}, {{30, 20}, kA}});
  const QImage oneColour = Picture({{{10, 10}, kA}, {{11, 10}, kA}, {{12, 11}, kA}, {{9, 12}, kA}, {{10, 12}, kA}});
  const QRect all(0, 0, 40, 30);
  const struct {
    std::string name;
    const QImage& picture;
    QRect region;
    QPoint origin, at;
    QRect clip;  // null for the unclipped form
    bool oneValue;
    QRect extent;
  } cases[] = {
      {"mixed, in place", mixed, QRect(0, 0, 20, 10), {}, {}, {}, false, QRect(QPoint(3, 2), QPoint(9, 7))},
      {"mixed, moved", mixed, QRect(0, 0, 20, 10), {3, 2}, {20, 15}, {}, false, QRect(QPoint(0, 0), QPoint(6, 5))},
      {"mixed, clipped through runs and rows", mixed, QRect(0, 0, 20, 10), {3, 2}, {20, 15},
       QRect(QPoint(21, 15), QPoint(25, 19)), false, QRect(QPoint(0, 0), QPoint(6, 5))},
      {"mixed, the whole picture", mixed, all, {}, {}, {}, false, QRect(QPoint(3, 2), QPoint(30, 20))},
      {"one colour, moved", oneColour, all, {10, 10}, {2, 3}, {}, true, QRect(QPoint(-1, 0), QPoint(2, 2))},
      {"one colour, clipped", oneColour, all, {10, 10}, {2, 3}, QRect(QPoint(2, 3), QPoint(30, 4)), true,
       QRect(QPoint(-1, 0), QPoint(2, 2))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelRuns runs(c.picture, c.region, c.origin);
    EXPECT_EQ(runs.OneValue(), c.oneValue);
    EXPECT_EQ(runs.Extent(), c.extent);
    QImage view(40, 30, QImage::Format_RGB32);
    view.fill(0xFF808080);
    auto* bits = reinterpret_cast<QRgb*>(view.bits());
    const qsizetype stride = view.bytesPerLine() / 4;
    if (c.clip.isNull()) {
      runs.Paint(bits, stride, c.at);
    } else {
      runs.Paint(bits, stride, c.at, c.clip);
    }
    for (int y = 0; y < view.height(); ++y) {
      for (int x = 0; x < view.width(); ++x) {
        const QPoint from = QPoint(x, y) - c.at + c.origin;
        QRgb expected = 0xFF808080;
        if (c.region.contains(from) && c.picture.rect().contains(from) && c.picture.pixel(from) != 0 &&
            (c.clip.isNull() || c.clip.contains(x, y))) {
          expected = c.picture.pixel(from);
        }
        ASSERT_EQ(view.pixel(x, y), expected) << "at " << x << ", " << y;
      }
    }
  }
}

TEST(PixelRuns, AnEmptyRegionHasNoRunsAndPaintsNothing) {
  const QImage picture = Picture({{{30, 20}, kA}});
  const PixelRuns runs(picture, QRect(0, 0, 20, 10));
  EXPECT_TRUE(runs.Empty());
  EXPECT_TRUE(runs.Extent().isEmpty());
  QImage view(40, 30, QImage::Format_RGB32);
  view.fill(0xFF808080);
  const QImage before = view;
  runs.Paint(view);
  EXPECT_EQ(view, before);
}

}  // namespace
}  // namespace norvo
