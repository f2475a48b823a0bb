/*
 * Exports one C function that returns a constant table of two function pointers.
 */
#include "app/window/window_module_entry.h"

extern "C" __attribute__((visibility("default"))) const norvo::WindowModule* norvo_simu_window_v1() {
  static constexpr norvo::WindowModule kModule{&norvo::RunWindow, &norvo::ShowStartUpError};
  return &kModule;
}
