#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/views.h"
#include "sim/simulate.h"

namespace norvo {

struct StartOutcome {
  RunResult run;
  // The bitmaps written, in order; views never drawn write none.
  std::vector<std::string> bitmaps;
  // Why a bitmap could not be written, if one could not; the later ones
  // were then skipped.
  std::optional<std::string> saveError;
};

// What a click on Start does, for the window and the batch run alike: dt
// to 0.1, the frames rebound to [-10, 10], one run, then the four views
// saved as Im1.bmp to Im4.bmp. Without views (views == nullptr) nothing is
// drawn or saved. Throws FileError when auv.txt cannot be read. A log or a
// bitmap that cannot be written is reported in the outcome, so that a
// caller can tell both.
StartOutcome Start(MainWindowState& window, Views* views, const RunLimits& limits);

}  // namespace norvo
