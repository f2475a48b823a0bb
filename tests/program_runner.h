#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace norvo::testing {

struct ProgramResult {
  // The exit status, 128 + the signal number when a signal killed it, or
  // kTimedOut when it had to be killed at its deadline.
  int status = -1;
  std::string out;
  std::string err;
  long peakResidentKb = 0;
};

inline constexpr int kTimedOut = -2;

// How a program is started.
struct Launch {
  std::vector<std::string> arguments;
  // Killed after this long.
  std::chrono::seconds deadline{60};
  // As an unprivileged user, so that file permissions apply even when the
  // tests run as root. See CanRunUnprivileged.
  bool unprivileged = false;
  // The program's current directory; empty for the tests' own.
  std::filesystem::path workingDir = {};
  // In a process group of its own (whose id is the pid), so that a test can
  // signal the group as a terminal's Ctrl-C does.
  bool newProcessGroup = false;
  // The program's address space limit (setrlimit RLIMIT_AS), in bytes; 0
  // for none.
  std::uint64_t addressSpaceLimit = 0;
  // Changes to the tests' environment: "NAME=value" sets NAME, "NAME"
  // alone removes it.
  std::vector<std::string> environment = {};
  // The program to run; empty for the built norvo-simu.
  std::filesystem::path program = {};
};

// The built norvo-simu.
std::filesystem::path SimulatorBinary();

// Whether Launch::unprivileged can work here: not root at all, or root
// with setpriv and a binary that the user nobody may run.
bool CanRunUnprivileged();

// Runs the simulator and waits; the arguments alone run it in the tests'
// current directory.
ProgramResult RunSimulator(const std::vector<std::string>& arguments);
ProgramResult RunSimulator(const Launch& launch);
// Runs the simulator with `workingDir` as its current directory and waits.
ProgramResult RunSimulatorIn(const std::filesystem::path& workingDir, const std::vector<std::string>& arguments);

// Starts the simulator without waiting; Wait collects it.
class RunningProgram {
 public:
  explicit RunningProgram(const Launch& launch);
  explicit RunningProgram(const std::vector<std::string>& arguments) : RunningProgram(Launch{arguments}) {}
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }
  ProgramResult Wait();

 private:
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  std::filesystem::path out_;
  std::filesystem::path err_;
};

}  // namespace norvo::testing
