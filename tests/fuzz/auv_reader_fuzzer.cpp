// auv.txt of any content: the reader never fails on content, and the world
// it builds keeps its lists of one length, within the circle count the
// file announced.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "sim/scenario/auv_file.h"
#include "sim/scenario/reading_trace.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvo::fuzz;
  const std::filesystem::path file = ScratchFolder() / "auv.txt";
  WriteFile(file, AsText(data, size));
  norvo::ReadingTrace trace;
  trace.onLine = [](const norvo::TracedLine&) {};
  const norvo::auv world = norvo::ReadAuvFile(file, &trace);
  Require(world.xa.size() == world.ya.size() && world.xa.size() == world.xb.size() &&
              world.xa.size() == world.yb.size(),
          "wall lists of one length");
  Require(world.cx.size() == world.cy.size() && world.cx.size() == world.r.size(), "circle lists of one length");
  Require(trace.itemsRead == world.circleCount() && world.circleCount() <= std::max(trace.announced, 0),
          "no more circles than the file announced");
  return 0;
}
