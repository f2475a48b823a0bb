#pragma once

#include <pybind11/pybind11.h>

#include "python/range_query.h"

namespace norvo {

// scenario.ranges(xs, ys, threads): the noise-free range at every point.
pybind11::object Ranges(const RangeQuery& query, pybind11::handle xs, pybind11::handle ys, pybind11::handle threads);
extern const char* const kRangesDoc;

// scenario.nearest(xs, ys, threads): (d, px, py, item) at every point.
pybind11::object Nearest(const RangeQuery& query, pybind11::handle xs, pybind11::handle ys, pybind11::handle threads);
extern const char* const kNearestDoc;

}  // namespace norvo
