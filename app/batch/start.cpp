#include "app/batch/start.h"

#include "sim/file_error.h"

namespace norvo {

void PrepareStart(MainWindowState& window, Views* views) {
  window.dt = 0.1;
  if (views != nullptr) views->Bind();
}

void SaveViews(const Views& views, StartOutcome& outcome) {
  try {
    outcome.bitmaps = views.SaveBitmaps();
  } catch (const FileError& error) {
    outcome.saveError = error.what();
  }
}

StartOutcome Start(MainWindowState& window, Views* views, const RunLimits& limits) {
  PrepareStart(window, views);
  StartOutcome outcome;
  outcome.run = Simulate(window, limits);
  if (views != nullptr) SaveViews(*views, outcome);
  return outcome;
}

}  // namespace norvo
