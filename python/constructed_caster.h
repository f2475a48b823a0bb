#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <utility>

namespace norvo {

// pybind11's caster of a bound class, refusing with TypeError an instance
// whose C++ object was never made: one that `cls.__new__(cls)` made
// without __init__, or whose __setstate__ raised. pybind11 itself would
// hand the call memory that it allocated and never constructed. Each bound
// class takes it as its caster, before any use of the class in a binding:
//   template <> class pybind11::detail::type_caster<T> : public norvo::ConstructedCaster<T> {};
template <typename T>
class ConstructedCaster : public pybind11::detail::type_caster_base<T> {
 public:
  bool load(pybind11::handle source, bool convert) {
    return this->template load_impl<ConstructedCaster>(source, convert);
  }

  // Called by load_impl with the instance's C++ part.
  void load_value(pybind11::detail::value_and_holder&& held) {
    if (!held.holder_constructed()) {
      const std::string name = pybind11::str(pybind11::handle(reinterpret_cast<PyObject*>(held.inst)).get_type().attr("__name__"));
      throw pybind11::type_error("this " + name + " was never initialised: it was made by " + name +
                                 ".__new__ without __init__, or its __setstate__ failed");
    }
    pybind11::detail::type_caster_base<T>::load_value(std::move(held));
  }
};

}  // namespace norvo
