/*
 * Makes the steps of one run and keeps the state they change. A step moves the robot first, then
 * may let the command list choose new inputs, and last logs the outcome, so a log line pairs the
 * new pose with the inputs of the following step. State and Restore copy the same set of values
 * out and back, which lets another run continue from any step.
 */
#include "sim/simulation_run.h"

#include <utility>

namespace norvo {

// rangeIndex_ is built from robot_, not from the moved-from `world`, so robot_ must stay declared
// before it.
SimulationRun::SimulationRun(auv world, controller commands, NoiseGenerator noise, RunSettings settings)
    : robot_(std::move(world)), rangeIndex_(robot_), commands_(std::move(commands)), noise_(noise), settings_(settings) {}

SimulationRun::SimulationRun(auv world, controller commands, NoiseGenerator noise,
                             const std::filesystem::path& outputFolder, RunSettings settings)
    : SimulationRun(std::move(world), std::move(commands), noise, settings) {
  logFile_.Open(outputFolder / kLogFileName);
  logFile_.WriteHeader(robot_);
}

// The copied robot still has `scene`'s present pose until Restore overwrites it.
SimulationRun::SimulationRun(const SimulationRun& scene, const RunState& state)
    : SimulationRun(scene.robot_, scene.commands_, state.noise, scene.settings_) {
  Restore(state);
}

bool SimulationRun::CommandsDone() const { return !(commands_.current < commands_.count()); }

StepSample SimulationRun::Move(double u1, double u2) {
  k_ = k_ + 1;
  StepSample sample;
  sample.k = k_;
  // Taken before Update, which may advance current.
  sample.command = commands_.current;
  sample.before = robot_.state();
  robot_.Step(d_, u1, u2, settings_.dt, noise_, settings_.rangeNoise, rangeIndex_, rangeHint_);
  return sample;
}

void SimulationRun::Log(StepSample& sample) {
  logFile_.WriteStep(k_, robot_, u1_, u2_, d_);
  sample.d = d_;
  sample.after = robot_.state();
  sample.u1 = u1_;
  sample.u2 = u2_;
}

StepSample SimulationRun::Step() {
  StepSample sample = Move(u1_, u2_);
  // Runs after the motion, so the controller judges the new pose, and its inputs wait for the next
  // step.
  commands_.Update(u1_, u2_, robot_.x, robot_.y, robot_.theta, settings_.dt);
  Log(sample);
  return sample;
}

StepSample SimulationRun::StepWith(double u1, double u2) {
  StepSample sample = Move(u1, u2);
  Log(sample);
  return sample;
}

RunState SimulationRun::State() const {
  RunState state;
  state.x = robot_.x;
  state.y = robot_.y;
  state.theta = robot_.theta;
  state.v = robot_.v;
  state.current = commands_.current;
  state.elapsed = commands_.elapsed;
  state.noise = noise_;
  state.steps = k_;
  state.u1 = u1_;
  state.u2 = u2_;
  state.d = d_;
  return state;
}

void SimulationRun::Restore(const RunState& state) {
  robot_.x = state.x;
  robot_.y = state.y;
  robot_.theta = state.theta;
  robot_.v = state.v;
  commands_.current = state.current;
  commands_.elapsed = state.elapsed;
  noise_ = state.noise;
  k_ = state.steps;
  u1_ = state.u1;
  u2_ = state.u2;
  d_ = state.d;
  // The index's hint is a place to start its search, not part of the state.
  rangeHint_ = RangeIndexHint{};
}

RunResult SimulationRun::Finish(RunEnd end) {
  // The first call fixes the result: Finish(kStopped) after Finish(kMaxSteps) still returns
  // kMaxSteps.
  if (!result_) {
    logFile_.Close();
    RunResult result;
    result.steps = k_;
    result.end = end;
    result.logError = logFile_.error();
    result_ = std::move(result);
  }
  return *result_;
}

}  // namespace norvo
