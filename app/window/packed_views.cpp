/*
 * Run-length codes 32-bit pictures and rebuilds them. Packing walks each row, takes a run's first
 * pixel as its value and lets RunEnd find where it stops; unpacking fills rows from the same
 * pairs. Runs end with their row, so a row decodes alone from its start offset. Canvas states and
 * the bound flag are copied as they are.
 */
#include "app/window/packed_views.h"

#include <algorithm>

namespace norvo {
namespace {

// The first column at or after `from` (of `width`) whose pixel is not
// `value`, or `width`.
int RunEnd(const std::uint32_t* line, int from, int width, std::uint32_t value) {
  int end = from;
  // A block of pixels at a time while all of it is `value`: a loop without
  // an early exit, which the compiler makes into vector compares.
  constexpr int kBlock = 8;
  while (end + kBlock <= width) {
    // XOR gives 0 only for equal pixels, so differ stays 0 only if all eight match. Otherwise the
    // block is left to the single-pixel loop, which finds the exact end and also covers a tail
    // shorter than a block.
    std::uint32_t differ = 0;
    for (int i = 0; i < kBlock; ++i) differ |= line[end + i] ^ value;
    if (differ != 0) break;
    end += kBlock;
  }
  while (end < width && line[end] == value) ++end;
  return end;
}

}  // namespace

PackedViews::PackedViews(const Views::Snapshot& snapshot) : canvases_(snapshot.canvases), bound_(snapshot.bound) {
  for (int i = 0; i < Views::kCount; ++i) pictures_[i] = Pack(snapshot.pictures[i]);
}

Views::Snapshot PackedViews::Unpack() const {
  Views::Snapshot snapshot;
  for (int i = 0; i < Views::kCount; ++i) snapshot.pictures[i] = Unpack(pictures_[i]);
  snapshot.canvases = canvases_;
  snapshot.bound = bound_;
  return snapshot;
}

std::size_t PackedViews::Bytes() const {
  std::size_t bytes = sizeof(*this);
  for (const Picture& picture : pictures_) {
    // Capacity, not size, is what the vectors hold; the Picture structs themselves are already in
    // sizeof(*this).
    bytes += (picture.runs.capacity() + picture.rowStarts.capacity()) * sizeof(std::uint32_t);
  }
  return bytes;
}

PackedViews::Picture PackedViews::Pack(const QImage& image) {
  Picture picture;
  if (image.isNull()) return picture;
  // The views' pictures are 32 bits a pixel; any other is taken as such.
  const QImage pixels = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
  picture.null = false;
  picture.width = image.width();
  picture.height = image.height();
  picture.format = pixels.format();
  picture.dotsPerMeterX = image.dotsPerMeterX();
  picture.dotsPerMeterY = image.dotsPerMeterY();
  picture.rowStarts.reserve(static_cast<std::size_t>(picture.height));
  for (int row = 0; row < picture.height; ++row) {
    picture.rowStarts.push_back(static_cast<std::uint32_t>(picture.runs.size()));
    const auto* line = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(row));
    int column = 0;
    while (column < picture.width) {
      const std::uint32_t value = line[column];
      // The pixel at column matches itself, so a run is at least 1 long and the loop moves on. A
      // row A A A B B gives 3, A, 2, B.
      const int end = RunEnd(line, column + 1, picture.width, value);
      picture.runs.push_back(static_cast<std::uint32_t>(end - column));
      picture.runs.push_back(value);
      column = end;
    }
  }
  picture.runs.shrink_to_fit();
  return picture;
}

QImage PackedViews::Unpack(const Picture& picture) {
  if (picture.null) return QImage();
  QImage image(picture.width, picture.height, picture.format);
  image.setDotsPerMeterX(picture.dotsPerMeterX);
  image.setDotsPerMeterY(picture.dotsPerMeterY);
  for (int row = 0; row < picture.height; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(row));
    // The last row has no next start; its pairs end with the vector.
    const std::size_t end = row + 1 < picture.height ? picture.rowStarts[static_cast<std::size_t>(row) + 1]
                                                     : picture.runs.size();
    for (std::size_t i = picture.rowStarts[static_cast<std::size_t>(row)]; i < end; i += 2) {
      // fill_n returns the position after the filled pixels, where the next run begins.
      line = std::fill_n(line, picture.runs[i], picture.runs[i + 1]);
    }
  }
  return image;
}

}  // namespace norvo
