#pragma once

#include <filesystem>
#include <functional>

#include "app/common/saved_views.h"
#include "display/views.h"
#include "sim/runner.h"
#include "sim/simulation_run.h"

namespace norvo {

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
