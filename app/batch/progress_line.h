#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace norvo {

// What a multi-folder run's progress line shows.
struct Progress {
  int done = 0;
  int total = 0;
  int running = 0;
  // Steps made so far by every folder, finished ones included, so that the
  // count only grows; and the rate of the running ones together.
  long long steps = 0;
  double stepsPerSecond = 0.0;
};

// "3/200 runs done, 4 running: 12345 steps, 51234 steps/s".
std::string ProgressText(const Progress& progress);

// One line at the bottom of a terminal, redrawn in place at most ten times a
// second. Inactive, writing nothing at all, unless the descriptor is a
// terminal.
class ProgressLine {
 public:
  explicit ProgressLine(int fd);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool active() const { return active_; }
  // Draws `progress` unless the line was drawn less than 100 ms ago.
  void Show(const Progress& progress);
  // Clears the line, for other output or at the end.
  void Erase();

 private:
  void Write(const std::string& text) const;

  int fd_;
  bool active_;
  bool shown_ = false;
  std::optional<std::chrono::steady_clock::time_point> lastDrawn_;
};

}  // namespace norvo
