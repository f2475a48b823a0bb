#pragma once

#include <filesystem>
#include <string>

namespace norvo {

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

 private:
  std::filesystem::path path_;
};

}  // namespace norvo
