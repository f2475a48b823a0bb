#include "sim/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "sim/file_error.h"
#include "sim/out_of_memory.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

// What a step threw, as the run's outcome tells it: a file's error keeps
// its kind and file, memory is memory whatever names it.
TEST(Error, OfAnExceptionKeepsItsKindFileAndMessage) {
  const Error unreadable = SystemError(ErrorKind::kRead, "cannot read", "auv.txt", EISDIR);
  EXPECT_EQ(unreadable, (Error{ErrorKind::kRead, "auv.txt", "cannot read auv.txt: Is a directory"}));
  EXPECT_EQ(ErrorOf(FileError(unreadable)), unreadable);
  EXPECT_EQ(ErrorOf(std::bad_alloc()), (Error{ErrorKind::kOutOfMemory, "", std::bad_alloc().what()}));
  EXPECT_EQ(ErrorOf(OutOfMemory("out of memory for 9 cells")),
            (Error{ErrorKind::kOutOfMemory, "", "out of memory for 9 cells"}));
  EXPECT_EQ(ErrorOf(std::logic_error("odd")), (Error{ErrorKind::kOther, "", "odd"}));
}

}  // namespace
}  // namespace norvo
