#include "sim/simulation_run.h"

#include <utility>

namespace norvo {

SimulationRun::SimulationRun(MainWindowState& window) : window_(window), binding_(window) {
  // Read before the log is truncated, so that a bad auv.txt leaves the
  // previous data.txt as it was.
  auv fresh;
  logFile_.Open("data.txt");
  window_.robot = std::move(fresh);
  logFile_.WriteHeader(window_.robot);
}

bool SimulationRun::CommandsDone() const {
  const controller& commands = window_.commandList;
  return !(commands.current < commands.count);
}

void SimulationRun::Step() {
  k_ = k_ + 1;
  auv& robot = window_.robot;
  robot.Step(d_, u1_, u2_);
  window_.commandList.Update(u1_, u2_, robot.x, robot.y, robot.theta);
  logFile_.WriteStep(k_, robot, u1_, u2_, d_);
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
