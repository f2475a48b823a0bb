#pragma once

#include <string>

#include "bag/bag_module_entry.h"

namespace norvo {

// The bag module's factory, or why there is none.
struct LoadedBagModule {
  BagWriterFactory factory = nullptr;
  // "--export bag needs the ROS bag support, ..." with the loader's reason;
  // empty when `factory` is set.
  std::string error;
};

// Opens the bag module (norvo-simu-bag.so) for --export bag: in the
// program's private library folder, found from the program's own path
// (/proc/self/exe, never the current folder), else beside the program, as
// in the build folder. The module stays loaded to the process's end, so
// the factory and what it makes stay valid; opened again it is the same.
LoadedBagModule LoadBagModule();

}  // namespace norvo
