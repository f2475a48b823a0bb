#include "app/batch/folder_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/exit_status.h"
#include "app/batch/progress_line.h"
#include "app/batch/report_error.h"
#include "app/batch/stop_signals.h"
#include "sim/file_error.h"

extern char** environ;

namespace norvo {
namespace {

using Clock = std::chrono::steady_clock;

// The descriptor under which a folder's process finds its progress socket.
constexpr int kChildProgressFd = 3;
// Parent-side descriptors are kept above the ones a child is given, so that
// placing them in the child never lands a descriptor on itself.
constexpr int kLowestParentFd = 10;

// A descriptor moved to kLowestParentFd or above, close-on-exec.
int Lifted(int fd) {
  if (fd < 0 || fd >= kLowestParentFd) return fd;
  const int lifted = fcntl(fd, F_DUPFD_CLOEXEC, kLowestParentFd);
  close(fd);
  return lifted;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Why a folder cannot be entered, as `cd` into it would fail; empty when it can.
std::optional<std::string> CannotEnter(const std::string& dir) {
  struct stat status {};
  if (stat(dir.c_str(), &status) != 0) return FileErrorMessage("cannot enter folder", dir, errno);
  if (!S_ISDIR(status.st_mode)) return FileErrorMessage("cannot enter folder", dir, ENOTDIR);
  if (access(dir.c_str(), X_OK) != 0) return FileErrorMessage("cannot enter folder", dir, errno);
  return std::nullopt;
}

// One folder's run: its process and what it has written so far.
struct FolderRun {
  std::string dir;
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  int progress = -1;
  std::string outText;
  std::string errText;
  std::string progressText;
  long long steps = 0;
  Clock::time_point started;
  std::optional<int> status;
  bool printed = false;
};

// The arguments of a folder's own run: the options of ours that a single
// run takes.
std::vector<std::string> ChildArguments(const CommandLine& commandLine, const std::string& dir, bool withProgress) {
  std::vector<std::string> words = {"norvo-simu", "--batch"};
  if (commandLine.maxSteps) words.insert(words.end(), {"--max-steps", std::to_string(*commandLine.maxSteps)});
  if (commandLine.noViews) words.push_back("--no-views");
  if (withProgress) words.insert(words.end(), {"--progress-fd", std::to_string(kChildProgressFd)});
  // A folder named like an option stays a folder.
  words.push_back(dir.size() > 1 && dir[0] == '-' ? "./" + dir : dir);
  return words;
}

// Starts the run of `run.dir`. Returns 0, or the error number when no
// process could be started; the run is then untouched, so that a caller
// short of descriptors (EMFILE, ENFILE) can try again once another run
// has ended.
int Launch(const CommandLine& commandLine, FolderRun& run, bool withProgress) {
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  int progressPair[2] = {-1, -1};
  bool made = pipe2(outPipe, O_CLOEXEC) == 0 && pipe2(errPipe, O_CLOEXEC) == 0;
  // Packets: a report that the child cannot send at once is dropped whole,
  // never cut in two.
  if (made && withProgress) made = socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, progressPair) == 0;
  int error = made ? 0 : errno;
  for (int* fd : {&outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1], &progressPair[0], &progressPair[1]}) {
    const bool wanted = *fd >= 0;
    *fd = Lifted(*fd);
    if (wanted && *fd < 0 && made) {
      error = errno;
      made = false;
    }
  }
  pid_t pid = -1;
  if (made) {
    std::vector<std::string> words = ChildArguments(commandLine, run.dir, withProgress);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child whose output is not ours to prefix is not started at all.
    error = posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    if (error == 0 && withProgress) error = posix_spawn_file_actions_adddup2(&actions, progressPair[1], kChildProgressFd);
    if (error == 0) error = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    made = error == 0;
  }
  CloseFd(outPipe[1]);
  CloseFd(errPipe[1]);
  CloseFd(progressPair[1]);
  if (!made) {
    CloseFd(outPipe[0]);
    CloseFd(errPipe[0]);
    CloseFd(progressPair[0]);
    return error != 0 ? error : EIO;
  }
  run.pid = pid;
  run.out = outPipe[0];
  run.err = errPipe[0];
  run.progress = progressPair[0];
  run.started = Clock::now();
  return 0;
}

// A folder whose run could not be started, or was lost.
void Fail(FolderRun& run, const std::string& why) {
  run.errText += "norvo-simu: " + why + "\n";
  run.status = kExitFileError;
}

// Reads what is there on `fd` into `text`; closes it at its end.
void Drain(int& fd, std::string& text) {
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    CloseFd(fd);
  }
}

// The last complete step count a folder has reported.
void TakeSteps(FolderRun& run) {
  const std::size_t end = run.progressText.rfind('\n');
  if (end == std::string::npos) return;
  const std::size_t begin = run.progressText.rfind('\n', end - 1);
  const std::size_t from = begin == std::string::npos || end == 0 ? 0 : begin + 1;
  run.steps = std::atoll(run.progressText.c_str() + from);
  run.progressText.erase(0, end + 1);
}

// Every line of `text` after "DIR: ", a last unfinished one completed.
void PrintPrefixed(std::FILE* stream, const std::string& dir, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::fprintf(stream, "%s: ", dir.c_str());
    std::fwrite(text.data() + at, 1, end - at, stream);
    std::fputc('\n', stream);
    at = end + 1;
  }
}

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return ExitForSignal(WTERMSIG(waitStatus));
  return kExitFileError;
}

}  // namespace

int RunFolders(const CommandLine& commandLine) {
  bool enterable = true;
  for (const std::string& dir : commandLine.dirs) {
    if (const auto problem = CannotEnter(dir)) {
      ReportError(*problem);
      enterable = false;
    }
  }
  if (!enterable) return kExitUsage;

  const StopSignals stopSignals;
  ProgressLine progressLine(STDERR_FILENO);
  std::vector<FolderRun> runs(commandLine.dirs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) runs[i].dir = commandLine.dirs[i];
  std::size_t next = 0;
  std::size_t nextToPrint = 0;
  std::vector<std::size_t> running;
  int stopSignal = 0;
  int done = 0;

  const auto printFinished = [&] {
    bool erased = false;
    while (nextToPrint < runs.size() && runs[nextToPrint].status) {
      if (!erased) {
        progressLine.Erase();
        erased = true;
      }
      FolderRun& run = runs[nextToPrint++];
      PrintPrefixed(stdout, run.dir, run.outText);
      std::fflush(stdout);
      PrintPrefixed(stderr, run.dir, run.errText);
      run.printed = true;
    }
  };

  while (true) {
    if (stopSignal == 0 && StopSignals::Received() != 0) {
      stopSignal = StopSignals::Received();
      for (const std::size_t index : running) kill(runs[index].pid, stopSignal);
    }
    // The signal is looked at before each start: one that comes in the
    // middle of a burst of starts stops the burst.
    while (StopSignals::Received() == 0 && next < runs.size() &&
           running.size() < static_cast<std::size_t>(commandLine.jobs)) {
      FolderRun& run = runs[next];
      const int error = Launch(commandLine, run, progressLine.active());
      if (error == 0) {
        running.push_back(next++);
        continue;
      }
      // Out of descriptors with runs going on: this folder waits for one
      // of them to end.
      if ((error == EMFILE || error == ENFILE) && !running.empty()) break;
      Fail(run, "cannot start the run: " + std::string(std::strerror(error)));
      ++done;
      ++next;
    }
    printFinished();
    if (running.empty()) break;

    std::vector<pollfd> watched;
    if (stopSignals.NotifyFd() >= 0) watched.push_back({stopSignals.NotifyFd(), POLLIN, 0});
    for (const std::size_t index : running) {
      for (const int fd : {runs[index].out, runs[index].err, runs[index].progress}) {
        if (fd >= 0) watched.push_back({fd, POLLIN, 0});
      }
    }
    const int timeout = progressLine.active() ? 100 : -1;
    if (poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) {
      // Nothing more can be watched: the runs going on are ended and
      // count as failed, and none is started after them.
      const std::string why = "lost the run: " + std::string(std::strerror(errno));
      for (const std::size_t index : running) {
        FolderRun& run = runs[index];
        kill(run.pid, SIGKILL);
        while (waitpid(run.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        for (int* fd : {&run.out, &run.err, &run.progress}) CloseFd(*fd);
        Fail(run, why);
      }
      running.clear();
      for (; next < runs.size(); ++next) Fail(runs[next], why);
      printFinished();
      break;
    }
    for (const pollfd& entry : watched) {
      if (entry.revents == 0) continue;
      if (entry.fd == stopSignals.NotifyFd()) {
        char bytes[16];
        [[maybe_unused]] const ssize_t got = read(entry.fd, bytes, sizeof bytes);
        continue;
      }
      for (const std::size_t index : running) {
        FolderRun& run = runs[index];
        if (entry.fd == run.out) {
          Drain(run.out, run.outText);
        } else if (entry.fd == run.err) {
          Drain(run.err, run.errText);
        } else if (entry.fd == run.progress) {
          Drain(run.progress, run.progressText);
          TakeSteps(run);
        }
      }
    }
    // A run is over once it has closed its output and error.
    for (auto it = running.begin(); it != running.end();) {
      FolderRun& run = runs[*it];
      if (run.out >= 0 || run.err >= 0) {
        ++it;
        continue;
      }
      CloseFd(run.progress);
      int waitStatus = 0;
      while (waitpid(run.pid, &waitStatus, 0) < 0 && errno == EINTR) {
      }
      run.status = StatusOf(waitStatus);
      ++done;
      it = running.erase(it);
    }

    Progress progress;
    progress.done = done;
    progress.total = static_cast<int>(runs.size());
    progress.running = static_cast<int>(running.size());
    const auto now = Clock::now();
    for (const std::size_t index : running) {
      const FolderRun& run = runs[index];
      progress.steps += run.steps;
      const double seconds = std::chrono::duration<double>(now - run.started).count();
      if (seconds > 0.0) progress.stepsPerSecond += static_cast<double>(run.steps) / seconds;
    }
    printFinished();
    progressLine.Show(progress);
  }
  progressLine.Erase();

  int worst = kExitOk;
  for (const FolderRun& run : runs) worst = std::max(worst, run.status.value_or(kExitOk));
  if (stopSignal != 0) {
    std::string notRun;
    for (std::size_t i = next; i < runs.size(); ++i) notRun += (notRun.empty() ? "" : ", ") + runs[i].dir;
    if (!notRun.empty()) {
      ReportError(std::string("stopped by ") + (stopSignal == SIGINT ? "SIGINT" : "SIGTERM") + "; not run: " + notRun);
    }
    worst = std::max(worst, ExitForSignal(stopSignal));
  }
  return worst;
}

}  // namespace norvo
