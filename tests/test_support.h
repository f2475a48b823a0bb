#pragma once

#include <filesystem>
#include <string>

#include "sim/main_window_state.h"

namespace norvo::testing {

// A fresh temporary folder that is the current directory for the life of
// the object; the previous directory is restored and the folder removed
// afterwards.
class ScopedWorkDir {
 public:
  ScopedWorkDir();
  ~ScopedWorkDir();
  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `content` byte for byte to `name` inside the folder.
  void Write(const std::string& name, const std::string& content) const;
  // Writes `content` byte for byte to `file` (relative to the current directory).
  static void WriteFile(const std::filesystem::path& file, const std::string& content);
  // Copies the input files of `scenario` (auv.txt, controller.txt) into the folder.
  void CopyScenario(const std::filesystem::path& scenario) const;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& file);

// Every line of a log complete: it ends with CR LF and holds no bare LF.
void ExpectWholeLines(const std::string& log);

// Source-tree folders, as the build passes them in.
std::filesystem::path SourceDir();
std::filesystem::path FixturesDir();

// Gives the sensor a generator in its program-start state, as a new
// process has: the generator lives as long as the process otherwise.
void ResetSensorNoise();

// Points Form1 at `state` and gives the sensor a generator in its
// program-start state, as a new process has; undone on destruction.
class ScopedForm1 {
 public:
  explicit ScopedForm1(MainWindowState& state);

 private:
  Form1Binding binding_;
};

}  // namespace norvo::testing
