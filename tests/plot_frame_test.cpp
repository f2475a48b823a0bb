/*
 * Checks, pixel by pixel, how world coordinates become ink on a 353 by 353 picture. Most drawing
 * tests build an ImageControl, lay a repere over it with world ranges of -10 to 10, draw, and then
 * reduce the control's picture to the bounding box of its ink. The canvas belongs to the control
 * and keeps its pen and brush between calls, so the order of drawing calls within a test matters.
 * The remaining tests look at interval bounds, the mapping factors and the moment the bitmap comes
 * into being.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "display/image_control.h"
#include "display/interval.h"
#include "display/repere.h"

namespace norvo {
namespace {

// Odd, so that pixel 176 is the exact middle, with 176 pixels on either side.
constexpr int kSize = 353;

struct Pixel {
  int x, y;
};

// Every non-white pixel's bounding box, inclusive.
struct Box {
  // Starts inside out so that the first inked pixel sets all four sides; a blank image leaves it
  // equal to Box{}. The start value also limits InkBox to images no larger than kSize.
  int left = kSize, top = kSize, right = -1, bottom = -1;
  bool operator==(const Box&) const = default;
};

Box InkBox(const QImage& image) {
  Box box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// Lets a failed EXPECT_EQ print the corners rather than raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

TEST(Interval, OrdersItsBoundsAndKnowsWhenItIsEmpty) {
  const interval reversed(3, 1);
  EXPECT_EQ(reversed.inf, 1);
  EXPECT_EQ(reversed.sup, 3);
  EXPECT_FALSE(reversed.empty);
  const interval point(2, 2);
  EXPECT_FALSE(point.empty);
  EXPECT_EQ(point.Width(), 0);
  const interval none;
  EXPECT_TRUE(none.empty);
  EXPECT_EQ(none.inf, -999.0);
  EXPECT_EQ(none.Width(), -1);
}

// A one-pixel DrawPoint inks exactly the pixel its world point maps to,
// since the stroke leaves out its end pixel.
TEST(Repere, MapsWorldToPixelsWithSinglePrecisionFactorsAndTruncation) {
  const struct {
    const char* name;
    double x, y;
    Pixel pixel;
  } cases[] = {
      {"origin", 0, 0, {176, 176}},
      {"top left", -10, 10, {0, 0}},
      {"bottom right", 10, -10, {352, 352}},
      {"top right", 10, 10, {352, 0}},
      {"just inside the left edge", -9.99, 0, {0, 176}},
  };
  // Both orders must give the same pixels: a reversed range is put in order and does not mirror
  // the picture.
  for (const bool reversedRanges : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (reversedRanges ? ", ranges given reversed" : ""));
      ImageControl control(kSize, kSize);
      repere frame = reversedRanges ? repere(control, 10, -10, 10, -10) : repere(control, -10, 10, -10, 10);
      frame.DrawPoint(c.x, c.y, kBlack, 1);
      // The extra parentheses keep the macro from splitting the braced list at its commas.
      EXPECT_EQ(InkBox(control.Picture()), (Box{c.pixel.x, c.pixel.y, c.pixel.x, c.pixel.y}));
    }
  }
  ImageControl control(kSize, kSize);
  const repere frame(control, -10, 10, -10, 10);
  const repere::Mapping m = frame.CurrentMapping();
  EXPECT_EQ(m.sx, static_cast<float>(353.0 / 20.0));
  // The float factor lies just below 17.65, so x = 10 maps just under 353 and truncates to 352,
  // the last column; an exact product would give 353, outside the image.
  EXPECT_LT(m.sx, 353.0 / 20.0);
  EXPECT_EQ(m.ox, 176.5f);
  EXPECT_EQ(m.sy, -m.sx);
  EXPECT_EQ(m.oy, 176.5f);
  // Toward zero, not down: X is about -8.8.
  EXPECT_GT(m.X(-10.5), -9);
  EXPECT_LT(m.X(-10.5), -8);
  // -10.5 * 17.65 + 176.5 is about -8.83, which rounding down would turn into -9.
  EXPECT_EQ(TruncatePixel(m.X(-10.5)), -8);
}

TEST(Repere, BoxesOfCirclesDisksAndClearExcludeTheirRightAndBottomEdges) {
  const struct {
    const char* name;
    void (*draw)(repere&);
    Box inked;
  } cases[] = {
      // Box (158, 194, 194, 158): columns and rows 158 to 193.
      {"DrawCircle r 1 at origin", [](repere& f) { f.DrawCircle(0, 0, 1, kWhite, kBlue, 1); }, {158, 158, 193, 193}},
      // Box (174, 174, 178, 178).
      {"DrawDisk radius 2 at origin", [](repere& f) { f.DrawDisk(0, 0, kGrey, 2.0); }, {174, 174, 177, 177}},
      {"DrawSegment within the image", [](repere& f) { f.DrawSegment(0, 0, 5, 0, kBlack, kPenSolid, 1); },
       {176, 176, 263, 176}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh control for each case, since ink left by an earlier one would widen the box.
    ImageControl control(kSize, kSize);
    repere frame(control, -10, 10, -10, 10);
    c.draw(frame);
    EXPECT_EQ(InkBox(control.Picture()), c.inked);
  }
}

TEST(Repere, ClearPaintsTheWholeImageWhite) {
  ImageControl control(kSize, kSize);
  repere frame(control, -10, 10, -10, 10);
  // Radius 20 is about 353 pixels, more than the 249 or so from the centre to a corner, so even
  // the corners turn black and Clear has the whole image to erase.
  frame.DrawCircle(0, 0, 20, kBlack, kBlack, 1);
  ASSERT_EQ(control.Picture().pixel(352, 352), qRgb(0, 0, 0));
  frame.Clear();
  EXPECT_EQ(InkBox(control.Picture()), Box{});
  EXPECT_EQ(control.canvas().pen.colour, kWhite);
  EXPECT_EQ(control.canvas().brush.colour, kWhite);
}

TEST(Repere, SegmentIsDrawnOnlyWhenItsEndPointMapsNearTheImage) {
  ImageControl far(kSize, kSize);
  repere outward(far, -10, 10, -10, 10);
  // The end point maps to x = 10766, far to the right, so the visible part from the origin is not
  // drawn either.
  outward.DrawSegment(0, 0, 600, 0, kBlack, kPenSolid, 3);
  EXPECT_EQ(far.canvas().pen.width, 1);
  // Nothing drawn, not even the bitmap created.
  EXPECT_FALSE(far.HasGraphic());

  ImageControl near(kSize, kSize);
  repere inward(near, -10, 10, -10, 10);
  inward.DrawSegment(600, 0, 0, 0, kBlack, kPenSolid, 1);
  // The far start is merely clipped at column 352; the line runs left and stops at 177 because its
  // end pixel, 176, is left out.
  EXPECT_EQ(InkBox(near.Picture()), (Box{177, 176, 352, 176}));
  EXPECT_EQ(near.canvas().pen.width, 1);
}

TEST(Repere, OperationsSetOnlyTheCanvasAttributesTheyName) {
  ImageControl control(kSize, kSize);
  repere frame(control, -10, 10, -10, 10);
  Canvas& canvas = control.canvas();

  frame.DrawPoint(0, 0, kPurple, 6);
  EXPECT_EQ(canvas.pen.width, 6);
  EXPECT_EQ(canvas.pen.colour, kPurple);
  EXPECT_EQ(canvas.brush.colour, kWhite);

  // The disk inherits the pen width 6: its outline reaches beyond the
  // 4-pixel box it would have with a 1-pixel pen.
  frame.DrawDisk(5, 5, kGrey, 2.0);
  EXPECT_EQ(canvas.pen.width, 6);
  EXPECT_EQ(canvas.brush.colour, kGrey);
  // The disk's centre maps to (264, 88), which is (24, 28) in this crop; the crop keeps out the
  // point drawn earlier at (176, 176).
  QImage disk = control.Picture().copy(240, 60, 60, 60);
  Box inked = InkBox(disk);
  EXPECT_GT(inked.right - inked.left + 1, 4);

  frame.DrawCircle(0, 0, 1, kWhite, kBlue, 2);
  EXPECT_EQ(canvas.pen.width, 2);
  EXPECT_EQ(canvas.pen.colour, kBlue);
  EXPECT_EQ(canvas.brush.colour, kWhite);

  frame.DrawSegment(0, 0, 1, 1, kBlack, kPenSolid, 3);
  // The pen goes from 2 to 1 even though the last argument is 3.
  EXPECT_EQ(canvas.pen.width, 1);
  EXPECT_EQ(canvas.pen.colour, kBlack);
  EXPECT_EQ(canvas.brush.colour, kWhite);

  frame.Clear();
  EXPECT_EQ(canvas.pen.width, 1);
}

TEST(ImageControl, HoldsNoGraphicUntilFirstDrawnAndThenAWhiteBitmapOfItsSize) {
  ImageControl control(kSize, kSize);
  EXPECT_FALSE(control.HasGraphic());
  // Moving only sets the start position; the first line drawn creates the bitmap.
  control.canvas().MoveTo(3, 3);
  EXPECT_FALSE(control.HasGraphic());
  control.canvas().LineTo(4, 3);
  ASSERT_TRUE(control.HasGraphic());
  EXPECT_EQ(control.Picture().size(), QSize(kSize, kSize));
  EXPECT_EQ(control.Picture().pixel(3, 3), qRgb(0, 0, 0));
  EXPECT_EQ(control.Picture().pixel(4, 3), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace norvo
