#pragma once

#include <new>
#include <string>

#include "sim/out_of_memory.h"

namespace norvo {

// work(); a plain std::bad_alloc out of it is thrown again as
// OutOfMemory("out of memory " + what()), `what` asked only then. An
// OutOfMemory, which pybind11 raises as MemoryError with its message, goes
// on as it is.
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
