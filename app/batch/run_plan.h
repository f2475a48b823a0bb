#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/folder_run.h"
#include "app/batch/shared_scenario.h"
#include "app/common/command_line.h"
#include "sim/error.h"

namespace norvo {

// One run of a batch command line.
struct PlannedRun {
  // The scenario folder as the command line names it.
  std::string dir;
  // What its lines are printed after: the folder, and its seed in a sweep
  // ("examples/default seed 7").
  std::string label;
  // The folder's name under --out, for runs.csv.
  std::string folderName;
  FolderRunOptions options;
};

// The runs of a batch command line, in the order (folder, seed): the
// folders as given, each one's seeds rising. A run is made from its index
// when it is wanted, so that a sweep of a million seeds keeps no list of
// them.
class RunPlan {
 public:
  // Set when the runs cannot be made (kOther, no file): two scenario
  // folders of one name under --out would write into one folder, or
  // --export bag is asked for and the bag module does not load.
  std::optional<Error> error;

  std::size_t size() const { return folders_.size() * seedCount_; }
  // Precondition: i < size().
  PlannedRun Run(std::size_t i) const;
  // The runs from `first` to the last as a list that names each folder once,
  // with its seeds as a range in a sweep: "a seeds 12-99, b seeds 1-99",
  // "a seed 99", or "b, c" without --seeds. Empty when first >= size().
  std::string RunsFrom(std::size_t first) const;

 private:
  friend RunPlan PlanRuns(const CommandLine& commandLine);

  struct Folder {
    std::string dir;
    std::string name;
    // The folder as messages show it: "." for the current directory,
    // quoted where it holds a control character.
    std::string label;
    std::shared_ptr<SharedScenario> scenario;
  };
  std::vector<Folder> folders_;
  CommandLine commandLine_;
  BagWriterFactory bagWriter_ = nullptr;
  // With --out, whether each folder's runs go into OUT/<folder name>/.
  bool named_ = false;
  unsigned long long firstSeed_ = 0;
  unsigned long long seedCount_ = 0;
};

// The runs of a batch command line and where each writes: without --out
// into its scenario folder; with --out and one folder into OUT; with
// several into OUT/<folder name>/; with --seeds into
// OUT/<folder name>/seed-N/. With --export bag, the bag module is loaded
// here, once for all the runs.
RunPlan PlanRuns(const CommandLine& commandLine);

}  // namespace norvo
