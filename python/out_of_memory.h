#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace norvo {

// Memory that ran out, told with what needed it: "out of memory after
// 1234567 steps of the run". A std::bad_alloc, which pybind11 raises as
// MemoryError with this message.
class OutOfMemory : public std::bad_alloc {
 public:
  explicit OutOfMemory(const std::string& what) : what_(what) {}
  const char* what() const noexcept override { return what_.what(); }

 private:
  // Copied without throwing, as an exception must be.
  std::runtime_error what_;
};

// work(); a plain std::bad_alloc out of it is thrown again as
// OutOfMemory("out of memory " + what()), `what` asked only then.
template <typename What, typename Work>
decltype(auto) NamingOutOfMemory(const What& what, Work&& work) {
  try {
    return work();
  } catch (const OutOfMemory&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("out of memory " + what());
  }
}

}  // namespace norvo
