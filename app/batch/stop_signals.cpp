#include "app/batch/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

namespace norvo {
namespace {

// Written by the handler, read by every run's thread: lock-free atomics,
// which a handler may use.
std::atomic<int> received{0};
std::atomic<int> notifyWriteFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kStopSignals)] {};

extern "C" void OnStopSignal(int signalNumber) {
  const int savedErrno = errno;
  received.store(signalNumber);
  const int fd = notifyWriteFd.load();
  if (fd >= 0) {
    const char byte = 0;
    // A full pipe already says that a signal came.
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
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
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &action, &previous[i]);
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &previous[i], nullptr);
  notifyWriteFd.store(-1);
  for (const int fd : pipe_) {
    if (fd >= 0) close(fd);
  }
}

const char* StopSignalName(int signalNumber) {
  switch (signalNumber) {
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
