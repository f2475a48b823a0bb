/*
 * Wraps a vector as a numpy array without copying: the owner becomes its base, and writing is
 * switched off.
 */
#include "python/column_view.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace norvo {

py::array ColumnView(const std::vector<double>& values, const py::object& owner) {
  py::array_t<double> view(static_cast<py::ssize_t>(values.size()), values.data(), owner);
  view.attr("setflags")("write"_a = false);
  return view;
}

}  // namespace norvo
