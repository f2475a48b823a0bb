#pragma once

#include <QImage>
#include <QRgb>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "display/colour.h"
#include "display/pixel_runs.h"

namespace norvo {

class ImageControl;

// Ellipses of one colour, outline and fill alike, laid down from a
// recording of their shape instead of through Qt's rasteriser. The aliased
// rasteriser draws the same pixels for a box of the same size and pen
// wherever the box lies, whole pixels apart, so one Qt drawing per box size
// gives the pixels for every place; a copy of a few spans costs a fraction
// of a Qt ellipse. A one-pixel pen's stamp is traced from the midpoint
// steps Qt takes (MidpointEllipse) instead of drawn and scanned back, for
// the boxes those rows are known for. Only an ellipse that lies wholly
// inside the image is stamped, and only with the pen widths whose drawing
// this has been checked for. With a one-pixel pen, one that reaches past the image (a range disc
// larger than the view) is laid down row by row from the same midpoint
// steps as Qt's, clipped to the image's rows and columns, or, for a box so
// large that Qt draws it as a path, from that path's chords near the image
// (PathEllipse); any other is left to Qt.
class EllipseStamps {
 public:
  EllipseStamps();
  ~EllipseStamps();
  EllipseStamps(const EllipseStamps&) = delete;
  EllipseStamps& operator=(const EllipseStamps&) = delete;

  // The pen widths, in pixels, that stamping is used for.
  static constexpr int kMaxPenWidth = 2;

  // Lays down on `bitmap` what Canvas::Ellipse(left, top, right, bottom)
  // draws with a pen of `penWidth` and pen and brush both of `colour`, and
  // returns true; returns false, drawing nothing, when it cannot stamp this
  // one. The box is neither empty nor checked for it here.
  bool Ellipse(QImage& bitmap, int left, int top, int right, int bottom, Colour colour, int penWidth);

 private:
  struct Stamp {
    bool usable = false;
    // One span a row, of one colour, from the box's top-left corner; the
    // pen can reach outside the box.
    PixelRuns pixels;
  };

  Stamp Record(int width, int height, Colour colour, int penWidth);
  // A one-pixel pen's stamp from the midpoint rows, with no drawing.
  Stamp Traced(int width, int height, Colour colour);
  // A one-pixel pen's ellipse in the box of `width` by `height` from
  // (x0, y0), clipped to the bitmap; false, drawing nothing, for a box it
  // does not handle.
  bool ClippedEllipse(QImage& bitmap, long long x0, long long y0, long long width, long long height, Colour colour);

  // Enough for every box of a 353-pixel view; beyond it the stamps are
  // dropped and recorded again as they are needed.
  static constexpr std::size_t kMaxStamps = 4096;
  std::unordered_map<std::uint64_t, Stamp> stamps_;
  std::unique_ptr<ImageControl> scratch_;
  // Per row of a traced stamp, or of a clipped ellipse's box within the
  // bitmap, its first and last column (clipped: in the bitmap's columns);
  // every row is left empty, first INT_MAX and last INT_MIN, between uses.
  std::vector<int> rowFirst_;
  std::vector<int> rowLast_;
  // Grows rowFirst_ and rowLast_ to at least `rows` rows, the new ones empty.
  void HoldRows(std::size_t rows);
  // Per row of the bitmap, the first and last column a path's ellipse
  // covers there; first > last for none.
  std::vector<int> spanFirst_;
  std::vector<int> spanLast_;
  // Per row of a bitmap, columns first to last known to hold `colour`, as
  // the ellipses laid down here left it; valid while its cache key is `key`.
  // A box laid down: its top-left corner, size and pen, in pixels.
  struct LaidBox {
    long long x0 = 0, y0 = 0, width = -1, height = -1;
    int penWidth = 0;
    bool operator==(const LaidBox&) const = default;
  };
  struct Coverage {
    qint64 key = 0;
    Colour colour = 0;
    std::vector<long long> first, last;
    // The last ellipse laid down in `colour`, the write that `key` follows.
    LaidBox lastBox;
    // Whether every row is known to hold `colour` in all `columns` columns.
    [[nodiscard]] bool Whole(long long columns) const;
  };
  // What is known of `bitmap` in `colour`, or null when it is out of date.
  Coverage* FindKnown(const QImage& bitmap, Colour colour);
  // The same, or a fresh record knowing nothing. Set its key and its last
  // box once done writing.
  Coverage& KnownOf(const QImage& bitmap, Colour colour);
  // Lays down columns first to last (inclusive, within the picture) of row
  // y in `pixel`, the colour of `known`, leaving out what it holds already;
  // the picture's pixels from `bits`, `stride` pixels a row.
  // Inlined: it is called for every row of every disc.
  [[gnu::always_inline]] static inline void FillRow(QRgb* bits, qsizetype stride, Coverage& known, long long y,
                                                    long long first, long long last, QRgb pixel);
  std::array<Coverage, 4> coverage_;
  std::size_t nextCoverage_ = 0;
};

}  // namespace norvo
