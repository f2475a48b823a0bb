/*
 * Turns a drawn picture into row stretches with their pixel values, and copies those stretches
 * back onto a 32-bit image at a chosen place. While all pixels recorded are alike a single value
 * is kept; from the first difference on, the values lie end to end in the order of the runs, so
 * painting has to walk the runs in that same order.
 */
#include "display/pixel_runs.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace norvo {

PixelRuns::PixelRuns(const QImage& picture, const QRect& region, QPoint origin) {
  const QRect within = region.intersected(picture.rect());
  const int left = within.left();
  const int right = within.right() + 1;  // exclusive
  int top = 0, bottom = -1, first = 0, last = -1;
  for (int y = within.top(); y <= within.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = left; x < right;) {
      // Most of a world's picture is empty: four pixels at a time.
      while (x + 4 <= right && (row[x] | row[x + 1] | row[x + 2] | row[x + 3]) == 0) x += 4;
      if (x == right) break;
      if (row[x] == 0) {
        ++x;
        continue;
      }
      const int start = x;
      if (runs_.empty()) pixel_ = row[x];
      while (x < right && row[x] != 0) {
        // At the first different value, the pixels already passed are written out: with runs of 3
        // and 2 stored and 2 pixels of the current run behind x, that makes 5 + 2 values, and
        // row[x] follows as the eighth. The current run is not in runs_ yet, hence its separate
        // insert.
        if (row[x] != pixel_ && oneValue_) {
          // The pixels so far all had the first one's value.
          oneValue_ = false;
          std::size_t count = 0;
          for (const Run& run : runs_) count += static_cast<std::size_t>(run.length);
          values_.assign(count, pixel_);
          values_.insert(values_.end(), row + start, row + x);
        }
        if (!oneValue_) values_.push_back(row[x]);
        ++x;
      }
      if (runs_.empty()) {
        top = y;
        first = start;
        last = x - 1;
      }
      bottom = y;
      first = std::min(first, start);
      last = std::max(last, x - 1);
      runs_.push_back(Run{y - origin.y(), start - origin.x(), x - start});
    }
  }
  // With no runs the four bounds hold no position, so extent_ stays the empty default.
  if (!runs_.empty()) extent_ = QRect(QPoint(first, top) - origin, QPoint(last, bottom) - origin);
}

// values_ stays empty, as oneValue_ keeps its default of true. The last column is inclusive:
// column 4 with length 3 ends at 6.
PixelRuns::PixelRuns(std::vector<Run> runs, QRgb pixel) : runs_(std::move(runs)), pixel_(pixel) {
  if (runs_.empty()) return;
  int top = runs_.front().row, bottom = top, first = runs_.front().column, last = first;
  for (const Run& run : runs_) {
    top = std::min(top, run.row);
    bottom = std::max(bottom, run.row);
    first = std::min(first, run.column);
    last = std::max(last, run.column + run.length - 1);
  }
  extent_ = QRect(QPoint(first, top), QPoint(last, bottom));
}

void PixelRuns::Paint(QRgb* bits, qsizetype stride, QPoint at) const {
  if (oneValue_) {
    for (const Run& run : runs_) {
      std::fill_n(bits + (at.y() + run.row) * stride + at.x() + run.column, run.length, pixel_);
    }
    return;
  }
  const QRgb* source = values_.data();
  for (const Run& run : runs_) {
    std::memcpy(bits + (at.y() + run.row) * stride + at.x() + run.column, source,
                sizeof(QRgb) * static_cast<std::size_t>(run.length));
    source += run.length;
  }
}

void PixelRuns::Paint(QRgb* bits, qsizetype stride, QPoint at, const QRect& clip) const {
  const QRgb* source = values_.data();
  for (const Run& run : runs_) {
    const QRgb* values = source;
    // Advanced before either skip below, or the runs after a clipped one would take its values.
    if (!oneValue_) source += run.length;
    const int y = at.y() + run.row;
    if (y < clip.top() || y > clip.bottom()) continue;
    const int start = at.x() + run.column;
    const int first = std::max(start, clip.left());
    const int last = std::min(start + run.length - 1, clip.right());
    if (first > last) continue;
    QRgb* row = bits + y * stride;
    if (oneValue_) {
      std::fill(row + first, row + last + 1, pixel_);
    } else {
      // A run over columns 10 to 14 clipped at 12 skips 2 values and copies 3.
      std::memcpy(row + first, values + (first - start), sizeof(QRgb) * static_cast<std::size_t>(last - first + 1));
    }
  }
}

void PixelRuns::Paint(QImage& picture, QPoint at) const {
  if (runs_.empty()) return;
  // bytesPerLine() counts bytes and the stride counts pixels, hence the division.
  Paint(reinterpret_cast<QRgb*>(picture.bits()), picture.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb)), at);
}

}  // namespace norvo
