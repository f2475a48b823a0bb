/*
 * Makes temporary folders holding an auv.txt and a controller.txt for benchmarks to load. The
 * constructor creates the folder, a writer method fills it and the destructor deletes it. Each
 * writer replaces both files, so the last call decides the world. RandomWorld also serves alone,
 * as lists in memory.
 */
#include "bench/bench_dir.h"

#include <stdlib.h>

#include <cerrno>

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace norvo {

RandomWorld::RandomWorld(int objects, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> place(-100.0, 100.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // An odd count gives the extra object to the walls: 5 makes 2 circles and 3 walls.
  const int circles = objects / 2;
  for (int i = 0; i < circles; ++i) {
    cx.push_back(place(random));
    cy.push_back(place(random));
    r.push_back(unit(random));
  }
  for (int i = circles; i < objects; ++i) {
    // The order of the draws is part of the world: swapping two changes what a seed gives.
    const double x = place(random);
    const double y = place(random);
    xa.push_back(x);
    ya.push_back(y);
    xb.push_back(x + 2.0 * unit(random) - 1.0);
    yb.push_back(y + 2.0 * unit(random) - 1.0);
  }
}

BenchDir::BenchDir(const std::string& name) {
  // A unique name, so that two benchmark runs at once do not share a folder.
  std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a folder in " + pattern);
  }
  path_ = pattern;
}

BenchDir::~BenchDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void BenchDir::CopyDefault() const {
  const std::filesystem::path scenario = std::filesystem::path(NORVO_SOURCE_DIR) / "examples/default";
  for (const char* name : {"auv.txt", "controller.txt"}) {
    std::filesystem::copy_file(scenario / name, path_ / name, std::filesystem::copy_options::overwrite_existing);
  }
}

void BenchDir::WriteWorld(int obstacles) const {
  std::ofstream world(path_ / "auv.txt");
  const int circles = obstacles / 2;
  world << "0 0 0 0.2\n" << circles << "\n";
  // 19 and 17 share no factor, so centres repeat only after 323 circles.
  for (int i = 0; i < circles; ++i) world << (i % 19) - 9 << " " << (i % 17) - 8 << " 0.3\n";
  // With 10 obstacles the first wall has i = 5 and runs from (-4, -9) to (-3, 9).
  for (int i = circles; i < obstacles; ++i) world << -9 + i % 18 << " -9 " << -8 + i % 18 << " 9\n";
  std::ofstream(path_ / "controller.txt") << "1\ng 5 5 0\n";
}

void BenchDir::WriteRandomWorld(int objects, unsigned seed) const {
  const RandomWorld world(objects, seed);
  std::FILE* file = std::fopen((path_ / "auv.txt").c_str(), "w");
  if (file == nullptr) throw std::runtime_error("cannot write auv.txt");
  std::fprintf(file, "0 0 0 0.2\n%zu\n", world.cx.size());
  for (std::size_t i = 0; i < world.cx.size(); ++i) {
    // Seventeen significant digits let each double read back exactly.
    std::fprintf(file, "%.17g %.17g %.17g\n", world.cx[i], world.cy[i], world.r[i]);
  }
  for (std::size_t i = 0; i < world.xa.size(); ++i) {
    std::fprintf(file, "%.17g %.17g %.17g %.17g\n", world.xa[i], world.ya[i], world.xb[i], world.yb[i]);
  }
  std::fclose(file);
  std::ofstream(path_ / "controller.txt") << "1\ng 50 50 0\n";
}

}  // namespace norvo
