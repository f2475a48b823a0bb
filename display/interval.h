#pragma once

namespace norvo {

// A closed range of reals with an emptiness flag; a non-empty interval has
// inf <= sup.
class interval {
 public:
  // Empty, both bounds at -999.
  interval() = default;
  // [min(a, b), max(a, b)], not empty; a == b gives a zero-width interval.
  interval(double a, double b);

  // -1 for an empty interval, else sup - inf.
  double Width() const;

  double inf = -999.0;
  double sup = -999.0;
  bool empty = true;
};

}  // namespace norvo
