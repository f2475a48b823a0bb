#include "tests/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "tests/test_support.h"

extern char** environ;

namespace norvo::testing {
namespace {

constexpr char kSetpriv[] = "/usr/bin/setpriv";
const std::vector<std::string> kAsNobody = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};

// Starts `words` with its standard input from /dev/null and its output and
// error into the two files. A fork, not a vfork-like spawn: a child that
// shares the tests' memory until its exec would count the tests' own peak
// resident size in its own. Only async-signal-safe calls after the fork.
pid_t Spawn(std::vector<std::string> words, const std::filesystem::path& out, const std::filesystem::path& err,
            const std::filesystem::path& workingDir = {}, bool newProcessGroup = false,
            std::uint64_t addressSpaceLimit = 0, const std::vector<std::string>& changes = {}) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The environment: the tests' own, less the names that `changes` sets
  // or removes, then what it sets.
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const std::string& change : changes) changed = changed || change.substr(0, change.find('=')) == name;
    if (!changed) variables.push_back(entry);
  }
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) variables.push_back(change);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const rlimit bound{static_cast<rlim_t>(addressSpaceLimit), static_cast<rlim_t>(addressSpaceLimit)};
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start " + words[0]);
  if (pid > 0) return pid;
  const int in = open("/dev/null", O_RDONLY);
  const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || outFd < 0 || errFd < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(127);
  if (newProcessGroup) setpgid(0, 0);
  if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(127);
  if (addressSpaceLimit != 0 && setrlimit(RLIMIT_AS, &bound) != 0) _exit(127);
  // The tests' own handlers and mask are not the program's, nor are the
  // signals ignored by whatever started the tests (nohup ignores SIGHUP).
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) sigaction(signal, &byDefault, nullptr);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

// The build folder may sit under one that only its owner can enter (a
// clone in a mkdtemp folder is 0700), so the unprivileged user runs a copy
// kept in a folder of its own under /tmp, removed when the tests end.
class UnprivilegedCopy {
 public:
  UnprivilegedCopy() {
    std::string pattern = "/tmp/norvo-bin-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec, failed);
    if (!failed) fs::copy_file(SimulatorBinary(), folder_ / "norvo-simu", failed);
    if (!failed) binary_ = folder_ / "norvo-simu";
  }
  ~UnprivilegedCopy() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  UnprivilegedCopy(const UnprivilegedCopy&) = delete;
  UnprivilegedCopy& operator=(const UnprivilegedCopy&) = delete;

  // Empty when the copy could not be made.
  const std::filesystem::path& binary() const { return binary_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path binary_;
};

const std::filesystem::path& UnprivilegedBinary() {
  static const UnprivilegedCopy copy;
  return copy.binary();
}

}  // namespace

std::filesystem::path SimulatorBinary() { return NORVO_SIMU_BINARY; }

bool CanRunUnprivileged() {
  if (geteuid() != 0) return true;
  if (access(kSetpriv, X_OK) != 0 || UnprivilegedBinary().empty()) return false;
  std::vector<std::string> probe = kAsNobody;
  probe.insert(probe.end(), {"/bin/test", "-x", UnprivilegedBinary().string()});
  const pid_t pid = Spawn(probe, "/dev/null", "/dev/null");
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

RunningProgram::RunningProgram(const Launch& launch) : deadline_(std::chrono::steady_clock::now() + launch.deadline) {
  static int serial = 0;
  const std::string stem = "/tmp/norvo-run-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  out_ = stem + ".out";
  err_ = stem + ".err";
  std::vector<std::string> words;
  const bool dropPrivileges = launch.unprivileged && geteuid() == 0;
  if (dropPrivileges) words = kAsNobody;
  if (!launch.program.empty()) {
    words.push_back(launch.program.string());
  } else {
    words.push_back((dropPrivileges ? UnprivilegedBinary() : SimulatorBinary()).string());
  }
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  pid_ = Spawn(words, out_, err_, launch.workingDir, launch.newProcessGroup, launch.addressSpaceLimit,
               launch.environment);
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
  rusage usage{};
  bool timedOut = false;
  while (wait4(pid_, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline_) {
      kill(pid_, SIGKILL);
      timedOut = true;
      wait4(pid_, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (timedOut) {
    result.status = kTimedOut;
  } else {
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.peakResidentKb = usage.ru_maxrss;
  pid_ = -1;
  result.out = ReadFile(out_);
  result.err = ReadFile(err_);
  std::filesystem::remove(out_);
  std::filesystem::remove(err_);
  return result;
}

ProgramResult RunSimulator(const std::vector<std::string>& arguments) { return RunningProgram(arguments).Wait(); }

ProgramResult RunSimulator(const Launch& launch) { return RunningProgram(launch).Wait(); }

ProgramResult RunSimulatorIn(const std::filesystem::path& workingDir, const std::vector<std::string>& arguments) {
  Launch launch{arguments};
  launch.workingDir = workingDir;
  return RunSimulator(launch);
}

}  // namespace norvo::testing
