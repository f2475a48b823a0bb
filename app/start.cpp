/*
 * Runs one simulation, then saves the views if given any.
 */
#include "app/start.h"

#include "sim/file_error.h"

namespace norvo {

StartOutcome Start(MainWindowState& window, Views* views, const RunLimits& limits) {
  window.dt = 0.1;
  if (views != nullptr) views->Bind();
  StartOutcome outcome;
  // Outside the try below, so a throw here skips the saving and reaches the caller.
  outcome.run = Simulate(window, limits);
  if (views != nullptr) {
    try {
      outcome.bitmaps = views->SaveBitmaps();
    } catch (const FileError& error) {
      outcome.saveError = error.what();
    }
  }
  return outcome;
}

}  // namespace norvo
