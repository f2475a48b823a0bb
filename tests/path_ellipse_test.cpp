#include "display/path_ellipse.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "display/canvas.h"
#include "display/ellipse_stamps.h"
#include "display/image_control.h"

namespace norvo {
namespace {

constexpr int kSize = 353;

struct Box {
  long long left, top, width, height;
};

// A point of the outline the picture is to hold: where one of the four
// curves, or a chord of the fill's or of the pen's halving, ends, or
// anywhere along it.
struct Place {
  double x, y;
};

// The box of `width` by `height` pixels whose outline passes through `at`
// at parameter t of its quarter `quarter` (0 right to bottom, 1 bottom to
// left, 2 left to top, 3 top to right), shifted by `offset` pixels out from
// the centre, the ellipse's curves being those of Qt's path.
Box Through(long long width, long long height, int quarter, double t, Place at, double offset) {
  const double a = static_cast<double>(width - 1) / 2;
  const double b = static_cast<double>(height - 1) / 2;
  constexpr double k = 0.5522847498;
  // The quarter's curve about the centre, from its start to its end.
  const double px[4][4] = {{a, a, k * a, 0}, {0, -k * a, -a, -a}, {-a, -a, -k * a, 0}, {0, k * a, a, a}};
  const double py[4][4] = {{0, k * b, b, b}, {b, b, k * b, 0}, {0, -k * b, -b, -b}, {-b, -b, -k * b, 0}};
  const double s = 1 - t;
  const double c[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
  double x = 0;
  double y = 0;
  for (int i = 0; i < 4; ++i) {
    x += c[i] * px[quarter][i];
    y += c[i] * py[quarter][i];
  }
  const double length = std::hypot(x / a, y / b);
  const double cx = at.x - x - offset * x / a / length;
  const double cy = at.y - y - offset * y / b / length;
  return Box{std::llround(cx - a), std::llround(cy - b), width, height};
}

// Lines and a disc of other colours, so that a pixel the disc should not
// touch, or one it should, shows either way.
void DrawPriorContent(Canvas& canvas) {
  canvas.pen.colour = kBlack;
  canvas.pen.width = 1;
  for (int i = 0; i < kSize; i += 37) {
    canvas.MoveTo(0, i);
    canvas.LineTo(kSize - 1, kSize - 1 - i);
  }
  canvas.pen.colour = kGreen;
  canvas.brush.colour = kGreen;
  canvas.Ellipse(60, 80, 260, 240);
}

// Draws the box with the canvas, its corners in either order as frames
// pass them, on `withStamps` (stamps on) and `byQt` (stamps off), each over
// the prior content; false when the box does not fit the canvas's ints.
bool DrawBoth(const Box& box, EllipseStamps& stamps, ImageControl& withStamps, ImageControl& byQt) {
  if (box.left < INT_MIN || box.top < INT_MIN || box.left + box.width > INT_MAX || box.top + box.height > INT_MAX) {
    return false;
  }
  const int l = static_cast<int>(box.left);
  const int t = static_cast<int>(box.top);
  const int r = static_cast<int>(box.left + box.width);
  const int b = static_cast<int>(box.top + box.height);
  const bool flipped = (box.width + box.top) % 2 == 0;
  for (ImageControl* control : {&withStamps, &byQt}) {
    Canvas& canvas = control->canvas();
    canvas.stamps = control == &withStamps ? &stamps : nullptr;
    canvas.pen.colour = kGrey;
    canvas.brush.colour = kGrey;
    canvas.pen.width = 1;
    canvas.Ellipse(flipped ? r : l, t, flipped ? l : r, b);
    canvas.stamps = nullptr;
  }
  return true;
}

// Discs from the size where Qt stops stepping and draws the outline as a
// path, up to a billion pixels across, round and as flat as the canvas
// draws clipped, their outline through each corner and edge of the
// picture and through the ends of Qt's chords, nearly touching it from
// either side, around the whole picture and beside it: each laid down by
// the stamps the same, pixel for pixel, as Qt draws it.
TEST(PathEllipse, DiscsLaidDownAsQtDrawsThem) {
  const long long kMin = PathEllipse::kMinSide;
  const Place places[] = {{0, 0},          {kSize, 0},          {0, kSize},     {kSize, kSize},
                          {kSize / 2.0, 0}, {0, kSize / 2.0},    {kSize, kSize / 2.0},
                          {kSize / 2.0, kSize}, {100.5, 200.25}, {-0.5, 170}};
  std::vector<Box> boxes = {
      // A robot started a million units away, its disc just reaching the
      // picture's right edge.
      {353, -17649646, 35299646, 35299645},
  };
  for (const long long side : {kMin, kMin + 1, kMin + 7, 16777216LL, 35299646LL, 999999999LL}) {
    for (const long long other : {side, side / 2 + 1}) {
      for (int quarter = 0; quarter < 4; ++quarter) {
        for (const double t : {0.0, 1.0 / 64, 0.5, 1.0}) {
          for (const Place& at : places) {
            // On the outline, and a third of a pixel out or in.
            const double offset = (quarter + static_cast<int>(at.x)) % 2 == 0 ? 0.3 : -0.3;
            for (const double shift : {0.0, offset}) {
              boxes.push_back(Through(side, other, quarter, t, at, shift));
              boxes.push_back(Through(other, side, quarter, t, at, shift));
            }
          }
        }
      }
    }
    // The picture deep inside, and wholly outside to each side.
    boxes.push_back(Box{-side / 2, -side / 2, side, side});
    boxes.push_back(Box{-side - 40, 0, side, side});
    boxes.push_back(Box{kSize + 40, -side / 2, side, side});
    boxes.push_back(Box{-side / 2, kSize + 3, side, side});
  }
  std::mt19937 random(11);
  for (int i = 0; i < 2000; ++i) {
    const double exponent = std::uniform_real_distribution<double>(std::log(kMin), std::log(1e9))(random);
    const auto side = static_cast<long long>(std::exp(exponent));
    const double aspect = std::uniform_real_distribution<double>(0.5, 1.0)(random);
    const auto other = std::max<long long>(static_cast<long long>(static_cast<double>(side) * aspect), side / 2 + 1);
    const int quarter = std::uniform_int_distribution<int>(0, 3)(random);
    // The end of a chord of the pen's or of the fill's now and then,
    // anywhere along the quarter otherwise.
    const int which = std::uniform_int_distribution<int>(0, 2)(random);
    const double t = which == 0   ? std::uniform_int_distribution<int>(0, 64)(random) / 64.0
                     : which == 1 ? std::uniform_int_distribution<int>(0, 512)(random) / 512.0
                                  : std::uniform_real_distribution<double>(0, 1)(random);
    const Place at{std::uniform_real_distribution<double>(-3, kSize + 3)(random),
                   std::uniform_real_distribution<double>(-3, kSize + 3)(random)};
    const double offset = std::uniform_real_distribution<double>(-2, 2)(random);
    const bool wide = i % 2 == 0;
    boxes.push_back(Through(wide ? side : other, wide ? other : side, quarter, t, at, offset));
  }

  EllipseStamps stamps;
  ImageControl withStamps(kSize, kSize);
  ImageControl byQt(kSize, kSize);
  QImage probe(kSize, kSize, QImage::Format_RGB32);
  EllipseStamps counter;
  int laid = 0;
  int compared = 0;
  for (const Box& box : boxes) {
    for (ImageControl* control : {&withStamps, &byQt}) {
      control->Reset();
      DrawPriorContent(control->canvas());
    }
    if (!DrawBoth(box, stamps, withStamps, byQt)) continue;
    ++compared;
    const int l = static_cast<int>(box.left);
    const int t = static_cast<int>(box.top);
    if (counter.Ellipse(probe, l, t, static_cast<int>(l + box.width), static_cast<int>(t + box.height), kGrey, 1)) {
      ++laid;
    }
    ASSERT_TRUE(withStamps.Picture() == byQt.Picture())
        << "box " << box.width << " x " << box.height << " at (" << box.left << ", " << box.top << ")";
  }
  EXPECT_GT(laid, compared * 9 / 10) << "the discs went to Qt";
}

// Huge discs one over the other on the same picture, as view 1 gathers
// them, nearly touching or crossing it so that Qt's pen adds to some, with
// other drawing between some of them: what a disc leaves for the next
// must follow the pen's pixels and every other change to the picture.
TEST(PathEllipse, StackedDiscsFollowThePenAndOtherDrawing) {
  EllipseStamps stamps;
  ImageControl withStamps(kSize, kSize);
  ImageControl byQt(kSize, kSize);
  std::mt19937 random(5);
  for (int step = 0; step < 300; ++step) {
    const int what = std::uniform_int_distribution<int>(0, 9)(random);
    for (ImageControl* control : {&withStamps, &byQt}) {
      Canvas& canvas = control->canvas();
      if (what == 0) {
        canvas.pen.colour = kBlack;
        canvas.pen.width = 3;
        canvas.MoveTo(20 + step % 300, 10);
        canvas.LineTo(40 + step % 300, 340);
      } else if (what == 1) {
        canvas.pen.colour = kWhite;
        canvas.brush.colour = kWhite;
        canvas.Rectangle(0, 0, kSize, kSize);
      }
    }
    // A disc whose outline passes within a few pixels of a point of the
    // picture's edges or inside, there at the end of one of the pen's
    // chords, sliding from step to step.
    const long long side = 35299646 + step;
    const Place at{std::uniform_int_distribution<int>(0, 4)(random) * kSize / 4.0 +
                       std::uniform_real_distribution<double>(-2, 2)(random),
                   std::uniform_real_distribution<double>(0, kSize)(random)};
    const Box box = Through(side, side - 1, step % 4, std::uniform_int_distribution<int>(0, 64)(random) / 64.0, at,
                            std::uniform_real_distribution<double>(-1.5, 1.5)(random));
    ASSERT_TRUE(DrawBoth(box, stamps, withStamps, byQt));
    ASSERT_TRUE(withStamps.Picture() == byQt.Picture()) << "step " << step;
  }
}

// Boxes up to the size where Qt draws a path are laid down (the largest
// walked step by step), and so are paths up to the sizes compared; beyond
// those, and a flat box, are left to Qt.
TEST(PathEllipse, LeaveToQtTheSizesNotReproduced) {
  QImage bitmap(kSize, kSize, QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  EllipseStamps stamps;
  const struct {
    long long width, height;
    bool laid;
  } cases[] = {
      {92681, 92681, true},
      {PathEllipse::kMinSide - 1, PathEllipse::kMinSide - 1, true},
      {PathEllipse::kMinSide - 1, PathEllipse::kMinSide / 2 - 1, false},
      {PathEllipse::kMinSide, PathEllipse::kMinSide, true},
      {PathEllipse::kMinSide, PathEllipse::kMinSide / 2, true},
      {PathEllipse::kMinSide, PathEllipse::kMinSide / 2 - 1, false},
      {1000000000, 1000000000, true},
      {1000000001, 1000000001, false},
  };
  for (const auto& c : cases) {
    const auto left = static_cast<int>(-c.width / 2);
    const auto top = static_cast<int>(-c.height / 2);
    EXPECT_EQ(stamps.Ellipse(bitmap, left, top, static_cast<int>(left + c.width), static_cast<int>(top + c.height),
                             kGrey, 1),
              c.laid)
        << c.width << " x " << c.height;
  }
}

}  // namespace
}  // namespace norvo
