#include "display/ellipse_stamps.h"

#include <algorithm>
#include <memory>

#include "display/canvas.h"
#include "display/image_control.h"

namespace norvo {
namespace {

// Room around the recorded box for a pen that reaches outside it.
constexpr int kMargin = 4;

std::uint64_t Key(int width, int height, Colour colour, int penWidth) {
  return (static_cast<std::uint64_t>(width) << 48) ^ (static_cast<std::uint64_t>(height) << 32) ^
         (static_cast<std::uint64_t>(penWidth) << 24) ^ static_cast<std::uint64_t>(colour);
}

}  // namespace

EllipseStamps::EllipseStamps() = default;
EllipseStamps::~EllipseStamps() = default;

EllipseStamps::Stamp EllipseStamps::Record(int width, int height, Colour colour, int penWidth) {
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

  Stamp stamp;
  if (!scratch_->HasGraphic()) return stamp;
  QImage& picture = scratch_->Bitmap();
  bool usable = true;
  for (int y = 0; y < regionHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    // Transparent premultiplied pixels are all zero.
    QRgb any = 0;
    for (int x = 0; x < regionWidth; ++x) any |= row[x];
    if (any == 0) continue;
    int first = 0;
    while (row[first] == 0) ++first;
    int last = regionWidth - 1;
    while (row[last] == 0) --last;
    if (stamp.spans.empty()) stamp.pixel = row[first];
    // One span of one opaque colour per row; anything else is left to Qt.
    QRgb other = 0;
    for (int x = first; x <= last; ++x) other |= row[x] ^ stamp.pixel;
    if (other != 0 || qAlpha(stamp.pixel) != 255) usable = false;
    // A shape that reaches the region's edge may go on beyond it.
    if (first == 0 || last == regionWidth - 1 || y == 0 || y == regionHeight - 1) usable = false;
    stamp.spans.push_back(Span{y - kMargin, first - kMargin, last - first + 1});
    std::fill(row + first, row + last + 1, QRgb{0});
  }
  if (!usable) {
    // Whatever lay beyond the region goes too.
    picture.fill(Qt::transparent);
    return Stamp{};
  }
  if (stamp.spans.empty()) return Stamp{};
  stamp.minRow = stamp.spans.front().row;
  stamp.maxRow = stamp.spans.back().row;
  stamp.minColumn = stamp.spans.front().column;
  stamp.maxColumn = stamp.spans.front().column + stamp.spans.front().length - 1;
  for (const Span& span : stamp.spans) {
    stamp.minColumn = std::min(stamp.minColumn, span.column);
    stamp.maxColumn = std::max(stamp.maxColumn, span.column + span.length - 1);
  }
  stamp.usable = true;
  return stamp;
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
  if (bitmap.depth() != 32 || x0 < -kMargin || y0 < -kMargin || x0 + width > bitmap.width() + kMargin ||
      y0 + height > bitmap.height() + kMargin) {
    return false;
  }

  const std::uint64_t key = Key(static_cast<int>(width), static_cast<int>(height), colour, penWidth);
  auto found = stamps_.find(key);
  if (found == stamps_.end()) {
    if (stamps_.size() >= kMaxStamps) stamps_.clear();
    found = stamps_.emplace(key, Record(static_cast<int>(width), static_cast<int>(height), colour, penWidth)).first;
  }
  const Stamp& stamp = found->second;
  if (!stamp.usable || x0 + stamp.minColumn < 0 || y0 + stamp.minRow < 0 || x0 + stamp.maxColumn >= bitmap.width() ||
      y0 + stamp.maxRow >= bitmap.height()) {
    return false;
  }
  const int x = static_cast<int>(x0);
  const int y = static_cast<int>(y0);
  for (const Span& span : stamp.spans) {
    auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y + span.row));
    std::fill_n(row + x + span.column, span.length, stamp.pixel);
  }
  return true;
}

}  // namespace norvo
