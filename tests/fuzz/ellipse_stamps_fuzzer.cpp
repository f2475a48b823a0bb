// Ellipses of any size and place, one over another on a view-sized
// picture, laid down by the canvas with its stamps and culling, against the
// same drawing by Qt alone: the two pictures are the same after each one.
// Boxes are drawn from the sizes where each route starts (stamped, worked
// out, walked, filled as a path) and placed with their outline near the
// picture, where the routes' clipping has to be exact.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <numbers>

#include "display/canvas.h"
#include "display/colour.h"
#include "display/ellipse_stamps.h"
#include "display/image_control.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr int kSize = 353;
constexpr int kMaxDrawings = 8;

// The largest box side of each kind, in pixels, from a disc inside the
// view to one a billion pixels across.
constexpr long long kSides[] = {24, 400, 92680, 131072, 8388607, 8388608 + 4096, 1000000000};

struct Box {
  long long left, top, right, bottom;
};

// A box whose outline passes by a point at or near the picture, in the
// direction `angle` from the ellipse's centre; corners in either order.
Box NearPicture(FuzzedDataProvider& input) {
  const long long maxSide = kSides[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kSides) - 1)];
  const long long width = input.ConsumeIntegralInRange<long long>(0, maxSide);
  const long long height = input.ConsumeBool() ? input.ConsumeIntegralInRange<long long>(width / 2, 2 * width + 1)
                                               : input.ConsumeIntegralInRange<long long>(0, maxSide);
  const double px = input.ConsumeFloatingPointInRange<double>(-8, kSize + 8);
  const double py = input.ConsumeFloatingPointInRange<double>(-8, kSize + 8);
  const double angle = input.ConsumeFloatingPointInRange<double>(0, 2 * std::numbers::pi);
  // Just in or out, mostly; now and then far beside the picture, where Qt's
  // steps may still reach it.
  const double far = input.ConsumeIntegralInRange<int>(0, 3) == 0 ? static_cast<double>(std::max(width, height)) : 4;
  const double out = input.ConsumeFloatingPointInRange<double>(-far, far);
  const double a = static_cast<double>(width) / 2;
  const double b = static_cast<double>(height) / 2;
  const double cx = px - (a + out) * std::cos(angle);
  const double cy = py - (b + out) * std::sin(angle);
  const auto left = std::llround(cx - a);
  const auto top = std::llround(cy - b);
  Box box{left, top, left + width, top + height};
  if (input.ConsumeBool()) std::swap(box.left, box.right);
  if (input.ConsumeBool()) std::swap(box.top, box.bottom);
  return box;
}

bool FitsInts(const Box& box) {
  const auto fits = [](long long v) { return v >= INT_MIN && v <= INT_MAX; };
  return fits(box.left) && fits(box.top) && fits(box.right) && fits(box.bottom);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using norvo::fuzz::Require;
  FuzzedDataProvider input(data, size);
  norvo::ImageControl stamped(kSize, kSize);
  norvo::ImageControl byQt(kSize, kSize);
  norvo::EllipseStamps stamps;
  stamped.canvas().stamps = &stamps;
  byQt.canvas().culls = false;

  constexpr norvo::Colour kColours[] = {norvo::kGrey, norvo::kBlue, norvo::kWhite, norvo::kBlack};
  for (int i = 0; i < kMaxDrawings && input.remaining_bytes() > 0; ++i) {
    const norvo::Colour colour = kColours[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kColours) - 1)];
    const norvo::Colour brush = input.ConsumeIntegralInRange<int>(0, 7) == 0 ? norvo::kWhite : colour;
    const int penWidth = input.ConsumeIntegralInRange<int>(1, 3);
    const bool line = input.ConsumeIntegralInRange<int>(0, 5) == 0;
    const Box box = line ? Box{input.ConsumeIntegralInRange<int>(-20, kSize + 20),
                               input.ConsumeIntegralInRange<int>(-20, kSize + 20),
                               input.ConsumeIntegralInRange<int>(-20, kSize + 20),
                               input.ConsumeIntegralInRange<int>(-20, kSize + 20)}
                         : NearPicture(input);
    if (!FitsInts(box)) continue;
    for (norvo::ImageControl* picture : {&stamped, &byQt}) {
      norvo::Canvas& canvas = picture->canvas();
      canvas.pen.colour = colour;
      canvas.pen.width = penWidth;
      canvas.brush.colour = brush;
      if (line) {
        // Other drawing between the discs: what a disc knows of the
        // picture must follow it.
        canvas.MoveTo(static_cast<int>(box.left), static_cast<int>(box.top));
        canvas.LineTo(static_cast<int>(box.right), static_cast<int>(box.bottom));
      } else {
        canvas.Ellipse(static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right),
                       static_cast<int>(box.bottom));
      }
    }
    if (stamped.Bitmap() != byQt.Bitmap()) {
      std::fprintf(stderr, "%s (%lld, %lld)-(%lld, %lld), pen %06x width %d, brush %06x, drawing %d\n",
                   line ? "line" : "ellipse", box.left, box.top, box.right, box.bottom, colour, penWidth, brush, i);
    }
    Require(stamped.Bitmap() == byQt.Bitmap(), "the stamped picture is Qt's");
  }
  return 0;
}
