#pragma once

#include <optional>
#include <string>

namespace norvo {

// How fast the window makes a run go: as fast as the drawing allows, or a
// number of steps per second of wall-clock time.
class Pace {
 public:
  // Steps per second; 0 stands for as fast as possible.
  static constexpr int kAsFastAsPossible = 0;
  // The fastest pace given as a number, in steps per second.
  static constexpr int kMostStepsPerSecond = 1000000;

  Pace() = default;
  explicit Pace(int stepsPerSecond) : stepsPerSecond_(stepsPerSecond > 0 ? stepsPerSecond : 0) {}

  int stepsPerSecond() const { return stepsPerSecond_; }
  bool AsFastAsPossible() const { return stepsPerSecond_ == kAsFastAsPossible; }

  // The next preset below or above, for the [ and ] keys; a pace between
  // presets moves to the nearest one in that direction. Slower than the
  // slowest or faster than as fast as possible stays where it is.
  Pace Slower() const;
  Pace Faster() const;

  // "max" or the number, as --speed and the settings write it.
  std::string Text() const;
  // The inverse of Text(): "max" or a whole number from 1 to
  // kMostStepsPerSecond.
  static std::optional<Pace> Parse(const std::string& text);
  // What the window shows: "as fast as possible", "10 steps/s (real time)";
  // real time is one time unit of the command list per second, 1 / dt steps.
  std::string Label(double dt) const;

  // The steps a run at this pace owes when `elapsedSeconds` have passed
  // since the pace was set and `done` steps have been made since then.
  // Not meaningful as fast as possible.
  long long StepsDue(double elapsedSeconds, long long done) const;

  bool operator==(const Pace&) const = default;

 private:
  int stepsPerSecond_ = kAsFastAsPossible;
};

}  // namespace norvo
