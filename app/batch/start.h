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

// What every Start does before its run: dt to 0.1 and, with views, each
// frame rebound to its image with both world ranges [-10, 10].
void PrepareStart(MainWindowState& window, Views* views);

// What every Start does after its run: the four views saved as Im1.bmp to
// Im4.bmp, the names written and a failure kept in `outcome`.
void SaveViews(const Views& views, StartOutcome& outcome);

// What a click on Start does, for the batch run: PrepareStart, one run to
// its end, SaveViews. Without views (views == nullptr) nothing is drawn or
// saved. Throws FileError when auv.txt cannot be read. A log or a bitmap
// that cannot be written is reported in the outcome, so that a caller can
// tell both.
StartOutcome Start(MainWindowState& window, Views* views, const RunLimits& limits);

}  // namespace norvo
