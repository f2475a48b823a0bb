/*
 * Carries a message inside the exception and recovers it later through a plain std::bad_alloc
 * reference.
 */
#include "sim/out_of_memory.h"

namespace norvo {

OutOfMemory::OutOfMemory(const std::string& message) : message_(std::make_shared<const std::string>(message)) {}

const char* OutOfMemory::what() const noexcept { return message_->c_str(); }

std::string OutOfMemoryMessage(const std::bad_alloc& error, const std::string& where) {
  // The pointer cast gives null on a mismatch, where a reference cast would throw.
  if (const auto* named = dynamic_cast<const OutOfMemory*>(&error)) return named->what();
  return "out of memory" + where;
}

}  // namespace norvo
