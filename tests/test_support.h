#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "sim/error.h"
#include "sim/step_sample.h"

namespace norvo {

// An Error as a failed check shows it.
inline void PrintTo(const Error& error, std::ostream* out) {
  *out << "Error{kind " << static_cast<int>(error.kind) << ", file '" << error.file << "', '" << error.message << "'}";
}

}  // namespace norvo

namespace norvo::testing {

// A fresh temporary folder for the life of the object, removed afterwards
// with whatever it holds. The current directory is left alone.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / name.
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes `content` byte for byte to `name` inside the folder.
  void Write(const std::string& name, const std::string& content) const;
  // Copies the input files of `scenario` (auv.txt, controller.txt) into the folder.
  void CopyScenario(const std::filesystem::path& scenario) const;

 private:
  std::filesystem::path path_;
};

// Writes `content` byte for byte to `file`.
void WriteFile(const std::filesystem::path& file, const std::string& content);
std::string ReadFile(const std::filesystem::path& file);

// A step that measured d at (x, y) under command index `command`: what the
// views draw of a step, the rest of the sample zero.
StepSample StepAt(int command, double x, double y, double d);

// Every line of a log complete: it ends with CR LF and holds no bare LF.
void ExpectWholeLines(const std::string& log);

// Source-tree folders, as the build passes them in.
std::filesystem::path SourceDir();
std::filesystem::path FixturesDir();

}  // namespace norvo::testing
