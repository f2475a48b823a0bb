#include "display/canvas.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "display/image_control.h"

namespace norvo {
namespace {

constexpr int kSize = 353;

// Ellipses (round, flat and tall, outlined in another colour or not) and
// lines of every pen width the views use, placed from well inside to far
// outside each edge and corner: leaving out what lies outside paints the
// same pictures as handing everything to Qt, and makes the picture all the
// same when nothing shows.
TEST(Canvas, LeavesOutOnlyShapesThatPaintNothing) {
  std::mt19937 random(9);
  std::uniform_int_distribution<int> side(1, 400);
  std::uniform_int_distribution<int> thin(1, 6);
  std::uniform_int_distribution<int> place(-700, kSize + 700);
  std::uniform_int_distribution<int> width(1, 8);
  std::uniform_int_distribution<int> shape(0, 3);
  for (int i = 0; i < 3000; ++i) {
    ImageControl culled(kSize, kSize);
    ImageControl byQt(kSize, kSize);
    byQt.canvas().culls = false;
    const int what = shape(random);
    // 1: flat, 2: tall, 0: any; 3: a line.
    const int w = what == 2 ? thin(random) : side(random);
    const int h = what == 1 ? thin(random) : side(random);
    const int left = place(random);
    const int top = place(random);
    const int penWidth = width(random);
    const int endX = place(random);
    const int endY = place(random);
    for (ImageControl* control : {&culled, &byQt}) {
      Canvas& canvas = control->canvas();
      canvas.pen.colour = kBlue;
      canvas.brush.colour = i % 2 == 0 ? kWhite : kBlue;
      canvas.pen.width = penWidth;
      if (what == 3) {
        canvas.MoveTo(left, top);
        canvas.LineTo(endX, endY);
      } else {
        canvas.Ellipse(left, top, left + w, top + h);
      }
    }
    SCOPED_TRACE("shape " + std::to_string(what) + " at " + std::to_string(left) + ", " + std::to_string(top) +
                 " size " + std::to_string(w) + " x " + std::to_string(h) + " pen " + std::to_string(penWidth));
    ASSERT_EQ(culled.HasGraphic(), byQt.HasGraphic());
    ASSERT_TRUE(culled.Picture() == byQt.Picture());
    ASSERT_EQ(culled.canvas().SavedState(), byQt.canvas().SavedState());
  }
}

// Lines along each edge just outside it, as near as a wide pen's caps and
// sides can reach in, and a little farther.
TEST(Canvas, LeavesOutLinesOnlyBeyondThePensReach) {
  for (int penWidth = 1; penWidth <= 8; ++penWidth) {
    for (int off = 0; off <= 12; ++off) {
      const int lines[][4] = {{-off, 50, -off, 300},          {50, -off, 300, -off},
                              {kSize - 1 + off, 40, kSize - 1 + off, 90}, {40, kSize - 1 + off, 90, kSize - 1 + off},
                              {-off, -off, -off - 30, -off - 5},          {kSize + off, kSize + off, kSize + off, kSize + off}};
      for (const auto& line : lines) {
        ImageControl culled(kSize, kSize);
        ImageControl byQt(kSize, kSize);
        byQt.canvas().culls = false;
        for (ImageControl* control : {&culled, &byQt}) {
          control->canvas().pen.width = penWidth;
          control->canvas().MoveTo(line[0], line[1]);
          control->canvas().LineTo(line[2], line[3]);
        }
        ASSERT_TRUE(culled.Picture() == byQt.Picture())
            << "pen " << penWidth << " from " << line[0] << ", " << line[1] << " to " << line[2] << ", " << line[3];
      }
    }
  }
}

}  // namespace
}  // namespace norvo
