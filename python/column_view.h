#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <vector>

namespace norvo {

// A column of `owner` as a read-only float64 array that shares its memory
// and keeps `owner` alive: the record behind it gives other things too (the
// log, a pickle), which an edited column would no longer match.
pybind11::array ColumnView(const std::vector<double>& values, const pybind11::object& owner);

}  // namespace norvo
