#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/window/run_control.h"
#include "sim/auv.h"
#include "sim/controller.h"

namespace norvo {

// Where a run is: its step count and the values the log's last line holds.
struct RunPosition {
  long long steps = 0;
  double u1 = 0.0;
  double u2 = 0.0;
  double d = 0.0;
};

// What the readout shows besides the window's state.
struct ReadoutInput {
  WindowState state = WindowState::kReady;
  // The last run, or the one going on; none before the first Start.
  std::optional<RunPosition> run;
  std::string pace;
  std::string folder;
  // The range noise: "seed 1, width 1e-06"; empty for no line.
  std::string noise;
  // Errors and notes, one line each: a log that cannot be written as soon
  // as it is known, what the readers did leniently.
  std::vector<std::string> notes;
};

// The readout's lines, numbers as the log writes them:
//   Running · pace 10 steps/s (real time)
//   step 57   t = 5.7
//   x = -7.2  y = -6.1  θ = 20.1° (log 0.35)  v = 0.19
//   u1 = 0.1  u2 = 0.1  d = 3.7
//   command 2 of 7: g -6 -1 1
//   range noise seed 1, width 1e-06
//   folder /home/me/scenario
// then the notes; no folder line when it is empty.
// `robot` and `commands` are the run's as it stands, or the scenario's
// before the first Start; t is the step count times `dt`.
std::string ReadoutText(const ReadoutInput& input, const auv& robot, const controller& commands, double dt);
// The same for a pose and a command index of the caller's (a step of the
// timeline): `commands` gives the list, `current` the command shown.
std::string ReadoutText(const ReadoutInput& input, const RobotState& pose, const controller& commands, int current,
                        double dt);

// A heading in radians wrapped to (-π, π], and as degrees in (-180, 180],
// for display only: the log keeps the value unwrapped. Not finite stays as
// it is.
double WrappedRadians(double theta);
double WrappedDegrees(double theta);
// "-169.9° (log 47.3)": the wrapped degrees to one decimal, and the
// log's value.
std::string HeadingText(double theta);

// "command 2 of 7: g -6 -1 1", or "commands done (7 of 7)", for the
// list's current command or for command index `current`.
std::string CommandText(const controller& commands);
std::string CommandText(const controller& commands, int current);

}  // namespace norvo
