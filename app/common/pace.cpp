/*
 * Moves a pace along a fixed ladder of presets, turns it into text and back, and works out how
 * many steps a run owes for the time passed. Zero means no limit, so Slower, Faster, Text and
 * Label deal with it before they use the number.
 */
#include "app/common/pace.h"

#include <array>
#include <charconv>
#include <cmath>

namespace norvo {
namespace {

// Slowest first; as fast as possible comes after the last.
constexpr std::array<int, 13> kPresets = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};

}  // namespace

Pace Pace::Slower() const {
  if (AsFastAsPossible()) return Pace(kPresets.back());
  // Searched from the fastest down, so the first preset below is the nearest: 30 gives 20, while 1
  // finds none and stays.
  for (auto it = kPresets.rbegin(); it != kPresets.rend(); ++it) {
    if (*it < stepsPerSecond_) return Pace(*it);
  }
  return *this;
}

Pace Pace::Faster() const {
  if (AsFastAsPossible()) return *this;
  for (const int preset : kPresets) {
    if (preset > stepsPerSecond_) return Pace(preset);
  }
  // No preset lies above 10000, so the next pace up is the unlimited one.
  return Pace();
}

std::string Pace::Text() const { return AsFastAsPossible() ? "max" : std::to_string(stepsPerSecond_); }

std::optional<Pace> Pace::Parse(const std::string& text) {
  if (text == "max") return Pace();
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The number must reach the end of the text: "10x" is refused, not read as 10.
  if (ec != std::errc() || ptr != end || value < 1 || value > kMostStepsPerSecond) return std::nullopt;
  return Pace(value);
}

std::string Pace::Label(double dt) const {
  if (AsFastAsPossible()) return "as fast as possible";
  std::string label = std::to_string(stepsPerSecond_) + (stepsPerSecond_ == 1 ? " step/s" : " steps/s");
  // With dt 0.1, 1 / dt rounds to 10, so 10 steps/s is real time.
  if (dt > 0 && std::lround(1.0 / dt) == stepsPerSecond_) label += " (real time)";
  return label;
}

long long Pace::StepsDue(double elapsedSeconds, long long done) const {
  // Counted from the whole elapsed time, so fractions of a step are not lost: 0.25 s at 10 steps/s
  // makes 2, and with 1 done, 1 is owed.
  const auto owed = static_cast<long long>(std::floor(elapsedSeconds * stepsPerSecond_)) - done;
  return owed > 0 ? owed : 0;
}

}  // namespace norvo
