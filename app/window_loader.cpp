#include "app/window_loader.h"

#include "app/common/program_module.h"

namespace norvo {

LoadedWindowModule LoadWindowModule() {
  const ModuleEntry opened = OpenProgramModule(NORVO_WINDOW_MODULE_NAME, kWindowModuleEntry);
  const auto entry = reinterpret_cast<WindowModuleEntry>(opened.entry);
  const WindowModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr) {
    return LoadedWindowModule{
        nullptr, "the window could not be loaded: " + (opened.error.empty() ? "its entry gave no table" : opened.error) +
                     " (--batch and --check need no window)"};
  }
  return LoadedWindowModule{module, {}};
}

}  // namespace norvo
