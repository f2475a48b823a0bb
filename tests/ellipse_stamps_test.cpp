#include "display/ellipse_stamps.h"

#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <cmath>
#include <random>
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

// A one-pixel pen's stamp is traced from the midpoint steps, not drawn:
// every range disc a view can hold, round and a pixel off round, at an
// odd place, against Qt's pixels.
TEST(EllipseStamps, TraceEveryOnePixelDiscAViewHoldsAsQtDrawsIt) {
  EllipseStamps stamps;
  QImage traced(kSize, kSize, QImage::Format_RGB32);
  ImageControl qtControl(kSize, kSize);
  for (int w = 2; w < kSize; ++w) {
    for (const int h : {w - 1, w, w + 1}) {
      if (h < 2 || h >= kSize) continue;
      const int left = (kSize - w) / 2 - (w % 3);
      const int top = (kSize - h) / 2 + (h % 5) - 2;
      traced.fill(Qt::white);
      ASSERT_TRUE(stamps.Ellipse(traced, left, top, left + w, top + h, kGrey, 1)) << w << " x " << h;
      qtControl.Reset();
      Canvas& canvas = qtControl.canvas();
      canvas.pen.colour = kGrey;
      canvas.brush.colour = kGrey;
      canvas.pen.width = 1;
      canvas.Ellipse(left, top, left + w, top + h);
      ASSERT_TRUE(traced == qtControl.Picture().convertToFormat(QImage::Format_RGB32)) << w << " x " << h;
    }
  }
}

struct Box {
  long long left, top, width, height;
};

// Across each edge, across each corner, around the whole picture, with the
// picture in a quarter of the disc, and just touching from outside; with
// the outline's sides through the picture, on its middle rows and where
// its slope is one; and beside the picture, a few pixels off and an eighth
// of the height off (where Qt's steps from a wrapped square still reach
// it): the boxes of that size placed so, added to `boxes`.
void AddPlacesAround(long long w, long long h, std::vector<Box>& boxes) {
  const long long s = kSize;
  // From the box's corner to where the slope is one, for a round box.
  const auto dx = static_cast<long long>(static_cast<double>(w) / 2 * (1 - 1 / std::sqrt(2.0)));
  const auto dy = static_cast<long long>(static_cast<double>(h) / 2 * (1 - 1 / std::sqrt(2.0)));
  const long long places[][2] = {
      {-w + 200, s / 2 - h / 2},    {150, s / 2 - h / 2},       {-w + 250, -h / 2 + 40},
      {s / 2 - dx, s / 2 - dy},     {s / 2 - w + dx, s / 2 - dy},
      {s / 2 - dx, s / 2 - h + dy}, {s / 2 - w + dx, s / 2 - h + dy},
      {-w / 2, s / 2 - h / 2},      {s - w / 2, s / 2 - h / 2}, {s / 2 - w / 2, -h / 2},
      {s / 2 - w / 2, s - h / 2},   {-w / 2, -h / 2},           {s - w / 2, -h / 2},
      {-w / 2, s - h / 2},          {s - w / 2, s - h / 2},     {s / 2 - w / 2, s / 2 - h / 2},
      {-w + 40, -h + 60},           {s - 30, s - 25},           {-w + 1, 100},
      {s - 1, 100},                 {100, -h + 1},              {100, s - 1},
      {-w / 3, -h / 5},
      {-w - 4, s / 2 - h / 2},      {s + 4, s / 2 - h / 2},     {-w - h / 8, s / 2 - h / 2},
      {s + h / 8, s / 2 - h / 2},
  };
  for (const auto& place : places) boxes.push_back(Box{place[0], place[1], w, h});
}

// Of the boxes that reach past the picture, how many there are and how
// many the stamps laid down rather than leaving to Qt.
struct ReachingPast {
  int boxes = 0;
  int laidDown = 0;
};

// Each box's one-pixel disc laid down with stamps and by Qt alone (no
// culling either), on a fresh picture: the same pixels.
ReachingPast ExpectLaidDownAsQtDrawsThem(const std::vector<Box>& boxes) {
  EllipseStamps stamps;
  ImageControl withStamps(kSize, kSize);
  ImageControl byQt(kSize, kSize);
  QImage probe(kSize, kSize, QImage::Format_RGB32);
  EllipseStamps counter;
  ReachingPast reaching;
  for (const Box& box : boxes) {
    for (ImageControl* control : {&withStamps, &byQt}) {
      control->Reset();
      control->canvas().pen.colour = kGrey;
      control->canvas().brush.colour = kGrey;
      control->canvas().pen.width = 1;
    }
    withStamps.canvas().stamps = &stamps;
    byQt.canvas().culls = false;
    const int l = static_cast<int>(box.left);
    const int t = static_cast<int>(box.top);
    const int r = static_cast<int>(box.left + box.width);
    const int b = static_cast<int>(box.top + box.height);
    // Corners in either order, as frames pass them.
    const bool flipped = (box.width + box.top) % 2 == 0;
    withStamps.canvas().Ellipse(flipped ? r : l, t, flipped ? l : r, b);
    byQt.canvas().Ellipse(flipped ? r : l, t, flipped ? l : r, b);
    // Something to draw over, so that a box drawing nothing counts too.
    const bool inside = l >= 0 && t >= 0 && r <= kSize && b <= kSize;
    if (!inside) {
      ++reaching.boxes;
      if (counter.Ellipse(probe, l, t, r, b, kGrey, 1)) ++reaching.laidDown;
    }
    EXPECT_EQ(withStamps.HasGraphic(), byQt.HasGraphic());
    EXPECT_TRUE(withStamps.Picture() == byQt.Picture())
        << "box " << box.width << " x " << box.height << " at (" << box.left << ", " << box.top << ")";
    if (::testing::Test::HasFailure()) break;
  }
  return reaching;
}

// Range discs that reach past the picture, up to many times its size, on
// every edge and corner and around the whole picture: laid down clipped,
// with no fallback, to the pixels Qt gives.
TEST(EllipseStamps, ClipDiscsThatReachPastThePictureToQtsPixels) {
  std::vector<Box> boxes;
  for (const long long side : {2, 3, 4, 5, 8, 17, 40, 100, 352, 353, 354, 355, 500, 706, 1001, 2048, 5003, 16384, 20001, 32766, 32767, 41553, 65536, 92679, 92680}) {
    for (const long long other : {side - 1, side, side + 1}) {
      if (other >= 2) AddPlacesAround(side, other, boxes);
    }
  }
  std::mt19937 random(3);
  for (int i = 0; i < 300; ++i) {
    const long long w = std::uniform_int_distribution<long long>(2, i < 200 ? 3000 : 92680)(random);
    const long long h = w + std::uniform_int_distribution<long long>(-2, 2)(random);
    const long long left = std::uniform_int_distribution<long long>(-w, kSize)(random);
    const long long top = std::uniform_int_distribution<long long>(-h, kSize)(random);
    if (h >= 2) boxes.push_back(Box{left, top, w, h});
  }
  const ReachingPast reaching = ExpectLaidDownAsQtDrawsThem(boxes);
  EXPECT_GT(reaching.laidDown, reaching.boxes * 9 / 10) << "the clipped discs went to Qt";
}

// Past the sizes whose every box's rows are worked out, up to those Qt
// draws as a path: up to 131,070 pixels, the boxes whose square does not
// wrap are still worked out (every round one), and the others, like every
// larger box, whose steps start from a wrapped square and round as they
// go, are walked step by step; all of them Qt's pixels, round, off round,
// at half the height and at twice it.
TEST(EllipseStamps, WalkDiscsPastTheWorkedOutSizesToQtsPixels) {
  std::vector<Box> boxes;
  for (const long long side : {92681, 92682, 120001, 131070, 131071, 353001, 1000000}) {
    for (const long long other : {side, side + 1, side / 2 + 1}) AddPlacesAround(side, other, boxes);
  }
  for (const long long side : {110000, 131070}) AddPlacesAround(side / 2 + 1, side, boxes);
  // The largest Qt still steps through, in a few places: its walk is long.
  for (const long long side : {4194304, 8388607}) {
    boxes.push_back(Box{-side / 2, kSize / 2 - side / 2, side, side});
    boxes.push_back(Box{kSize / 2 - side / 2, -side + 60, side, side - 1});
  }
  std::mt19937 random(5);
  for (int i = 0; i < 30; ++i) {
    const long long w = std::uniform_int_distribution<long long>(92681, 1500000)(random);
    const long long h = std::uniform_int_distribution<long long>(w / 2 + 1, std::min(2 * w, 1500000LL))(random);
    const long long left = std::uniform_int_distribution<long long>(-w, kSize)(random);
    const long long top = std::uniform_int_distribution<long long>(-h, kSize)(random);
    boxes.push_back(Box{left, top, w, h});
  }
  const ReachingPast reaching = ExpectLaidDownAsQtDrawsThem(boxes);
  EXPECT_GT(reaching.laidDown, reaching.boxes * 9 / 10) << "the walked discs went to Qt";
}

// Discs drawn one over the other on the same picture, as view 1 gathers
// them, with other drawing between some of them (a wall, a circle of two
// colours, a disc of another colour, a clearing): what a disc leaves and
// the next need not fill again, or a disc drawn again need not draw at
// all, must follow every change to the picture, whether the discs reach
// past the picture or are stamped inside it.
TEST(EllipseStamps, StackedDiscsFollowOtherDrawingBetweenThem) {
  const struct {
    const char* name;
    int minSide, maxSide, minCentre, maxCentre;
  } cases[] = {
      {"reaching past the picture", 300, 1400, -100, kSize + 100},
      {"stamped inside it", 20, 150, 80, kSize - 80},
  };
  for (const auto& discs : cases) {
    SCOPED_TRACE(discs.name);
    EllipseStamps stamps;
    ImageControl withStamps(kSize, kSize);
    ImageControl byQt(kSize, kSize);
    withStamps.canvas().stamps = &stamps;
    std::mt19937 random(4);
    std::uniform_int_distribution<int> side(discs.minSide, discs.maxSide);
    std::uniform_int_distribution<int> centre(discs.minCentre, discs.maxCentre);
    std::uniform_int_distribution<int> action(0, 9);
    int w = 0, cx = 0, cy = 0;
    for (int step = 0; step < 400; ++step) {
      const int what = action(random);
      // Every third disc has the box of the one before, drawn again
      // whether or not something came between.
      if (step % 3 != 1) {
        w = side(random);
        cx = centre(random);
        cy = centre(random);
      }
      for (ImageControl* control : {&withStamps, &byQt}) {
        Canvas& canvas = control->canvas();
        if (what == 0) {
          canvas.pen.colour = kBlack;
          canvas.pen.width = 3;
          canvas.MoveTo(cx - 50, cy);
          canvas.LineTo(cx + 50, cy + 20);
        } else if (what == 1) {
          canvas.pen.colour = kBlue;
          canvas.brush.colour = kWhite;
          canvas.pen.width = 2;
          canvas.Ellipse(cx - 30, cy - 30, cx + 30, cy + 30);
        } else if (what == 2) {
          canvas.pen.colour = kWhite;
          canvas.brush.colour = kWhite;
          canvas.Rectangle(0, 0, kSize, kSize);
        }
        // A disc of the other colour now and then, of grey otherwise.
        const Colour colour = what == 3 ? kGreen : kGrey;
        canvas.pen.colour = colour;
        canvas.brush.colour = colour;
        canvas.pen.width = 1;
        canvas.Ellipse(cx - w / 2, cy - w / 2, cx - w / 2 + w, cy - w / 2 + w + step / 3 % 2);
      }
      ASSERT_TRUE(withStamps.Picture() == byQt.Picture()) << "step " << step;
    }
  }
}

// A disc so large that its edge runs almost straight along one side of the
// picture leaves only the outermost column or row there uncovered; a disc
// that covers it then must still be laid down, on each side.
TEST(EllipseStamps, APictureLeftOneLineShortOfWholeTakesTheNextDisc) {
  constexpr long long kSide = 120001;  // its edge bends by a quarter of a pixel along the picture
  constexpr long long kMiddle = kSize / 2 - kSide / 2;
  const struct {
    const char* side;
    long long left, top;  // of the first disc's box; the second is moved by (dx, dy)
    long long dx, dy;
  } cases[] = {
      {"left", 1, kMiddle, -3, 0},
      {"right", kSize - 1 - kSide, kMiddle, 3, 0},
      {"top", kMiddle, 1, 0, -3},
      {"bottom", kMiddle, kSize - 1 - kSide, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    EllipseStamps stamps;
    ImageControl withStamps(kSize, kSize);
    ImageControl byQt(kSize, kSize);
    withStamps.canvas().stamps = &stamps;
    for (const long long move : {0, 1}) {
      const auto l = static_cast<int>(c.left + move * c.dx);
      const auto t = static_cast<int>(c.top + move * c.dy);
      for (ImageControl* control : {&withStamps, &byQt}) {
        control->canvas().pen.colour = kGrey;
        control->canvas().brush.colour = kGrey;
        control->canvas().pen.width = 1;
        control->canvas().Ellipse(l, t, l + static_cast<int>(kSide), t + static_cast<int>(kSide));
      }
      ASSERT_TRUE(withStamps.Picture() == byQt.Picture()) << "disc " << move + 1;
      // The first disc leaves some of the outermost line on its side, and
      // nothing else, uncovered; the second covers the whole picture.
      const QImage& picture = byQt.Picture();
      int uncovered = 0;
      int elsewhere = 0;
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          if (picture.pixelColor(x, y) == ToQColor(kGrey)) continue;
          ++uncovered;
          const bool outermost = (c.dx < 0 && x == 0) || (c.dx > 0 && x == kSize - 1) || (c.dy < 0 && y == 0) ||
                                 (c.dy > 0 && y == kSize - 1);
          if (!outermost) ++elsewhere;
        }
      }
      EXPECT_EQ(elsewhere, 0) << "disc " << move + 1;
      EXPECT_EQ(uncovered > 0, move == 0) << "disc " << move + 1;
    }
  }
}

TEST(EllipseStamps, LeaveOtherPensAndTwoColouredEllipsesToQt) {
  QImage bitmap(kSize, kSize, QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  EllipseStamps stamps;
  EXPECT_TRUE(stamps.Ellipse(bitmap, 10, 10, 30, 30, kGrey, 1));
  EXPECT_TRUE(stamps.Ellipse(bitmap, 10, 10, 30, 30, kGrey, 2));
  EXPECT_FALSE(stamps.Ellipse(bitmap, 10, 10, 30, 30, kGrey, 3));
  EXPECT_FALSE(stamps.Ellipse(bitmap, -30, 10, 30, 30, kGrey, 2)) << "not wholly inside";
  EXPECT_TRUE(stamps.Ellipse(bitmap, -30, 10, 30, 70, kGrey, 1)) << "clipped";
  EXPECT_FALSE(stamps.Ellipse(bitmap, -30, 10, 30, 12, kGrey, 1)) << "flat";
  EXPECT_TRUE(stamps.Ellipse(bitmap, -46341, -46341, 46341, 46341, kGrey, 1)) << "walked";
  EXPECT_FALSE(stamps.Ellipse(bitmap, -46341, -20000, 46341, 20000, kGrey, 1)) << "walked, but flat";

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
