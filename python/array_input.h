#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace norvo {

// Python input as doubles, for the module's arguments. Any array-like of
// real numbers is taken: float32, integers, booleans and non-contiguous
// arrays are converted. Errors name the argument and the shape it must
// have: TypeError for what is no array of real numbers (complex, strings,
// datetimes, None among objects), ValueError for a wrong shape.
using DoubleArray = pybind11::array_t<double, pybind11::array::c_style | pybind11::array::forcecast>;

DoubleArray AsDoubleArray(pybind11::handle value, const std::string& name, const std::string& expected);

// The rows of an (n, width) array as `width` columns of n entries. None
// and an empty sequence are no rows.
std::vector<std::vector<double>> TableColumns(pybind11::handle value, const std::string& name, int width,
                                              const std::string& expected);

// "(3,)", "(2, 4)".
std::string ShapeText(const pybind11::array& array);

// A real Python or numpy number as a double; TypeError naming `name`
// otherwise (a complex number, a string, a datetime).
double AsDouble(pybind11::handle value, const std::string& name);

}  // namespace norvo
