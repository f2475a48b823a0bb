/*
 * Brings the array arguments of a vectorised function to one shape. Each argument is first
 * converted to doubles, numpy then works out the common shape, and an input that already has it is
 * kept while others are written out in full. Separate helpers shape the result and read the thread
 * count.
 */
#include "python/broadcast_input.h"

#include <algorithm>
#include <thread>

namespace py = pybind11;

namespace norvo {

long long BroadcastDoubles::size() const {
  // Starting from 1 makes operands that are all scalars one point, while any extent of 0 gives no
  // points.
  long long count = 1;
  for (const py::ssize_t extent : shape) count *= extent;
  return count;
}

BroadcastDoubles Broadcast(const std::vector<std::pair<py::handle, const char*>>& arguments) {
  std::vector<DoubleArray> inputs;
  std::string names;
  std::string shapes;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto& [value, name] = arguments[i];
    inputs.push_back(AsDoubleArray(value, name, "an array or a number"));
    // "xs and ys", "x, y and theta".
    const char* between = i == 0 ? "" : i + 1 == arguments.size() ? " and " : ", ";
    names += between + std::string(name);
    shapes += between + ShapeText(inputs.back());
  }
  const py::module_ numpy = py::module_::import("numpy");
  py::list shapesList;
  for (const DoubleArray& input : inputs) shapesList.append(input.attr("shape"));
  py::object shape;
  try {
    shape = numpy.attr("broadcast_shapes")(*shapesList);
  } catch (const py::error_already_set& error) {
    // Other exceptions, such as MemoryError, go on unchanged.
    if (!error.matches(PyExc_ValueError)) throw;
    throw py::value_error(names + " do not broadcast to one shape; got " + shapes);
  }
  BroadcastDoubles result;
  for (const py::handle extent : shape) result.shape.push_back(extent.cast<py::ssize_t>());
  for (DoubleArray& input : inputs) {
    // The number of dimensions is compared first, as std::equal reads as many extents of the input
    // as the result has.
    const bool same = input.ndim() == static_cast<py::ssize_t>(result.shape.size()) &&
                      std::equal(result.shape.begin(), result.shape.end(), input.shape());
    if (same) {
      result.arrays.push_back(std::move(input));
    } else {
      // A copy of the broadcast view: every point's operands side by side.
      result.arrays.push_back(DoubleArray::ensure(numpy.attr("broadcast_to")(input, shape)));
    }
  }
  return result;
}

py::object UfuncResult(const py::array& result) {
  if (result.ndim() == 0) return result.attr("__getitem__")(py::tuple());
  return result;
}

unsigned ThreadsFrom(py::handle threads) {
  if (threads.is_none()) return std::max(1u, std::thread::hardware_concurrency());
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(threads.ptr()));
  if (!index) {
    PyErr_Clear();
    throw py::type_error("threads must be a whole number of 1 or more, or None");
  }
  int overflow = 0;
  // Beyond the range of long long the value is just -1, so overflow is looked at before it: 2**70
  // is capped at 65536 like 100000, while -2**70 is refused.
  const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (overflow < 0 || (overflow == 0 && value < 1)) {
    throw py::value_error("threads must be 1 or more, or None; got " + std::string(py::str(index)));
  }
  // More threads than points per thread allow are not started anyway.
  constexpr long long kMost = 1 << 16;
  return static_cast<unsigned>(overflow > 0 || value > kMost ? kMost : value);
}

}  // namespace norvo
