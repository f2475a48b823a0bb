#include "app/common/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "app/common/exit_status.h"

namespace norvo {
namespace {

// Written by the handler, read by every run's thread: lock-free atomics,
// which a handler may use.
std::atomic<int> received{0};
std::atomic<int> notifyWriteFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kStopSignals)] {};
// Whether our handler is installed for the signal: not for one that was
// ignored at start (nohup, trap '' HUP), which stays ignored.
bool installed[std::size(kStopSignals)] = {};

// Makes the pipe readable; safe in a signal handler.
void Notify() {
  const int fd = notifyWriteFd.load();
  if (fd < 0) return;
  const char byte = 0;
  // A full pipe already says that a signal came.
  [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
}

extern "C" void OnStopSignal(int signalNumber) {
  const int savedErrno = errno;
  received.store(signalNumber);
  Notify();
  errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
  received.store(0);
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
  notifyWriteFd.store(pipe_[1]);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    installed[i] = false;
    if (sigaction(kStopSignals[i], nullptr, &previous[i]) != 0) continue;
    if ((previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler == SIG_IGN) continue;
    installed[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (installed[i]) sigaction(kStopSignals[i], &previous[i], nullptr);
  }
  notifyWriteFd.store(-1);
  for (const int fd : pipe_) {
    if (fd >= 0) close(fd);
  }
}

void StopSignals::StopForFailedOutput() {
  int none = 0;
  // A signal that came first keeps its name and status.
  received.compare_exchange_strong(none, kFailedOutputStop);
  Notify();
}

int StopStatus(int stop) { return stop == kFailedOutputStop ? kExitFileError : ExitForSignal(stop); }

const char* StopSignalName(int signalNumber) {
  switch (signalNumber) {
    case kFailedOutputStop:
      return "a failed write to standard output";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGTERM";
  }
}

int StopSignals::Received() { return received.load(std::memory_order_relaxed); }

void StopSignals::Drain() const {
  if (pipe_[0] < 0) return;
  char bytes[64];
  // The pipe is non-blocking: read stops at EAGAIN once it is empty.
  while (read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace norvo
