#include "display/ellipse_stamps.h"

#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <string>
#include <vector>

#include "display/canvas.h"
#include "display/image_control.h"

namespace norvo {
namespace {

constexpr int kSize = 353;

// Ellipses of every size up to 40 pixels and some larger ones, at places
// inside the image, touching and crossing each edge and far outside: the
// canvas with stamps must paint exactly what Qt paints without them.
TEST(EllipseStamps, PaintWhatTheCanvasPaintsForEveryBoxSizeAndPlace) {
  std::vector<int> sides;
  for (int side = 1; side <= 40; ++side) sides.push_back(side);
  for (const int side : {57, 100, 176, 299, 352, 353, 354}) sides.push_back(side);
  // Top-left corners as functions of the box size: inside, at each edge,
  // across each edge, outside, and corners given right-to-left.
  const struct {
    const char* name;
    int (*left)(int w);
    int (*top)(int h);
  } places[] = {
      {"inside", [](int) { return 20; }, [](int) { return 31; }},
      // A stamp is the same shape wherever the box lies: places at other
      // offsets from the image's rows and columns.
      {"inside, odd offsets", [](int) { return 101; }, [](int) { return 77; }},
      {"inside, near the centre", [](int) { return 170; }, [](int) { return 171; }},
      {"inside, far right", [](int w) { return kSize - w - 23; }, [](int) { return 203; }},
      {"at the left and top edges", [](int) { return 0; }, [](int) { return 0; }},
      {"one in from the left and top edges", [](int) { return 1; }, [](int) { return 1; }},
      {"at the right and bottom edges", [](int w) { return kSize - w; }, [](int h) { return kSize - h; }},
      {"one in from the right and bottom", [](int w) { return kSize - w - 1; }, [](int h) { return kSize - h - 1; }},
      {"across the left edge", [](int w) { return -w / 2; }, [](int) { return 40; }},
      {"across the bottom edge", [](int) { return 40; }, [](int h) { return kSize - h / 2; }},
      {"outside", [](int) { return -500; }, [](int) { return 900; }},
      {"saturated", [](int) { return INT_MAX - 5; }, [](int) { return INT_MIN; }},
  };
  long long stamped = 0;
  QImage probe(kSize, kSize, QImage::Format_RGB32);
  EllipseStamps counter;
  for (const int penWidth : {1, 2, 3}) {
    for (const int w : sides) {
      for (const int h : sides) {
        if (w > 40 && h <= 40 && h % 13 != 0) continue;  // a sample of the long thin ones
        if (h > 40 && w <= 40 && w % 13 != 0) continue;
        ImageControl withStamps(kSize, kSize);
        ImageControl byQt(kSize, kSize);
        EllipseStamps stamps;
        for (const auto& place : places) {
          // Each place on fresh pictures, so that no other place's ellipse
          // covers a pixel it got wrong.
          for (ImageControl* control : {&withStamps, &byQt}) {
            control->Reset();
            Canvas& canvas = control->canvas();
            canvas.pen.colour = kGrey;
            canvas.brush.colour = kGrey;
            canvas.pen.width = penWidth;
          }
          withStamps.canvas().stamps = &stamps;
          const long long left = place.left(w);
          const long long top = place.top(h);
          if (left + w > INT_MAX || top + h > INT_MAX) continue;
          const int l = static_cast<int>(left);
          const int t = static_cast<int>(top);
          // Right-to-left and bottom-to-top half of the time, as frames pass them.
          const bool flipped = (w + h) % 2 == 0;
          withStamps.canvas().Ellipse(flipped ? l + w : l, t, flipped ? l : l + w, t + h);
          byQt.canvas().Ellipse(flipped ? l + w : l, t, flipped ? l : l + w, t + h);
          stamped += counter.Ellipse(probe, l, t, l + w, t + h, kGrey, penWidth) ? 1 : 0;
          ASSERT_EQ(withStamps.HasGraphic(), byQt.HasGraphic());
          ASSERT_TRUE(withStamps.Picture() == byQt.Picture())
              << "pen " << penWidth << ", box " << w << " x " << h << ", " << place.name;
        }
      }
    }
  }
  EXPECT_GT(stamped, 5000) << "the stamps were hardly used";
}

TEST(EllipseStamps, LeaveOtherPensAndTwoColouredEllipsesToQt) {
  QImage bitmap(kSize, kSize, QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  EllipseStamps stamps;
  EXPECT_TRUE(stamps.Ellipse(bitmap, 10, 10, 30, 30, kGrey, 1));
  EXPECT_TRUE(stamps.Ellipse(bitmap, 10, 10, 30, 30, kGrey, 2));
  EXPECT_FALSE(stamps.Ellipse(bitmap, 10, 10, 30, 30, kGrey, 3));
  EXPECT_FALSE(stamps.Ellipse(bitmap, -30, 10, 30, 30, kGrey, 1)) << "not wholly inside";

  // A canvas whose pen and brush differ draws through Qt, stamps or not.
  ImageControl withStamps(kSize, kSize);
  ImageControl byQt(kSize, kSize);
  withStamps.canvas().stamps = &stamps;
  for (ImageControl* control : {&withStamps, &byQt}) {
    control->canvas().pen.colour = kBlue;
    control->canvas().brush.colour = kWhite;
    control->canvas().pen.width = 1;
    control->canvas().Ellipse(40, 40, 90, 70);
  }
  EXPECT_TRUE(withStamps.Picture() == byQt.Picture());
}

}  // namespace
}  // namespace norvo
