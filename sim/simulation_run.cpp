#include "sim/simulation_run.h"

#include <utility>

namespace norvo {

SimulationRun::SimulationRun(auv world, controller commands, NoiseGenerator noise, RunSettings settings)
    : robot_(std::move(world)), rangeIndex_(robot_), commands_(std::move(commands)), noise_(noise), settings_(settings) {}

SimulationRun::SimulationRun(auv world, controller commands, NoiseGenerator noise,
                             const std::filesystem::path& outputFolder, RunSettings settings)
    : SimulationRun(std::move(world), std::move(commands), noise, settings) {
  logFile_.Open(outputFolder / "data.txt");
  logFile_.WriteHeader(robot_);
}

bool SimulationRun::CommandsDone() const { return !(commands_.current < commands_.count); }

StepSample SimulationRun::Step() {
  k_ = k_ + 1;
  StepSample sample;
  sample.k = k_;
  sample.command = commands_.current;
  sample.xBefore = robot_.x;
  sample.yBefore = robot_.y;
  sample.thetaBefore = robot_.theta;
  sample.vBefore = robot_.v;
  robot_.Step(d_, u1_, u2_, settings_.dt, noise_, settings_.rangeNoise, rangeIndex_, rangeHint_);
  commands_.Update(u1_, u2_, robot_.x, robot_.y, robot_.theta, settings_.dt);
  logFile_.WriteStep(k_, robot_, u1_, u2_, d_);
  sample.d = d_;
  sample.x = robot_.x;
  sample.y = robot_.y;
  sample.theta = robot_.theta;
  sample.v = robot_.v;
  sample.u1 = u1_;
  sample.u2 = u2_;
  return sample;
}

RunResult SimulationRun::Finish(RunEnd end) {
  if (!result_) {
    logFile_.Close();
    RunResult result;
    result.steps = k_;
    result.end = end;
    result.logError = logFile_.Error();
    result_ = std::move(result);
  }
  return *result_;
}

}  // namespace norvo
