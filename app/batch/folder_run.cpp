#include "app/batch/folder_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>

#include "app/batch/exit_status.h"
#include "app/batch/input_check.h"
#include "app/batch/report_error.h"
#include "app/batch/run_messages.h"
#include "app/batch/start.h"
#include "app/batch/stop_signals.h"
#include "display/views.h"
#include "sim/file_error.h"
#include "sim/number_format.h"
#include "sim/scenario.h"
#include "sim/simulation_run.h"

namespace norvo {
namespace {

const char* SignalName(int signalNumber) { return signalNumber == SIGINT ? "SIGINT" : "SIGTERM"; }

int RunScenario(const std::string& dir, const FolderRunOptions& options, RunOutput& output,
                std::atomic<long long>* steps) {
  const std::filesystem::path folder = dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir);
  ScenarioLoad load = LoadScenario(folder);
  if (!load.scenario) {
    output.Err(ErrorLine(load.error));
    return kExitFileError;
  }
  Scenario& scenario = *load.scenario;
  for (const std::string& note : LenientReadingNotes(scenario.findings, dir)) output.Err(note);

  std::optional<Views> views;
  if (!options.noViews) views.emplace();
  SimulationRun run(std::move(scenario.world), std::move(scenario.commands), NoiseGenerator{}, folder);
  RunLimits limits;
  limits.maxSteps = options.maxSteps;
  limits.stopRequested = [&run, steps] {
    if (steps != nullptr) steps->store(run.steps(), std::memory_order_relaxed);
    return StopSignals::Received() != 0;
  };
  EndedRun ended;
  StartOutcome outcome;
  try {
    outcome = Start(run, views ? &*views : nullptr, folder, limits);
    ended.run = outcome.run;
    ended.saveError = outcome.saveError;
  } catch (const std::exception& error) {
    ended.run = run.Finish(RunEnd::kStopped);
    ended.stepError = error.what();
  }
  if (steps != nullptr) steps->store(run.steps(), std::memory_order_relaxed);
  ended.stoppedBy = SignalName(StopSignals::Received());
  ended.current = run.commands().current;
  ended.count = run.commands().count;
  const std::vector<RunMessage> messages = RunMessages(ended);
  for (const RunMessage& message : messages) output.Err(ErrorLine(message.line));
  if (AnyFailure(messages)) return kExitFileError;

  std::string written = "data.txt";
  for (const std::string& bitmap : outcome.bitmaps) written += ", " + bitmap;
  const auv& robot = run.robot();
  output.Out(std::to_string(ended.run.steps) + " steps, final pose x=" + RealText(robot.x) + " y=" +
             RealText(robot.y) + " theta=" + RealText(robot.theta) + " v=" + RealText(robot.v) + "; wrote " +
             written);
  if (ended.run.end == RunEnd::kStopped) return ExitForSignal(StopSignals::Received());
  return kExitOk;
}

}  // namespace

void RunOutput::Out(const std::string& line) {
  if (mode_ == Mode::kKept) {
    out_ += line + '\n';
    return;
  }
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

void RunOutput::Err(const std::string& line) {
  if (mode_ == Mode::kKept) {
    err_ += line + '\n';
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

int RunFolder(const std::string& dir, const FolderRunOptions& options, RunOutput& output,
              std::atomic<long long>* steps) {
  try {
    return RunScenario(dir, options, output, steps);
  } catch (const std::exception& error) {
    output.Err(ErrorLine(error.what()));
  } catch (...) {
    output.Err(ErrorLine("the run failed"));
  }
  return kExitFileError;
}

std::optional<std::string> CannotEnter(const std::string& dir) {
  struct stat status {};
  if (stat(dir.c_str(), &status) != 0) return FileErrorMessage("cannot enter folder", dir, errno);
  if (!S_ISDIR(status.st_mode)) return FileErrorMessage("cannot enter folder", dir, ENOTDIR);
  if (access(dir.c_str(), X_OK) != 0) return FileErrorMessage("cannot enter folder", dir, errno);
  return std::nullopt;
}

}  // namespace norvo
