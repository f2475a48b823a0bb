#include "app/batch/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace norvo {
namespace {

volatile std::sig_atomic_t received = 0;
volatile std::sig_atomic_t notifyWriteFd = -1;
struct sigaction previousInt {};
struct sigaction previousTerm {};

extern "C" void OnStopSignal(int signalNumber) {
  const int savedErrno = errno;
  received = signalNumber;
  if (notifyWriteFd >= 0) {
    const char byte = 0;
    // A full pipe already says that a signal came.
    [[maybe_unused]] const ssize_t written = write(notifyWriteFd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
  received = 0;
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
  notifyWriteFd = pipe_[1];
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  notifyWriteFd = -1;
  for (const int fd : pipe_) {
    if (fd >= 0) close(fd);
  }
}

int StopSignals::Received() { return received; }

void StopSignals::Drain() const {
  if (pipe_[0] < 0) return;
  char bytes[64];
  // The pipe is non-blocking: read stops at EAGAIN once it is empty.
  while (read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace norvo
