#include "app/start.h"

namespace norvo {

StartOutcome Start(MainWindowState& window, Views* views, const RunLimits& limits) {
  window.dt = 0.1;
  if (views != nullptr) views->Bind();
  StartOutcome outcome;
  outcome.run = Simulate(window, limits);
  if (views != nullptr) outcome.bitmaps = views->SaveBitmaps();
  return outcome;
}

}  // namespace norvo
