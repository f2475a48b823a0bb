// A whole Start with views, capped at a few steps, on any pair of input
// files: the input is auv.txt, a line "%%%%", then controller.txt. The
// scenario loads, and the log comes out whole in the run's output folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/batch/start.h"
#include "display/views.h"
#include "sim/simulation_run.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvo::fuzz;
  const std::filesystem::path& folder = ScratchFolder();
  norvo::SimulationRun run = RunOfScenario(folder, AsText(data, size));
  norvo::Views views;
  norvo::RunLimits limits;
  limits.maxSteps = 40;
  const norvo::StartOutcome outcome = norvo::Start(run, &views, folder, limits);

  std::ifstream logFile(folder / "data.txt", std::ios::binary);
  std::stringstream log;
  log << logFile.rdbuf();
  const std::string text = log.str();
  Require(!outcome.run.logError, "the log is written");
  Require(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0, "the log ends with a whole line");
  return 0;
}
