// auv.txt of any content: the reader never fails on content, and the world
// it builds keeps its lists and counts consistent.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "sim/auv.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvo::fuzz;
  const std::filesystem::path file = ScratchFolder() / "auv.txt";
  WriteFile(file, AsText(data, size));
  const norvo::auv world(file);
  Require(world.xa.size() == world.ya.size() && world.xa.size() == world.xb.size() &&
              world.xa.size() == world.yb.size(),
          "wall lists of one length");
  Require(world.cx.size() == world.cy.size() && world.cx.size() == world.r.size(), "circle lists of one length");
  Require(world.nbWalls == static_cast<int>(world.xa.size()), "nbWalls counts the walls");
  Require(world.nbCircles < 0 ? world.cx.empty() : world.nbCircles == static_cast<int>(world.cx.size()),
          "nbCircles counts the circles");
  return 0;
}
