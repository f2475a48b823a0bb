#pragma once

#include <memory>
#include <new>
#include <string>

namespace norvo {

// A std::bad_alloc that names what needed the memory ("map.pgm: out of
// memory for 100000000 cells"), so that a caller that reports it tells more
// than "std::bad_alloc" and one that catches std::bad_alloc still does.
class OutOfMemory : public std::bad_alloc {
 public:
  // The message's few bytes are taken where a large allocation failed.
  explicit OutOfMemory(const std::string& message);
  const char* what() const noexcept override;

 private:
  // Shared, so that copying the exception cannot throw.
  std::shared_ptr<const std::string> message_;
};

// What a std::bad_alloc is told as: an OutOfMemory's own message, or "out
// of memory" followed by `where` (" at step 12", or empty).
std::string OutOfMemoryMessage(const std::bad_alloc& error, const std::string& where = {});

}  // namespace norvo
