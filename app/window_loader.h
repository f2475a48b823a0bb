#pragma once

#include <string>

#include "app/window/window_module_entry.h"

namespace norvo {

// The window module's table, or why there is none.
struct LoadedWindowModule {
  const WindowModule* module = nullptr;
  // "the window could not be loaded: ..." with the loader's reason; empty
  // when `module` is set.
  std::string error;
};

// Opens the window module (norvo-simu-window.so) where the program's
// modules are (OpenProgramModule).
LoadedWindowModule LoadWindowModule();

}  // namespace norvo
