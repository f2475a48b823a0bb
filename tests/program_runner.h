#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace norvo::testing {

struct ProgramResult {
  // The exit status, or 128 + the signal number when a signal killed it.
  int status = -1;
  std::string out;
  std::string err;
};

// The built norvo-simu.
std::filesystem::path SimulatorBinary();

// Runs the simulator with `arguments` in the current directory and waits.
ProgramResult RunSimulator(const std::vector<std::string>& arguments);

// Starts the simulator without waiting; Wait collects it.
class RunningProgram {
 public:
  explicit RunningProgram(const std::vector<std::string>& arguments);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }
  ProgramResult Wait();

 private:
  pid_t pid_ = -1;
  std::filesystem::path out_;
  std::filesystem::path err_;
};

}  // namespace norvo::testing
