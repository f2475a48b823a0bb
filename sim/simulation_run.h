#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "sim/auv.h"
#include "sim/controller.h"
#include "sim/log_file.h"
#include "sim/noise_generator.h"
#include "sim/range_index.h"
#include "sim/range_sensor.h"
#include "sim/run_setup.h"
#include "sim/run_state.h"
#include "sim/simulate.h"
#include "sim/step_sample.h"

namespace norvo {

// What a run's caller may set beyond its scenario; the defaults are the
// program's.
struct RunSettings {
  double dt = kTimeStep;
  // The width of the range noise, in world units (see MeasureRange); 0
  // gives the exact distance.
  double rangeNoise = kRangeNoiseWidth;
};

// One run, a value that owns all it works on: the robot and its world, the
// command list, the sensor's noise generator, the time step, the log and
// the folder it writes to. Nothing of it is shared but the range index of
// its world, which no one changes, so runs on different threads need no
// lock. A Runner drives its steps (the window's event loop, a limit on the
// steps); Simulate runs it to its end. What its steps have changed is a
// RunState: State() takes it, Restore() or the constructor from a run and
// a state goes on from it.
class SimulationRun {
 public:
  // Creates `outputFolder`/data.txt and writes its header. `world` is the
  // robot's start state and world; `commands` the command list as it
  // stands, so a list that is done (its current at its count) makes no
  // step. `noise` is the generator in the state the first measurement draws
  // from. A data.txt that cannot be created is not thrown: the run goes on
  // and LogError() tells.
  SimulationRun(auv world, controller commands, NoiseGenerator noise, const std::filesystem::path& outputFolder,
                RunSettings settings = {});
  // The same run without a log, for a caller that keeps the steps' samples
  // itself: nothing is written or formatted, and LogError() stays empty.
  SimulationRun(auv world, controller commands, NoiseGenerator noise, RunSettings settings = {});
  // A run without a log of `scene`'s world, command list and settings, at
  // `state`: it makes the steps that `scene` makes from there. It has a
  // copy of the world and an index of its own.
  SimulationRun(const SimulationRun& scene, const RunState& state);
  SimulationRun(const SimulationRun&) = delete;
  SimulationRun& operator=(const SimulationRun&) = delete;

  // True once the controller's current command has reached its count.
  bool CommandsDone() const;
  // One step: k + 1, the robot's step (range, motion), the controller's
  // update and the step's log line. Precondition: not CommandsDone().
  StepSample Step();
  // One step that applies `u1`, `u2` in place of the inputs that the
  // command list gave: k + 1, the range, the motion and the log line, but
  // no controller update, so the command list stays where it is and the
  // inputs the next step applies stay the list's. May be made when the
  // list is done.
  StepSample StepWith(double u1, double u2);
  // Hands the log's lines so far to the file, for a run that waits.
  void FlushLog() { logFile_.Flush(); }
  // Closes the log and says how the run ended. Later calls return the same.
  RunResult Finish(RunEnd end);

  long long steps() const { return k_; }
  // The inputs that the next step applies, and the range measured by the
  // last step (0 before the first).
  double u1() const { return u1_; }
  double u2() const { return u2_; }
  double d() const { return d_; }
  double dt() const { return settings_.dt; }
  const RunSettings& settings() const { return settings_; }
  // The robot as the last step left it, in its world.
  const auv& robot() const { return robot_; }
  const controller& commands() const { return commands_; }
  // The generator as the last measurement left it, for a caller whose next
  // run goes on with the same sequence.
  const NoiseGenerator& noise() const { return noise_; }
  // What the steps so far have changed, and back to it: a run of the same
  // world, command list and settings (this one, or one made from it) then
  // goes on as the run the state was taken from. Restore leaves the log
  // alone; a state is no log's.
  RunState State() const;
  void Restore(const RunState& state);
  // Known as soon as the log fails: "cannot create data.txt: ...".
  const std::optional<Error>& LogError() const { return logFile_.error(); }

 private:
  // The step's number, its range and its motion with the inputs `u1`,
  // `u2`, and the sample so far: what comes before the controller's update.
  StepSample Move(double u1, double u2);
  // The sample's values after the motion and the update, and its log line.
  void Log(StepSample& sample);

  auv robot_;
  // Built once from robot_'s world, which no step changes.
  RangeIndex rangeIndex_;
  RangeIndexHint rangeHint_;
  controller commands_;
  NoiseGenerator noise_;
  RunSettings settings_;
  LogFile logFile_;
  long long k_ = 0;
  // The first step applies zero inputs; later steps apply what the previous
  // step's Update produced.
  double u1_ = 0.0;
  double u2_ = 0.0;
  double d_ = 0.0;
  std::optional<RunResult> result_;
};

}  // namespace norvo
