// controller.txt of any content: the reader never fails on content, and
// the list it builds keeps its fields of one length, within the count the
// file announced.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "sim/scenario/controller_file.h"
#include "sim/scenario/reading_trace.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvo::fuzz;
  const std::filesystem::path file = ScratchFolder() / "controller.txt";
  WriteFile(file, AsText(data, size));
  norvo::ReadingTrace trace;
  trace.onLine = [](const norvo::TracedLine&) {};
  const norvo::controller commands = norvo::ReadControllerFile(file, &trace);
  const std::size_t n = commands.kinds.size();
  Require(commands.p1.size() == n && commands.p2.size() == n && commands.p3.size() == n, "fields of one length");
  Require(trace.itemsRead == static_cast<int>(n) && static_cast<long long>(n) <= std::max(trace.announced, 0),
          "no more commands than the file announced");
  Require(commands.current == 0 && commands.elapsed == 0.0, "a new list starts at its first command");
  return 0;
}
