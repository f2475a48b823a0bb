#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "display/views.h"
#include "sim/error.h"
#include "sim/simulate.h"

namespace norvo {

// How a run with views ended, in the batch run and in the window alike.
struct StartOutcome {
  RunResult run;
  // The bitmaps written, in order; views never drawn write none.
  std::vector<std::string> bitmaps;
  // Why each bitmap that could not be written was not, in order.
  std::vector<Error> saveErrors;
};

// What every Start does after its run: the four views saved as Im1.bmp to
// Im4.bmp in `folder`, the names written and a failure kept in `outcome`.
void SaveViews(Views& views, const std::filesystem::path& folder, StartOutcome& outcome);

}  // namespace norvo
