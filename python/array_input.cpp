#include "python/array_input.h"

namespace py = pybind11;

namespace norvo {

DoubleArray AsDoubleArray(py::handle value, const std::string& name, const std::string& expected) {
  DoubleArray array = DoubleArray::ensure(value);
  if (!array) {
    throw py::type_error(name + " must be an array of numbers, " + expected + "; got " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))));
  }
  return array;
}

std::vector<std::vector<double>> TableColumns(py::handle value, const std::string& name, int width,
                                              const std::string& expected) {
  std::vector<std::vector<double>> columns(static_cast<std::size_t>(width));
  if (value.is_none()) return columns;
  const DoubleArray array = AsDoubleArray(value, name, expected);
  if (array.size() == 0 && array.ndim() == 1) return columns;
  if (array.ndim() != 2 || array.shape(1) != width) {
    throw py::value_error(name + " must be " + expected + "; got shape " + ShapeText(array));
  }
  const auto rows = static_cast<std::size_t>(array.shape(0));
  const double* data = array.data();
  for (int column = 0; column < width; ++column) {
    std::vector<double>& entries = columns[static_cast<std::size_t>(column)];
    entries.resize(rows);
    for (std::size_t row = 0; row < rows; ++row) entries[row] = data[row * static_cast<std::size_t>(width) + column];
  }
  return columns;
}

std::string ShapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t i = 0; i < array.ndim(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(array.shape(i));
  }
  if (array.ndim() == 1) text += ",";
  return text + ")";
}

double AsDouble(py::handle value, const std::string& name) {
  const double result = PyFloat_AsDouble(value.ptr());
  if (result == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    throw py::type_error(name + " must be a number; got " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))));
  }
  return result;
}

}  // namespace norvo
