#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/batch/shared_scenario.h"
#include "app/common/output_folder.h"
#include "bag/bag_module_entry.h"
#include "sim/dataset/dataset_recorder.h"
#include "sim/error.h"
#include "sim/folder_lock.h"
#include "sim/noise_generator.h"
#include "sim/pose.h"
#include "sim/range_sensor.h"
#include "sim/simulate.h"

namespace norvo {

// What a batch run of one folder takes from the command line.
struct FolderRunOptions {
  std::optional<long long> maxSteps;
  bool noViews = false;
  // The range noise: the generator's seed and the width of its noise.
  std::uint32_t seed = kDefaultSeed;
  double rangeNoise = kRangeNoiseWidth;
  // Where data.txt, the bitmaps and the data set files go, made with its
  // parents if missing; empty for the scenario folder.
  std::filesystem::path outputFolder;
  DatasetOptions exports;
  // What writes data.bag when exports.bag is set: the loaded bag module's
  // factory (LoadBagModule); none fails such a run.
  BagWriterFactory bagWriter = nullptr;
  // Whether the caller holds the lock of the folder written into (the
  // single run with --out, which also writes OUT/runs.csv after it);
  // otherwise the run takes it (FolderLock) and is refused when another
  // run holds it.
  bool folderLocked = false;
  // The scenario, read once for all the runs of its folder; none: the run
  // reads the folder itself.
  std::shared_ptr<SharedScenario> scenario;
};

// How one run went, for the table of a data set's runs.
struct RunSummary {
  // How the run ended; none for a run that failed (its error says why),
  // whether it made steps or not.
  std::optional<RunEnd> end;
  long long steps = 0;
  // x, y, theta, v where the run ended; none for a run that never began.
  std::optional<RobotState> finalState;
  // A failed run's errors, "; " between them.
  std::string error;
};

// Where a folder run's lines go: straight to the program's standard output
// and error as they come, or kept for a caller that prints them later,
// each after the folder's name. Lines are given without their line end.
class RunOutput {
 public:
  enum class Mode { kDirect, kKept };
  explicit RunOutput(Mode mode) : mode_(mode) {}

  void Out(const std::string& line);
  void Err(const std::string& line);
  // What was kept, every line ended by '\n'; empty when direct.
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  Mode mode_;
  std::string out_;
  std::string err_;
};

// One batch run of the scenario folder `dir` (as the command line names
// it; empty for the current directory), as a click on Start makes it:
// both files read once, the run with the sensor's noise from the program's
// start, data.txt and the bitmaps written into `dir`, and a one-line
// summary on `output`'s standard output. Errors go to its standard error
// as one line each, and so does, before the run, a note on each input file
// that was read leniently. With options, the noise starts from another
// seed or has another width, the files go into another folder, and the
// data set files are written beside data.txt. A stop signal ends the run after its current
// step. `steps`, when given, follows the run's step count as it goes, for
// a progress line on another thread; `summary`, when given, receives how
// the run went.
//
// Returns the exit status: kExitOk, kExitFileError, or 128 + the signal that
// stopped it. Whatever goes wrong, a thrown std::bad_alloc too, is this
// folder's failure only: nothing is thrown.
int RunFolder(const std::string& dir, const FolderRunOptions& options, RunOutput& output,
              std::atomic<long long>* steps = nullptr, RunSummary* summary = nullptr);

}  // namespace norvo
