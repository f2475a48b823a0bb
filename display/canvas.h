#pragma once

#include "display/colour.h"

namespace norvo {

class EllipseStamps;
class ImageControl;

// Pen styles; only solid is ever used.
inline constexpr int kPenSolid = 0;

// The drawing surface of an image control, rasterised without antialiasing
// as a classic canvas does. The pen and the brush keep their settings
// between calls; every shape reads them as they stand.
// Note that boxes exclude their right and bottom edges: the box (left, top,
// right, bottom) covers columns left to right - 1 and rows top to bottom - 1,
// and corners given in either order describe the same box.
class Canvas {
 public:
  struct Pen {
    Colour colour = kBlack;
    int width = 1;  // pixels
    int style = kPenSolid;
    bool operator==(const Pen&) const = default;
  };
  struct Brush {
    Colour colour = kWhite;
    bool operator==(const Brush&) const = default;
  };
  // Everything that carries over from one call to the next.
  struct State {
    Pen pen;
    Brush brush;
    int penX = 0;
    int penY = 0;
    bool operator==(const State&) const = default;
  };

  explicit Canvas(ImageControl& control) : control_(control) {}

  Pen pen;
  Brush brush;
  // When set, an ellipse whose pen and brush are of one colour is laid
  // down from these recordings where they can give its pixels, and drawn
  // by Qt otherwise. Not part of the state that carries over.
  EllipseStamps* stamps = nullptr;
  // When false, the shapes move the pen as they would but paint nothing
  // and create no bitmap: for the state a drawing leaves, without its cost.
  bool paints = true;
  // When true, a shape that lies far enough outside the picture to leave
  // no pixel on it is not handed to Qt at all (most of a large world lies
  // outside the views). False draws everything through Qt, for comparison.
  bool culls = true;

  // Filled with the brush and outlined with the pen. The one rectangle the
  // views draw is the clearing of a whole picture, outline and fill of one
  // colour over every pixel, which is a plain fill; that is all this
  // supports: a box that does not cover the picture, or pen and brush
  // colours that differ, throw std::logic_error. An empty box draws nothing.
  void Rectangle(int left, int top, int right, int bottom);
  // The ellipse inscribed in the box, filled with the brush and outlined with the pen.
  void Ellipse(int left, int top, int right, int bottom);
  void MoveTo(int x, int y);
  // A line from the pen position to (x, y), which becomes the pen position.
  // The end pixel is left out; a wide pen has round ends.
  void LineTo(int x, int y);

  State SavedState() const { return State{pen, brush, penX_, penY_}; }
  void RestoreState(const State& state);

 private:
  ImageControl& control_;
  int penX_ = 0;
  int penY_ = 0;
};

}  // namespace norvo
