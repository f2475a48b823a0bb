/*
 * Finds a shared object from the running program's own path, loads it and looks up one entry in
 * it. A failure on the way leaves `entry` null and puts its reason in `error`.
 */
#include "app/common/program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace norvo {

ModuleEntry OpenProgramModule(const std::string& name, const char* entry) {
  ModuleEntry opened;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    opened.error = "cannot find the program's own path: " + error.message();
    return opened;
  }
  const std::filesystem::path installed = (program.parent_path() / NORVO_MODULE_FROM_BIN / name).lexically_normal();
  const std::filesystem::path beside = program.parent_path() / name;
  // The place beside the program is used only when the installed one is missing and it is not.
  const std::filesystem::path& module =
      !std::filesystem::exists(installed, error) && std::filesystem::exists(beside, error) ? beside : installed;
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    opened.error = dlerror();
    return opened;
  }
  // Clears any older error, so that dlerror after a null dlsym tells a failed lookup from a symbol
  // whose value is null.
  dlerror();
  opened.entry = dlsym(handle, entry);
  if (opened.entry == nullptr) {
    const char* reason = dlerror();
    opened.error = reason != nullptr ? reason : "its entry is null";
  }
  return opened;
}

}  // namespace norvo
