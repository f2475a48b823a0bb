#pragma once

#include <chrono>

namespace norvo {

// The child side of a multi-folder run's progress line: reports the step
// count of a run to a socket (a packet socket, so that each report arrives
// whole) as it goes, one decimal number and a
// newline at a time, at most ten times a second. A report that cannot be
// written at once is dropped (the next one says more), and a reader that has
// gone away does not stop the run.
class StepReport {
 public:
  // No reports when fd < 0.
  explicit StepReport(int fd);
  StepReport(const StepReport&) = delete;
  StepReport& operator=(const StepReport&) = delete;

  // Called after every step of the run.
  void AfterStep();

 private:
  void Send();

  int fd_;
  long long steps_ = 0;
  std::chrono::steady_clock::time_point lastSent_;
};

}  // namespace norvo
