#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "python/odometry_columns.h"
#include "sim/auv.h"
#include "sim/controller.h"
#include "sim/noise_generator.h"
#include "sim/simulation_run.h"
#include "sim/step_sample.h"

namespace norvo {

// The steps of a run as columns of doubles, one entry per step, the
// columns of data.csv:
//   k      the step's number, from 1 (its log line's k)
//   t      k * dt, the time at the end of the step (PoseTime)
//   x, y, theta, v   the pose and speed after the step's motion
//   u1, u2 the inputs the next step applies
//   d      the range measured at (mx, my), the position before the motion
// and, which data.csv has not, theta_before, the heading before the
// motion (the previous row's theta; the start's for k = 1).
struct StepColumns {
  static constexpr int kCount = 12;
  static constexpr std::array<const char*, kCount> kNames = {"k",  "t",  "x", "y",  "theta", "v",
                                                             "u1", "u2", "d", "mx", "my", "theta_before"};

  // The index in kNames of `name`: columns[Index("d")]. A name that is
  // none of them does not compile.
  static consteval std::size_t Index(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (kNames[i] == name) return i;
    }
    throw "no such column";
  }

  void Append(const StepSample& step, double dt);
  std::size_t size() const { return columns[0].size(); }

  std::array<std::vector<double>, kCount> columns;
  // The noisy odometry of the same steps, for a run asked for it.
  std::shared_ptr<OdometryColumns> odometry;
};

// The four views' pictures, each 353 x 353 pixels of red, green, blue, row
// by row from the top; a view never drawn has none.
using ViewPixels = std::array<std::optional<std::vector<std::uint8_t>>, 4>;

// What norvo.run gives: the world the run started in (what the log's
// header shows), its settings, the steps and how it ended.
struct RecordedRun {
  auv start;
  RunSettings settings;
  StepColumns steps;
  // "done", "max_steps" or "stopped".
  std::string outcome;
  // The robot as the last step left it: x, y, theta, v.
  RobotState finalState;
  std::optional<ViewPixels> views;
};

// How often a long run asks whether to stop, in steps.
inline constexpr long long kStepsBetweenStopChecks = 1 << 16;

// Runs `commands` in `world` from `noise` until the list is done or
// `maxSteps` steps are made, drawing the four views when `withViews`.
// `stopRequested`, when given, is asked every kStepsBetweenStopChecks
// steps; true ends the run with the outcome "stopped". Touches nothing
// outside itself but what `stopRequested` does: safe on any thread. Out of
// memory throws OutOfMemory, which names the steps made and the world.
RecordedRun RecordRun(const auv& world, const controller& commands, NoiseGenerator noise, RunSettings settings,
                    std::optional<long long> maxSteps, bool withViews,
                    const std::function<bool()>& stopRequested = {});

// The bytes of data.txt for the run: the program's log of these steps.
std::string LogText(const RecordedRun& record);

}  // namespace norvo
