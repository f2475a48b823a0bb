#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/batch/command_line.h"
#include "app/batch/folder_run.h"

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

struct RunPlan {
  // In the order (folder, seed): the folders as given, each one's seeds
  // rising.
  std::vector<PlannedRun> runs;
  // Set when the runs would write into one folder: two scenario folders of
  // one name under --out.
  std::optional<std::string> error;
};

// The runs of a batch command line and where each writes: without --out
// into its scenario folder; with --out and one folder into OUT; with
// several into OUT/<folder name>/; with --seeds into
// OUT/<folder name>/seed-N/.
RunPlan PlanRuns(const CommandLine& commandLine);

}  // namespace norvo
