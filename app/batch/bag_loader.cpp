/*
 * Fetches the factory that makes data.bag writers from a separately loaded module, or, in a build
 * without NORVO_BAG_MODULE_NAME, answers with a fixed error instead.
 */
#include "app/batch/bag_loader.h"

#include "app/common/program_module.h"

namespace norvo {

#ifdef NORVO_BAG_MODULE_NAME

namespace {

constexpr char kSupport[] = "--export bag needs the ROS bag support, which could not be loaded: ";

}  // namespace

LoadedBagModule LoadBagModule() {
  const ModuleEntry opened = OpenProgramModule(NORVO_BAG_MODULE_NAME, kBagWriterFactory);
  if (opened.entry == nullptr) return LoadedBagModule{nullptr, kSupport + opened.error};
  // The cast is unchecked: the module's entry must really have the BagWriterFactory signature.
  return LoadedBagModule{reinterpret_cast<BagWriterFactory>(opened.entry), {}};
}

#else

LoadedBagModule LoadBagModule() {
  return LoadedBagModule{nullptr,
                         "--export bag needs the ROS bag support, which this norvo-simu was built without "
                         "(librosbag-storage-dev and the ROS message packages)"};
}

#endif

}  // namespace norvo
