#include "sim/simulate.h"

#include "sim/log_file.h"

namespace norvo {

RunResult Simulate(MainWindowState& window, const RunLimits& limits) {
  // Read before the log is truncated, so that a bad auv.txt leaves the
  // previous data.txt as it was.
  auv fresh;
  LogFile logFile;
  logFile.Open("data.txt");
  window.robot = std::move(fresh);

  RunResult result;
  long long k = 0;
  logFile.WriteHeader(window.robot);

  // The first step applies zero inputs; later steps apply what the previous
  // step's Update produced.
  double u1 = 0.0;
  double u2 = 0.0;
  double d = 0.0;
  controller& commands = window.commandList;
  while (commands.current < commands.count) {
    if (limits.maxSteps && k >= *limits.maxSteps) {
      result.end = RunEnd::kMaxSteps;
      break;
    }
    k = k + 1;
    window.robot.Step(d, u1, u2);
    commands.Update(u1, u2, window.robot.x, window.robot.y, window.robot.theta);
    logFile.WriteStep(k, window.robot, u1, u2, d);
    if (limits.stopRequested && commands.current < commands.count && limits.stopRequested()) {
      result.end = RunEnd::kStopped;
      break;
    }
  }
  logFile.Close();
  result.steps = k;
  result.logError = logFile.Error();
  return result;
}

}  // namespace norvo
