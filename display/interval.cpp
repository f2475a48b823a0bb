/*
 * Puts bounds in order and measures their distance.
 */
#include "display/interval.h"

namespace norvo {

interval::interval(double a, double b) : inf(a < b ? a : b), sup(a < b ? b : a), empty(false) {}

// -1 keeps empty distinct from zero-width.
double interval::Width() const { return empty ? -1.0 : sup - inf; }

}  // namespace norvo
