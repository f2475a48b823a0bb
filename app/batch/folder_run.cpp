/*
 * Makes one complete run of a scenario folder and turns every outcome into an exit status, printed
 * lines and a RunSummary. RunFolder is the outer shell that catches whatever is thrown;
 * RunScenario does the work in order: load, lock, simulate, finish the data set, report. Failures
 * before the simulation go through Fail and return early, while those from the simulation onward
 * are gathered as messages, so that the files and the summary are still completed first. RunOutput
 * decides whether lines are printed at once or kept.
 */
#include "app/batch/folder_run.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <utility>

#include "app/batch/standard_output.h"
#include "app/batch/start.h"
#include "app/common/exit_status.h"
#include "app/common/leniency_notes.h"
#include "app/common/quoted_name.h"
#include "app/common/report_error.h"
#include "app/common/run_messages.h"
#include "app/common/scenario_folder.h"
#include "app/common/stop_signals.h"
#include "display/views.h"
#include "sim/file_error.h"
#include "sim/folder_lock.h"
#include "sim/log_file.h"
#include "sim/number_format.h"
#include "sim/out_of_memory.h"
#include "sim/scenario/scenario.h"
#include "sim/simulation_run.h"

namespace norvo {
namespace {

// A failed run has no end, so the first error clears it. Later errors are joined on: "a" and then
// "b" give "a; b".
void AddError(RunSummary& summary, const std::string& error) {
  summary.end.reset();
  summary.error += (summary.error.empty() ? "" : "; ") + error;
}

// The failure on standard error and in the run's summary.
void Fail(RunOutput& output, RunSummary& summary, const std::string& error) {
  output.Err(ErrorLine(error));
  AddError(summary, error);
}

int RunScenario(const std::string& dir, const FolderRunOptions& options, RunOutput& output,
                std::atomic<long long>* steps, RunSummary& summary) {
  const std::filesystem::path scenarioFolder = ScenarioFolder(dir);
  std::optional<ScenarioLoad> ownLoad;
  if (!options.scenario) ownLoad = LoadScenario(scenarioFolder);
  // `load` refers either to the local `ownLoad` or to the shared scenario that `options` keeps
  // alive, so it is valid for the whole function.
  const ScenarioLoad& load = ownLoad ? *ownLoad : options.scenario->Get();
  if (!load.scenario) {
    Fail(output, summary, load.error->message);
    return kExitFileError;
  }
  // A copy where the scenario is shared with the folder's other runs.
  Scenario scenario = ownLoad ? std::move(*ownLoad->scenario) : *load.scenario;
  for (const std::string& note : LenientReadingNotes(scenario.findings, dir)) output.Err(note);

  const std::filesystem::path folder = options.outputFolder.empty() ? scenarioFolder : options.outputFolder;
  if (!options.outputFolder.empty()) {
    if (const std::optional<Error> error = CreateFolder(folder)) {
      Fail(output, summary, error->message);
      return kExitFileError;
    }
  }

  // Held to the run's last file.
  FolderLock lock;
  // `lock` is declared before `run` and `dataset`, so it is destroyed after them and on every
  // early return as well.
  if (!options.folderLocked) {
    const std::string shown =
        !options.outputFolder.empty() ? QuotedName(options.outputFolder.string()) : ShownFolder(dir);
    if (const std::optional<Error> refused = lock.Take(folder, shown)) {
      Fail(output, summary, refused->message);
      return kExitFileError;
    }
  }

  std::optional<Views> views;
  if (!options.noViews) views.emplace();
  SimulationRun run(std::move(scenario.world), std::move(scenario.commands), NoiseGenerator(options.seed), folder,
                    RunSettings{kTimeStep, options.rangeNoise});
  std::optional<DatasetRecorder> dataset;
  if (options.exports.Any()) {
    std::unique_ptr<DatasetSink> bag;
    if (options.exports.bag) {
      if (options.bagWriter == nullptr) {
        Fail(output, summary, "cannot write data.bag: the ROS bag support is not loaded");
        return kExitFileError;
      }
      // The unique_ptr owns the writer from here and passes it on to the recorder.
      bag.reset(options.bagWriter((folder / "data.bag").c_str(), run.dt()));
    }
    dataset.emplace(folder, options.exports, run.robot(), run.dt(), options.seed, std::move(bag));
  }
  RunLimits limits;
  limits.maxSteps = options.maxSteps;
  // The stop check doubles as the progress report. Relaxed order is enough because the count
  // stands alone: no other data is published with it.
  limits.stopRequested = [&run, steps] {
    if (steps != nullptr) steps->store(run.steps(), std::memory_order_relaxed);
    return StopSignals::Received() != 0;
  };
  // Without exports a step has nothing more to hand on.
  std::function<void(const StepSample&)> onStep;
  if (dataset) onStep = [&dataset](const StepSample& step) { dataset->Record(step); };
  EndedRun ended;
  StartOutcome outcome;
  // A throw must not skip the reporting below. Both handlers finish the run as stopped and keep
  // the cause in stepError; `outcome` then stays empty and names no bitmaps. With 41 steps made,
  // the out of memory text names step 42.
  try {
    outcome = Start(run, views ? &*views : nullptr, folder, limits, onStep);
    ended.run = outcome.run;
    ended.saveErrors = outcome.saveErrors;
  } catch (const std::bad_alloc& error) {
    ended.run = run.Finish(RunEnd::kStopped);
    ended.stepError =
        Error{ErrorKind::kOutOfMemory, {}, OutOfMemoryMessage(error, " at step " + std::to_string(run.steps() + 1))};
  } catch (const std::exception& error) {
    ended.run = run.Finish(RunEnd::kStopped);
    ended.stepError = ErrorOf(error);
  }
  // Stored once more, since steps may have been made after the last stop check.
  if (steps != nullptr) steps->store(run.steps(), std::memory_order_relaxed);
  const auv& robot = run.robot();
  // Filled in before the messages are gone through: AddError clears `end` for a failed run, and
  // setting it later would bring it back. The steps and the final state stay, even for a failure.
  summary.steps = ended.run.steps;
  summary.end = ended.run.end;
  summary.finalState = robot.state();
  ended.stoppedBy = StopSignalName(StopSignals::Received());
  ended.current = run.commands().current;
  ended.count = run.commands().count();
  std::vector<RunMessage> messages = RunMessages(ended);
  DatasetEnd datasetEnd;
  // Notes are only printed, while errors join the run's messages as failures and so decide the
  // status. Without exports `datasetEnd` stays empty and adds nothing to the list of files
  // written.
  if (dataset) {
    datasetEnd = dataset->Finish(robot);
    for (const std::string& note : datasetEnd.notes) output.Err(ErrorLine(note));
    for (const Error& error : datasetEnd.errors) messages.push_back(RunMessage{error.message, error.message, true});
  }
  for (const RunMessage& message : messages) {
    output.Err(ErrorLine(message.line));
    if (message.failure) AddError(summary, message.line);
  }
  // A failure comes before a stop: a run that was stopped by a signal and also failed returns
  // kExitFileError, and prints no line of steps and pose.
  if (AnyFailure(messages)) return kExitFileError;

  std::string written = kLogFileName;
  for (const std::string& bitmap : outcome.bitmaps) written += ", " + bitmap;
  for (const std::string& file : datasetEnd.written) written += ", " + file;
  output.Out(std::to_string(ended.run.steps) + " steps, final pose x=" + RealText(robot.x) + " y=" +
             RealText(robot.y) + " theta=" + RealText(robot.theta) + " v=" + RealText(robot.v) + "; wrote " +
             written);
  if (ended.run.end == RunEnd::kStopped) return StopStatus(StopSignals::Received());
  return kExitOk;
}

}  // namespace

// Kept lines are appended without a lock, so one RunOutput belongs to one thread at a time.
void RunOutput::Out(const std::string& line) {
  if (mode_ == Mode::kKept) {
    out_ += line + '\n';
    return;
  }
  WriteStandardOutput(line + '\n');
}

void RunOutput::Err(const std::string& line) {
  if (mode_ == Mode::kKept) {
    err_ += line + '\n';
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

int RunFolder(const std::string& dir, const FolderRunOptions& options, RunOutput& output,
              std::atomic<long long>* steps, RunSummary* summary) {
  RunSummary unused;
  // Without a caller's summary a local one takes its place, so the code below never tests for
  // null.
  RunSummary& kept = summary != nullptr ? *summary : unused;
  // Cleared first because AddError appends: a reused summary would otherwise carry over the errors
  // of an earlier run.
  kept = RunSummary{};
  // std::bad_alloc derives from std::exception, so its handler has to stand first to give its own
  // text. One thrown while Start runs is already handled in RunScenario.
  try {
    return RunScenario(dir, options, output, steps, kept);
  } catch (const std::bad_alloc& error) {
    Fail(output, kept, OutOfMemoryMessage(error, " setting up the run"));
  } catch (const std::exception& error) {
    Fail(output, kept, error.what());
  } catch (...) {
    Fail(output, kept, "the run failed");
  }
  return kExitFileError;
}

}  // namespace norvo
