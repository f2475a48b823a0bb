#pragma once

namespace norvo {

// SIGINT, SIGTERM and SIGHUP (a closed terminal, a dropped ssh
// connection), caught for as long as one StopSignals lives, so that a run
// can end after its current step with its log closed instead of dying in
// the middle of a line. At most one lives at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The last stop signal caught since construction, 0 when none. Any
  // thread may ask.
  static int Received();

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

// "SIGINT", "SIGTERM" or "SIGHUP", for the messages of a stopped run.
const char* StopSignalName(int signalNumber);

}  // namespace norvo
