// The views of a few steps of any pair of input files, drawn as a run draws
// them (only what builds up, the rest when a picture is read) and drawn in
// full at every step by Qt alone: after every few steps and at the end, the
// four pictures and the canvas states are the same. The input is auv.txt, a
// line "%%%%", then controller.txt.
#include <cstddef>
#include <cstdint>

#include "display/image_control.h"
#include "display/views.h"
#include "sim/simulation_run.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Enough steps for a range disc to build up over another and a command or
// two to move on; few enough that Qt's drawing of huge shapes at every step
// stays within the fuzzer's time.
constexpr long long kMaxSteps = 30;
// The deferred views are read, as a window's paint or a save reads them,
// after every so many steps.
constexpr long long kReadEvery = 7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvo::fuzz;
  norvo::SimulationRun run = RunOfScenario(ScratchFolder(), AsText(data, size));

  norvo::Views deferred;
  norvo::Views eager;
  for (norvo::ImageControl& image : eager.images) image.canvas().culls = false;
  deferred.Bind();
  eager.Bind();
  const auto expectSame = [&] {
    deferred.BringUpToDate();
    for (int i = 0; i < norvo::Views::kCount; ++i) {
      Require(deferred.images[i].HasGraphic() == eager.images[i].HasGraphic(), "a view is drawn in both or neither");
      Require(deferred.images[i].Picture() == eager.images[i].Picture(), "a view's picture is the one drawn in full");
      Require(deferred.images[i].canvas().SavedState() == eager.images[i].canvas().SavedState(),
              "a view's canvas is left as drawing in full leaves it");
    }
  };
  while (!run.CommandsDone() && run.steps() < kMaxSteps) {
    const norvo::StepSample step = run.Step();
    deferred.UpdateViews(run.robot(), run.commands(), step);
    eager.UpdateViewsEagerly(run.robot(), run.commands(), step);
    if (run.steps() % kReadEvery == 0) expectSame();
  }
  expectSame();
  return 0;
}
