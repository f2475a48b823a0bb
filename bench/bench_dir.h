#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace norvo {

// The lists of a world of `objects` obstacles spread at random over
// [-100, 100] on both axes, half circles of radius up to 1 and half walls
// of length up to 2, the robot at the origin; the same for the same seed.
struct RandomWorld {
  explicit RandomWorld(int objects, unsigned seed = 1);
  std::vector<double> xa, ya, xb, yb, cx, cy, r;
};

// A fresh folder under the temporary directory, named after `name`, for the
// life of the object; then it is removed with what the run left in it. The
// current directory is left alone: runs are given the folder.
class BenchDir {
 public:
  explicit BenchDir(const std::string& name);
  ~BenchDir();
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Copies the input files of examples/default into the folder.
  void CopyDefault() const;
  // Writes a world of `obstacles` obstacles, half circles and half walls
  // spread over the view, and one go-to command that never ends.
  void WriteWorld(int obstacles) const;
  // Writes RandomWorld(objects, seed) as auv.txt, with a controller.txt of
  // one go-to command.
  void WriteRandomWorld(int objects, unsigned seed = 1) const;

 private:
  std::filesystem::path path_;
};

}  // namespace norvo
