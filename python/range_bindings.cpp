/*
 * Answers range queries from Python over whole arrays of points. Both functions read the thread
 * count, broadcast the positions, allocate results of the broadcast shape and take raw pointers
 * while they hold the GIL, then let RangeQuery fill the results without it. Nearest does the same
 * as Ranges with four outputs instead of one.
 */
#include "python/range_bindings.h"

#include <pybind11/numpy.h>

#include "python/broadcast_input.h"

namespace py = pybind11;

namespace norvo {

const char* const kRangesDoc = R"(The noise-free range at every point, as the sensor measures it before its noise.

The distance to the nearest wall segment or circle boundary (the inside
of a circle is free space: its centre is a radius away), with the
sensor's own functions and spatial index: ranges(run.mx, run.my) plus the
noise term of each step is run.d, bit for bit.

Parameters
----------
xs, ys : array_like of float
    Positions in world units; they broadcast against each other as a
    numpy ufunc's operands do (ranges(xs, 0.0)).
threads : int or None, optional
    The most threads to share a call among; None (the default) for every
    core. A call of fewer than 32,768 points a thread uses fewer; the
    results do not depend on it.

Returns
-------
ndarray of float64
    Of the broadcast shape (a numpy scalar for scalar operands), in world
    units; +inf in a world without walls and circles, and where every
    distance is NaN (a NaN position).)";

const char* const kNearestDoc = R"(The range at every point and where it comes from: the nearest point and item.

Parameters
----------
xs, ys : array_like of float
    Positions in world units; they broadcast as in ranges.
threads : int or None, optional
    As in ranges.

Returns
-------
d : ndarray of float64
    The range, equal to ranges(xs, ys) bit for bit; world units.
px, py : ndarray of float64
    The point of the nearest wall or circle boundary that is d away: the
    foot of the perpendicular on a wall, else its nearer end; on a
    circle, the point towards (x, y) (for a negative radius, the far side;
    at the centre itself, the point at +x). NaN where d is +inf.
item : ndarray of int64
    The nearest item's index: walls first, then circles, each in file
    order (wall i is i, circle i is len(walls) + i). Of items as near,
    the first; -1 where d is +inf.

All four have the broadcast shape (numpy scalars for scalar operands).)";

py::object Ranges(const RangeQuery& query, py::handle xs, py::handle ys, py::handle threads) {
  const unsigned shares = ThreadsFrom(threads);
  const BroadcastDoubles in = Broadcast({{xs, "xs"}, {ys, "ys"}});
  // Allocated here because creating an array needs the GIL.
  py::array_t<double> out = in.Result();
  const double* x = in[0];
  const double* y = in[1];
  double* d = out.mutable_data();
  const long long count = in.size();
  {
    py::gil_scoped_release release;
    // Writes straight into the result array. With 100,000 points and at least 3 threads allowed,
    // 100,000 / 32,768 gives 3 shares of 33,334, 33,334 and 33,332 points, the first of them done
    // on this thread. The workers are joined before the call returns, so `in` and `out` outlive
    // every use of their pointers.
    query.AtEach(x, y, d, count, shares);
  }
  return UfuncResult(out);
}

py::object Nearest(const RangeQuery& query, py::handle xs, py::handle ys, py::handle threads) {
  const unsigned shares = ThreadsFrom(threads);
  const BroadcastDoubles in = Broadcast({{xs, "xs"}, {ys, "ys"}});
  // The trailing underscore in py_ keeps the name apart from the namespace alias py, which is
  // still needed below.
  py::array_t<double> d = in.Result(), px = in.Result(), py_ = in.Result();
  // Indices are stored as integers, so this result names its element type instead of taking the
  // default of double.
  py::array_t<long long> item = in.Result<long long>();
  const double* x = in[0];
  const double* y = in[1];
  double* pd = d.mutable_data();
  double* ppx = px.mutable_data();
  double* ppy = py_.mutable_data();
  long long* pitem = item.mutable_data();
  const long long count = in.size();
  {
    py::gil_scoped_release release;
    // One search per point fills all four outputs, so the distance, the point and the item of an
    // entry always belong together.
    query.NearestEach(x, y, pd, ppx, ppy, pitem, count, shares);
  }
  // The order of this tuple is the (d, px, py, item) that callers unpack. Each result is converted
  // on its own, so scalar operands give four scalars.
  return py::make_tuple(UfuncResult(d), UfuncResult(px), UfuncResult(py_), UfuncResult(item));
}

}  // namespace norvo
