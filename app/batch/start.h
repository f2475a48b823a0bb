#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display/views.h"
#include "sim/simulate.h"
#include "sim/simulation_run.h"

namespace norvo {

struct StartOutcome {
  RunResult run;
  // The bitmaps written, in order; views never drawn write none.
  std::vector<std::string> bitmaps;
  // Why each bitmap that could not be written was not, in order.
  std::vector<std::string> saveErrors;
};

// What every Start does after its run: the four views saved as Im1.bmp to
// Im4.bmp in `folder`, the names written and a failure kept in `outcome`.
void SaveViews(Views& views, const std::filesystem::path& folder, StartOutcome& outcome);

// What a click on Start does, for the batch run: the views' frames bound,
// `run` stepped and drawn to its end or its limits, the views saved into
// `outputFolder`. Without views (views == nullptr) nothing is drawn or
// saved. A log or a bitmap that cannot be written is reported in the
// outcome, so that a caller can tell both; an error thrown by a step is
// thrown on, with the log closed. `onStep`, when set, is given every step
// as it is made, after the views (the data set files).
StartOutcome Start(SimulationRun& run, Views* views, const std::filesystem::path& outputFolder,
                   const RunLimits& limits, const std::function<void(const StepSample&)>& onStep = {});

}  // namespace norvo
