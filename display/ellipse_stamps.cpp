#include "display/ellipse_stamps.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "display/canvas.h"
#include "display/image_control.h"
#include "display/midpoint_ellipse.h"
#include "display/path_ellipse.h"

namespace norvo {
namespace {

// Room around the recorded box for a pen that reaches outside it.
constexpr int kMargin = 4;

// The largest box side, in pixels, whose rows ClippedEllipse may work out
// row by row (those of a box that WorksOut); from there to the sizes Qt
// draws as a path they are walked step by step.
constexpr long long kMaxClippedSide = MidpointEllipse::kMaxWorkedOutSide;
// The largest box side drawn as Qt draws it as a path, for the same reason.
constexpr long long kMaxPathSide = 1000000000;

// How a one-pixel pen's ellipse in a box of `width` by `height` pixels is
// laid down with Qt's pixels: its rows worked out one by one (MidpointEllipse;
// walked instead where the box does not WorksOut), walked step by step as
// Qt walks them, or filled as Qt fills a path
// (PathEllipse); or not at all, left to Qt. An empty box is drawn by Qt in
// another way, and so is a flat one, whose pixels can reach past its box;
// paths beyond the sizes compared with Qt are left to it too.
enum class Route { kQt, kWorkedOut, kWalked, kPath };
static_assert(MidpointEllipse::kMaxWalkedSide + 1 == PathEllipse::kMinSide, "Qt walks every box it does not fill as a path");
Route RouteOf(long long width, long long height) {
  if (width < 2 || height < 2 || width > 2 * height || height > 2 * width) return Route::kQt;
  const long long side = std::max(width, height);
  if (side <= kMaxClippedSide) return Route::kWorkedOut;
  if (side <= MidpointEllipse::kMaxWalkedSide) return Route::kWalked;
  return side <= kMaxPathSide ? Route::kPath : Route::kQt;
}

std::uint64_t Key(int width, int height, Colour colour, int penWidth) {
  return (static_cast<std::uint64_t>(width) << 48) ^ (static_cast<std::uint64_t>(height) << 32) ^
         (static_cast<std::uint64_t>(penWidth) << 24) ^ static_cast<std::uint64_t>(colour);
}

}  // namespace

EllipseStamps::EllipseStamps() = default;
EllipseStamps::~EllipseStamps() = default;

EllipseStamps::Stamp EllipseStamps::Record(int width, int height, Colour colour, int penWidth) {
  if (penWidth == 1 && RouteOf(width, height) == Route::kWorkedOut) return Traced(width, height, colour);
  // The box is drawn kMargin pixels in from the top-left corner of a
  // transparent scratch image, kept from one recording to the next and
  // made transparent again where they drew.
  const int regionWidth = width + 2 * kMargin;
  const int regionHeight = height + 2 * kMargin;
  if (!scratch_ || scratch_->ClientWidth() < regionWidth || scratch_->ClientHeight() < regionHeight) {
    const int side = std::max({regionWidth, regionHeight, scratch_ ? scratch_->ClientWidth() : 0});
    scratch_ = std::make_unique<ImageControl>(side, side, ImageControl::Background::kTransparent);
  }
  Canvas& canvas = scratch_->canvas();
  canvas.pen.colour = colour;
  canvas.pen.width = penWidth;
  canvas.brush.colour = colour;
  canvas.Ellipse(kMargin, kMargin, kMargin + width, kMargin + height);

  if (!scratch_->HasGraphic()) return Stamp{};
  QImage& picture = scratch_->Bitmap();
  Stamp stamp{false, PixelRuns(picture, QRect(0, 0, regionWidth, regionHeight), QPoint(kMargin, kMargin))};
  const PixelRuns& pixels = stamp.pixels;
  if (pixels.Empty()) return Stamp{};
  const QRect& extent = pixels.Extent();
  // One span of one opaque colour per row; anything else is left to Qt, as
  // is a shape that reaches the region's edge and may go on beyond it.
  bool usable = pixels.OneValue() && qAlpha(pixels.Pixel()) == 255 && extent.left() > -kMargin &&
                extent.top() > -kMargin && extent.right() < regionWidth - 1 - kMargin &&
                extent.bottom() < regionHeight - 1 - kMargin;
  const std::vector<PixelRuns::Run>& runs = pixels.Runs();
  for (std::size_t i = 1; i < runs.size() && usable; ++i) usable = runs[i].row != runs[i - 1].row;
  if (!usable) {
    // Whatever lay beyond the region goes too.
    picture.fill(Qt::transparent);
    return Stamp{};
  }
  const QRect drawn = extent.translated(kMargin, kMargin);
  for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    std::fill(row + drawn.left(), row + drawn.right() + 1, QRgb{0});
  }
  stamp.usable = true;
  return stamp;
}

void EllipseStamps::HoldRows(std::size_t rows) {
  if (rowFirst_.size() >= rows) return;
  rowFirst_.resize(rows, std::numeric_limits<int>::max());
  rowLast_.resize(rows, std::numeric_limits<int>::min());
}

EllipseStamps::Stamp EllipseStamps::Traced(int width, int height, Colour colour) {
  const auto rows = static_cast<std::size_t>(height);
  HoldRows(rows);
  MidpointEllipse(width, height).Rows(0, height - 1, rowFirst_.data(), rowLast_.data());
  std::vector<PixelRuns::Run> runs;
  runs.reserve(rows);
  for (int y = 0; y < height; ++y) {
    const auto at = static_cast<std::size_t>(y);
    if (rowFirst_[at] <= rowLast_[at]) runs.push_back(PixelRuns::Run{y, rowFirst_[at], rowLast_[at] - rowFirst_[at] + 1});
    rowFirst_[at] = std::numeric_limits<int>::max();
    rowLast_[at] = std::numeric_limits<int>::min();
  }
  if (runs.empty()) return Stamp{};
  return Stamp{true, PixelRuns(std::move(runs), ToQColor(colour).rgba())};
}

bool EllipseStamps::Ellipse(QImage& bitmap, int left, int top, int right, int bottom, Colour colour, int penWidth) {
  if (penWidth < 1 || penWidth > kMaxPenWidth) return false;
  // Corners in either order, as the canvas takes them; differences in
  // 64 bits so that no box, however far outside, overflows.
  const long long x0 = std::min(left, right);
  const long long y0 = std::min(top, bottom);
  const long long width = static_cast<long long>(std::max(left, right)) - x0;
  const long long height = static_cast<long long>(std::max(top, bottom)) - y0;
  // Only what can lie wholly inside, so that nothing depends on how Qt
  // clips; the exact test follows once the stamp's extent is known.
  if (bitmap.depth() != 32) return false;
  // The same ellipse again, on a picture untouched since it was laid down,
  // changes nothing: a range disc keeps its box for a step or two as the
  // robot moves by a fraction of a pixel.
  const LaidBox box{x0, y0, width, height, penWidth};
  if (const Coverage* known = FindKnown(bitmap, colour); known != nullptr && known->lastBox == box) return true;
  if (x0 < -kMargin || y0 < -kMargin || x0 + width > bitmap.width() + kMargin ||
      y0 + height > bitmap.height() + kMargin) {
    return penWidth == 1 && ClippedEllipse(bitmap, x0, y0, width, height, colour);
  }

  const std::uint64_t key = Key(static_cast<int>(width), static_cast<int>(height), colour, penWidth);
  auto found = stamps_.find(key);
  if (found == stamps_.end()) {
    if (stamps_.size() >= kMaxStamps) stamps_.clear();
    found = stamps_.emplace(key, Record(static_cast<int>(width), static_cast<int>(height), colour, penWidth)).first;
  }
  const Stamp& stamp = found->second;
  const QRect& extent = stamp.pixels.Extent();
  if (!stamp.usable || x0 + extent.left() < 0 || y0 + extent.top() < 0 || x0 + extent.right() >= bitmap.width() ||
      y0 + extent.bottom() >= bitmap.height()) {
    return penWidth == 1 && ClippedEllipse(bitmap, x0, y0, width, height, colour);
  }
  // Most of a range disc lies on the one before it: only what that left
  // unfilled is filled.
  Coverage& known = KnownOf(bitmap, colour);
  const QRgb pixel = stamp.pixels.Pixel();
  QRgb* bits = reinterpret_cast<QRgb*>(bitmap.bits());
  const qsizetype stride = bitmap.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  for (const PixelRuns::Run& run : stamp.pixels.Runs()) {
    const long long first = x0 + run.column;
    FillRow(bits, stride, known, y0 + run.row, first, first + run.length - 1, pixel);
  }
  known.key = bitmap.cacheKey();
  known.lastBox = box;
  return true;
}

bool EllipseStamps::Coverage::Whole(long long columns) const {
  for (std::size_t row = 0; row < first.size(); ++row) {
    if (first[row] > 0 || last[row] < columns - 1) return false;
  }
  return true;
}

EllipseStamps::Coverage* EllipseStamps::FindKnown(const QImage& bitmap, Colour colour) {
  const auto rows = static_cast<std::size_t>(bitmap.height());
  for (Coverage& coverage : coverage_) {
    if (coverage.key == bitmap.cacheKey() && coverage.colour == colour && coverage.first.size() == rows) {
      return &coverage;
    }
  }
  return nullptr;
}

EllipseStamps::Coverage& EllipseStamps::KnownOf(const QImage& bitmap, Colour colour) {
  if (Coverage* known = FindKnown(bitmap, colour)) return *known;
  const auto rows = static_cast<std::size_t>(bitmap.height());
  Coverage& fresh = coverage_[nextCoverage_];
  nextCoverage_ = (nextCoverage_ + 1) % coverage_.size();
  fresh.colour = colour;
  fresh.first.assign(rows, 0);
  fresh.last.assign(rows, -1);
  fresh.lastBox = LaidBox{};
  return fresh;
}

inline void EllipseStamps::FillRow(QRgb* bits, qsizetype stride, Coverage& known, long long y, long long first,
                                   long long last, QRgb pixel) {
  if (first > last) return;
  const auto at = static_cast<std::size_t>(y);
  long long& knownFirst = known.first[at];
  long long& knownLast = known.last[at];
  // Most rows of a far disc lie on what the one before left.
  if (first >= knownFirst && last <= knownLast) return;
  const auto fill = [&](long long from, long long to) {
    if (from > to) return;
    QRgb* row = bits + y * stride;
    std::fill(row + from, row + to + 1, pixel);
  };
  if (knownFirst > knownLast) {
    fill(first, last);
    knownFirst = first;
    knownLast = last;
    return;
  }
  // The parts of the span on either side of what is known.
  fill(first, std::min(last, knownFirst - 1));
  fill(std::max(first, knownLast + 1), last);
  if (first <= knownLast + 1 && last + 1 >= knownFirst) {
    knownFirst = std::min(knownFirst, first);
    knownLast = std::max(knownLast, last);
  } else if (last - first > knownLast - knownFirst) {
    knownFirst = first;
    knownLast = last;
  }
}

bool EllipseStamps::ClippedEllipse(QImage& bitmap, long long x0, long long y0, long long width, long long height,
                                   Colour colour) {
  const Route route = RouteOf(width, height);
  if (route == Route::kQt) return false;
  const bool path = route == Route::kPath;
  const long long rows = bitmap.height();
  const long long columns = bitmap.width();
  // Nothing of a box wholly above or below the picture can show, nor of
  // one wholly beside it, as far beside it as Qt's steps can reach unless
  // the box's rows work out; nor can anything of the colour on a picture
  // that is wholly of it already (a far robot's discs soon cover the whole
  // of view 1).
  const long long pastSides = kMargin + MidpointEllipse::ReachPastSides(width, height);
  if (y0 >= rows + kMargin || y0 + height + kMargin <= 0 || x0 >= columns + pastSides ||
      x0 + width + pastSides <= 0) {
    return true;
  }
  if (const Coverage* known = FindKnown(bitmap, colour); known != nullptr && known->Whole(columns)) return true;
  std::optional<MidpointEllipse> worked;
  if (route == Route::kWorkedOut) {
    worked.emplace(static_cast<int>(width), static_cast<int>(height));
    if (!worked->WorksOut()) worked.reset();
  }
  // A box whose rows work out stays within its columns.
  if (worked && (x0 >= columns + kMargin || x0 + width + kMargin <= 0)) return true;
  // The rectangle Qt draws is a pixel narrower and lower than the box.
  std::optional<PathEllipse> outline;
  if (path) {
    // Each picture row's reach, in the picture's columns.
    spanFirst_.assign(static_cast<std::size_t>(rows), 0);
    spanLast_.assign(static_cast<std::size_t>(rows), -1);
    outline.emplace(static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(width - 1),
                    static_cast<double>(height - 1));
    if (!outline->FillRows(static_cast<int>(columns), static_cast<int>(rows), spanFirst_, spanLast_)) return false;
  }
  // What earlier discs of this colour left on this very bitmap, untouched
  // since (any write through QImage changes its cache key), need not be
  // filled again: discs larger than the picture cover most of it each step.
  Coverage& known = KnownOf(bitmap, colour);
  const QRgb pixel = ToQColor(colour).rgba();
  QRgb* bits = reinterpret_cast<QRgb*>(bitmap.bits());
  const qsizetype stride = bitmap.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  if (path) {
    for (long long y = 0; y < rows; ++y) {
      const auto at = static_cast<std::size_t>(y);
      FillRow(bits, stride, known, y, spanFirst_[at], spanLast_[at], pixel);
    }
  } else {
    // Only the box's rows within the picture are worked out, whatever the
    // size of the box: per row from firstRow, its reach in the picture's
    // columns.
    const long long firstRow = std::clamp(-y0, 0LL, height);
    const long long lastRow = std::clamp(rows - 1 - y0, -1LL, height - 1);
    const auto window = static_cast<std::size_t>(std::max(lastRow - firstRow + 1, 0LL));
    // Rows from..to of the window to be filled, then left empty again.
    std::size_t from = 0;
    std::size_t to = 0;
    HoldRows(window);
    if (window > 0 && !worked) {
      MidpointEllipse::WalkRows(static_cast<int>(width), static_cast<int>(height), static_cast<int>(firstRow),
                                static_cast<int>(lastRow), rowFirst_.data(), rowLast_.data());
      for (std::size_t i = 0; i < window; ++i) {
        if (rowFirst_[i] > rowLast_[i]) continue;
        rowFirst_[i] = static_cast<int>(std::max(x0 + rowFirst_[i], 0LL));
        rowLast_[i] = static_cast<int>(std::min(x0 + rowLast_[i], columns - 1));
      }
      to = window;
    } else if (window > 0) {
      const auto [first, last] =
          worked->Spans(static_cast<int>(firstRow), static_cast<int>(lastRow), static_cast<int>(x0), 0,
                        static_cast<int>(columns - 1), rowFirst_.data(), rowLast_.data());
      if (first <= last) {
        from = static_cast<std::size_t>(first);
        to = static_cast<std::size_t>(last) + 1;
      }
    }
    // Most rows of a far disc are left empty, beside the picture.
    int* const firsts = rowFirst_.data();
    int* const lasts = rowLast_.data();
    for (std::size_t i = from; i < to; ++i) {
      if (firsts[i] <= lasts[i]) {
        FillRow(bits, stride, known, y0 + firstRow + static_cast<long long>(i), firsts[i], lasts[i], pixel);
      }
      firsts[i] = std::numeric_limits<int>::max();
      lasts[i] = std::numeric_limits<int>::min();
    }
  }
  // A path's outline is Qt's own cosmetic pen along the same curves, of the
  // same colour as the fill: drawn alone, it sets what it would have set
  // over the fill. Only pixels of the colour are added, so what is known
  // stays true.
  if (path && outline->OutlineShows(static_cast<int>(columns), spanFirst_, spanLast_)) {
    QPainter painter(&bitmap);
    QPen pen(ToQColor(colour));
    pen.setWidth(1);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt is handed only the chords near the picture where that draws what
    // its own halving of the whole outline draws.
    if (std::vector<PathEllipse::Vertex> vertices;
        outline->OutlineNearPicture(static_cast<int>(columns), static_cast<int>(rows), vertices)) {
      QPainterPath chords(QPointF(vertices.front().x, vertices.front().y));
      for (std::size_t i = 1; i < vertices.size(); ++i) chords.lineTo(vertices[i].x, vertices[i].y);
      painter.drawPath(chords);
    } else {
      painter.drawEllipse(QRectF(static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(width - 1),
                                 static_cast<double>(height - 1)));
    }
  }
  known.key = bitmap.cacheKey();
  known.lastBox = LaidBox{x0, y0, width, height, 1};
  return true;
}

}  // namespace norvo
