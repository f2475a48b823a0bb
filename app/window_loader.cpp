/*
 * Opens the window module and calls its entry, cast to its real type, for the table; a failed
 * opening returns the loader's reason instead.
 */
#include "app/window_loader.h"

#include "app/common/program_module.h"

namespace norvo {

LoadedWindowModule LoadWindowModule() {
  const ModuleEntry opened = OpenProgramModule(NORVO_WINDOW_MODULE_NAME, kWindowModuleEntry);
  if (opened.entry == nullptr) {
    return LoadedWindowModule{
        nullptr, "the window could not be loaded: " + opened.error + " (--batch and --check need no window)"};
  }
  return LoadedWindowModule{reinterpret_cast<WindowModuleEntry>(opened.entry)(), {}};
}

}  // namespace norvo
