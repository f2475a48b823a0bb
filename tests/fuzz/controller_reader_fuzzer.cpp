// controller.txt of any content: the reader never fails on content, and
// the list it builds keeps its fields and count consistent.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "sim/controller.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvo::fuzz;
  const std::filesystem::path file = ScratchFolder() / "controller.txt";
  WriteFile(file, AsText(data, size));
  const norvo::controller commands(file);
  const std::size_t n = commands.kinds.size();
  Require(commands.p1.size() == n && commands.p2.size() == n && commands.p3.size() == n, "fields of one length");
  Require(commands.count < 0 ? n == 0 : commands.count == static_cast<int>(n), "count counts the commands");
  Require(commands.current == 0 && commands.elapsed == 0.0, "a new list starts at its first command");
  return 0;
}
