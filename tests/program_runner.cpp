#include "tests/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/test_support.h"

extern char** environ;

namespace norvo::testing {

std::filesystem::path SimulatorBinary() { return NORVO_SIMU_BINARY; }

RunningProgram::RunningProgram(const std::vector<std::string>& arguments) {
  static int serial = 0;
  const std::string stem = "/tmp/norvo-run-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  out_ = stem + ".out";
  err_ = stem + ".err";
  std::vector<std::string> words{SimulatorBinary().string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + words[0]);
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

ProgramResult RunningProgram::Wait() {
  ProgramResult result;
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_) {
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_ = -1;
  result.out = ReadFile(out_);
  result.err = ReadFile(err_);
  std::filesystem::remove(out_);
  std::filesystem::remove(err_);
  return result;
}

ProgramResult RunSimulator(const std::vector<std::string>& arguments) { return RunningProgram(arguments).Wait(); }

}  // namespace norvo::testing
