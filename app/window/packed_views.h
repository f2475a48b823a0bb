#pragma once

#include <QImage>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/views.h"

namespace norvo {

// A snapshot of the four views (Views::Snapshot) kept in little memory:
// each picture as runs of equal pixels, row by row. The views are drawn in
// a few opaque colours over large plain areas, so a picture of 498 KB
// takes some tens of KB. Unpacking gives back the very pixels, format and
// resolution, so that views restored from it save the same bitmaps.
class PackedViews {
 public:
  PackedViews() = default;
  explicit PackedViews(const Views::Snapshot& snapshot);

  Views::Snapshot Unpack() const;
  // The memory its pictures take, in bytes.
  std::size_t Bytes() const;

 private:
  struct Picture {
    bool null = true;
    int width = 0;
    int height = 0;
    QImage::Format format = QImage::Format_Invalid;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    // Per row, pairs of a run's length and its pixel, the rows one after
    // the other; rowStarts[r] is where row r's pairs begin.
    std::vector<std::uint32_t> runs;
    std::vector<std::uint32_t> rowStarts;
  };
  static Picture Pack(const QImage& picture);
  static QImage Unpack(const Picture& picture);

  std::array<Picture, Views::kCount> pictures_;
  std::array<Canvas::State, Views::kCount> canvases_{};
  bool bound_ = false;
};

}  // namespace norvo
