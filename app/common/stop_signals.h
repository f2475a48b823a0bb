#pragma once

namespace norvo {

// SIGINT, SIGTERM and SIGHUP (a closed terminal, a dropped ssh
// connection), caught for as long as one StopSignals lives (those that
// were ignored when it was made stay ignored), so that a run
// can end after its current step with its log closed instead of dying in
// the middle of a line. At most one lives at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The last stop signal caught since construction, kFailedOutputStop
  // after StopForFailedOutput, 0 when none. Any thread may ask.
  static int Received();
  // Stops the runs as a stop signal does, for standard output that cannot
  // be written; a signal already caught stays the reason.
  static void StopForFailedOutput();

  // Becomes readable when a signal is caught, for an event loop to watch
  // (the handler writes one byte to it); -1 when no pipe could be made.
  int NotifyFd() const { return pipe_[0]; }
  // Reads every byte waiting in the pipe, so that a watcher of NotifyFd is
  // woken once per burst of signals and not again at every turn of an
  // event loop (a modal box's among them).
  void Drain() const;

 private:
  int pipe_[2] = {-1, -1};
};

// What Received() gives when standard output failed: no signal's number.
inline constexpr int kFailedOutputStop = -1;

// "SIGINT", "SIGTERM" or "SIGHUP", or "a failed write to standard output",
// for the messages of a stopped run.
const char* StopSignalName(int signalNumber);

// The exit status of a program stopped for `stop` (Received()): 128 + the
// signal, or kExitFileError when standard output failed.
int StopStatus(int stop);

}  // namespace norvo
