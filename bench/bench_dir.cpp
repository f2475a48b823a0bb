#include "bench/bench_dir.h"

#include <stdlib.h>

#include <cerrno>

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace norvo {

BenchDir::BenchDir(const std::string& name) {
  // A unique name, so that two benchmark runs at once do not share a folder.
  std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a folder in " + pattern);
  }
  path_ = pattern;
}

BenchDir::~BenchDir() {
  std::error_code ignored;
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
  for (int i = 0; i < circles; ++i) world << (i % 19) - 9 << " " << (i % 17) - 8 << " 0.3\n";
  for (int i = circles; i < obstacles; ++i) world << -9 + i % 18 << " -9 " << -8 + i % 18 << " 9\n";
  std::ofstream(path_ / "controller.txt") << "1\ng 5 5 0\n";
}

}  // namespace norvo
