#pragma once

#include <vector>

namespace norvo {

// The fill of an ellipse as Qt's raster engine lays it down when the box is
// too large for its midpoint route: the outline as four cubic Béziers,
// flattened by halving each into at most 512 chords, the chords in 26.6
// fixed point, scan-converted aliased at each row's centre with the
// odd-even rule. Only the chords that come near the picture are worked
// out: a part of a curve whose control points all lie well away from it is
// replaced by its chord, which crosses the picture's rows as often, and
// the same way, as the chords it stands for. The cost is that of the
// picture's rows and the curves' depth, whatever the size of the box.
//
// The pen's outline, drawn by Qt from its own coarser halving, is not
// rasterised here: OutlineShows says whether it can add to the fill, and
// OutlineNearPicture gives the chords to hand Qt in place of the whole
// outline.
class PathEllipse {
 public:
  // The box's smallest side, in pixels, for which Qt takes this route: its
  // rectangle, one pixel narrower than the box, is then 2^23 - 1 or more
  // across, the limit of Qt's raster coordinates.
  static constexpr long long kMinSide = 1LL << 23;

  // The rectangle Qt is handed: left, top, width and height in pixels.
  PathEllipse(double x, double y, double width, double height);

  // The filled columns of rows 0 to rows - 1 of a picture `columns` wide:
  // first[r] to last[r] inclusive, first[r] > last[r] for none. False, with
  // the rows undefined, when some row holds more than one span.
  bool FillRows(int columns, int rows, std::vector<int>& first, std::vector<int>& last) const;

  // Whether a one-pixel outline drawn along the curves, halved as Qt's
  // cosmetic pen halves them, can set a pixel of the picture that the fill
  // of rows `first`/`last` (as FillRows leaves them) does not: false only
  // when every pixel near its chords within the picture is filled.
  bool OutlineShows(int columns, const std::vector<int>& first, const std::vector<int>& last) const;

  // A point of the pen's path, in pixels.
  struct Vertex {
    double x, y;
  };
  // The chords of that outline in Qt's order, from the right-hand end
  // round and back to it, as a closed path's vertices (the last equal to
  // the first), for a picture `columns` by `rows`; but a part of a curve
  // whose control points all lie more than a few pixels beyond the bounds
  // Qt clips the pen's lines to stands as one chord: every chord there is
  // clipped away whole, which changes nothing but to forget the last pixel
  // drawn, as the one chord does. False, with `vertices` undefined, where
  // that would not be Qt's drawing: when the last curve's closing arm,
  // from which Qt's pen takes the direction a closed path starts with, or
  // the chord standing for it comes near the picture.
  bool OutlineNearPicture(int columns, int rows, std::vector<Vertex>& vertices) const;

 private:
  struct Curve {
    double x1, y1, x2, y2, x3, y3, x4, y4;
  };
  Curve curves_[4];
};

}  // namespace norvo
