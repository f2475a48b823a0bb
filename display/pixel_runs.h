#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <vector>

namespace norvo {

// The pixels a drawing set, recorded once from an offscreen picture and laid
// down again wherever the same drawing would set them. The picture is
// transparent premultiplied ARGB where nothing was drawn (all bits 0), so
// the pixels recorded are those that are not 0; laid over an RGB32 view,
// opaque premultiplied pixels have the view's bits. Positions are from an
// origin given at the recording, so that one recording serves at any place
// (a shape drawn whole pixels apart sets the same pixels around its place).
class PixelRuns {
 public:
  // A row's stretch of set pixels: columns column to column + length - 1.
  struct Run {
    int row;
    int column;
    int length;
  };

  PixelRuns() = default;
  // The pixels of `picture` (32 bits a pixel) within `region` that are not
  // 0, row by row, from `origin`.
  PixelRuns(const QImage& picture, const QRect& region, QPoint origin = {});
  // Runs of one value, `pixel`, as given (rows in any order, none empty).
  PixelRuns(std::vector<Run> runs, QRgb pixel);

  bool Empty() const { return runs_.empty(); }
  const std::vector<Run>& Runs() const { return runs_; }
  // The box the runs span, from the origin; empty with no runs.
  const QRect& Extent() const { return extent_; }
  // Whether every pixel has one value, Pixel().
  bool OneValue() const { return oneValue_; }
  QRgb Pixel() const { return pixel_; }

  // Lays the pixels down with the origin at `at`, onto a 32-bit image of
  // `stride` pixels a row starting at `bits`. The extent moved to `at`
  // must lie within the image; the clipped form lays down only what lies
  // within `clip`, which must.
  void Paint(QRgb* bits, qsizetype stride, QPoint at) const;
  void Paint(QRgb* bits, qsizetype stride, QPoint at, const QRect& clip) const;
  void Paint(QImage& picture, QPoint at = {}) const;

 private:
  std::vector<Run> runs_;
  // The runs' pixels, one after another; none when they have one value.
  std::vector<QRgb> values_;
  QRect extent_;
  bool oneValue_ = true;
  QRgb pixel_ = 0;
};

}  // namespace norvo
