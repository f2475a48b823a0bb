#include "app/batch/bag_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace norvo {

#ifdef NORVO_BAG_MODULE_FROM_BIN

namespace {

constexpr char kSupport[] = "--export bag needs the ROS bag support, which could not be loaded: ";

}  // namespace

LoadedBagModule LoadBagModule() {
  LoadedBagModule loaded;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    loaded.error = kSupport + std::string("cannot find the program's own path: ") + error.message();
    return loaded;
  }
  const std::filesystem::path installed =
      (program.parent_path() / NORVO_BAG_MODULE_FROM_BIN / NORVO_BAG_MODULE_NAME).lexically_normal();
  const std::filesystem::path beside = program.parent_path() / NORVO_BAG_MODULE_NAME;
  // Where neither is there, the error names the installed place.
  const std::filesystem::path& module =
      !std::filesystem::exists(installed, error) && std::filesystem::exists(beside, error) ? beside : installed;
  // Every symbol bound now, so that a library missing its part fails here
  // and not in a run; never closed.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loaded.error = kSupport + std::string(dlerror());
    return loaded;
  }
  dlerror();
  void* factory = dlsym(handle, kBagWriterFactory);
  if (factory == nullptr) {
    const char* reason = dlerror();
    loaded.error = kSupport + std::string(reason != nullptr ? reason : "its entry is null");
    return loaded;
  }
  loaded.factory = reinterpret_cast<BagWriterFactory>(factory);
  return loaded;
}

#else

LoadedBagModule LoadBagModule() {
  return LoadedBagModule{nullptr,
                         "--export bag needs the ROS bag support, which this norvo-simu was built without "
                         "(librosbag-storage-dev and the ROS message packages)"};
}

#endif

}  // namespace norvo
