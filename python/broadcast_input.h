#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <utility>
#include <vector>

#include "python/array_input.h"

namespace norvo {

// Several array arguments of a vectorised function, broadcast against
// each other as a numpy ufunc broadcasts its operands (a scalar goes with
// any array), each as a C-ordered float64 array of the common shape.
struct BroadcastDoubles {
  std::vector<DoubleArray> arrays;
  std::vector<pybind11::ssize_t> shape;

  long long size() const;
  const double* operator[](std::size_t i) const { return arrays[i].data(); }
  // A new float64 array of the common shape, for a result.
  template <typename T = double>
  pybind11::array_t<T> Result() const {
    return pybind11::array_t<T>(shape);
  }
};

// The arguments, each with its name, for the errors: TypeError for what is
// no array of numbers, ValueError naming the shapes that do not broadcast.
BroadcastDoubles Broadcast(const std::vector<std::pair<pybind11::handle, const char*>>& arguments);

// A result as a numpy ufunc gives it: the array, or for operands that
// were all scalars, its one value as a numpy scalar.
pybind11::object UfuncResult(const pybind11::array& result);

// `threads=` of the vectorised functions: None for every core, else a
// whole number of 1 or more.
unsigned ThreadsFrom(pybind11::handle threads);

}  // namespace norvo
