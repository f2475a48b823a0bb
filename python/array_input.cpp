#include "python/array_input.h"

namespace py = pybind11;

namespace norvo {
namespace {

// numpy's kinds of real numbers: bool, signed and unsigned integers,
// floats. A complex array would lose its imaginary part, a string array
// would be parsed and a datetime array read as counts of its unit: what
// is no array of numbers is refused, as for any other object.
bool RealKind(char kind) { return kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f'; }

std::string TypeName(py::handle value) { return py::str(py::type::handle_of(value).attr("__name__")); }

// Of an array of Python objects, whether each is a real number (an int, a
// float, a numpy real, a Fraction): None and strings are not.
bool HoldsRealNumbers(const py::array& objects) {
  const py::object real = py::module_::import("numbers").attr("Real");
  for (const py::handle item : objects.attr("flat")) {
    if (PyUnicode_Check(item.ptr()) || PyBytes_Check(item.ptr()) || !py::isinstance(item, real)) return false;
  }
  return true;
}

}  // namespace

DoubleArray AsDoubleArray(py::handle value, const std::string& name, const std::string& expected) {
  const auto refuse = [&](const std::string& got) {
    return py::type_error(name + " must be an array of numbers, " + expected + "; got " + got);
  };
  py::array array;
  if (py::isinstance<py::array>(value)) {
    array = py::reinterpret_borrow<py::array>(value);
  } else {
    // A nested list of unequal lengths is no array at all.
    try {
      array = py::module_::import("numpy").attr("asarray")(value);
    } catch (const py::error_already_set&) {
      throw refuse(TypeName(value));
    }
  }
  const char kind = array.dtype().kind();
  if (!RealKind(kind) && !(kind == 'O' && HoldsRealNumbers(array))) {
    const bool givenArray = py::isinstance<py::array>(value);
    throw refuse(givenArray ? "an array of " + std::string(py::str(array.dtype().attr("name"))) : TypeName(value));
  }
  DoubleArray doubles = DoubleArray::ensure(array);
  if (!doubles) {
    PyErr_Clear();
    throw refuse(TypeName(value));
  }
  return doubles;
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
  const auto refuse = [&] { return py::type_error(name + " must be a number; got " + TypeName(value)); };
  if (PyFloat_CheckExact(value.ptr())) return PyFloat_AS_DOUBLE(value.ptr());
  // A numpy scalar converts as its array would: a complex one would drop
  // its imaginary part.
  if (PyComplex_Check(value.ptr())) throw refuse();
  if (py::hasattr(value, "dtype") && !RealKind(value.attr("dtype").attr("kind").cast<std::string>().at(0))) throw refuse();
  const double result = PyFloat_AsDouble(value.ptr());
  if (result == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    throw refuse();
  }
  return result;
}

}  // namespace norvo
