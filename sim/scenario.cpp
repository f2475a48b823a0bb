#include "sim/scenario.h"

#include <iterator>
#include <utility>

#include "sim/file_error.h"

namespace norvo {
namespace {

FindingSink AppendTo(std::vector<InputFinding>& findings) {
  return [&findings](const InputFinding& finding) { findings.push_back(finding); };
}

}  // namespace

ScenarioLoad LoadScenario(const std::filesystem::path& folder) {
  ScenarioLoad load;
  try {
    std::vector<InputFinding> commandFindings;
    controller commands = CheckControllerFile(folder / "controller.txt", AppendTo(commandFindings));
    Scenario scenario;
    scenario.world = CheckAuvFile(folder / "auv.txt", AppendTo(scenario.findings));
    scenario.commands = std::move(commands);
    scenario.findings.insert(scenario.findings.end(), std::make_move_iterator(commandFindings.begin()),
                             std::make_move_iterator(commandFindings.end()));
    load.scenario = std::move(scenario);
  } catch (const FileError& error) {
    load.error = error.what();
    // auv.txt comes first in what is told, as in the findings; when
    // controller.txt failed, whether auv.txt can be read is not known yet.
    if (load.error.find("controller.txt") != std::string::npos) {
      const WorldLoad world = LoadWorld(folder);
      if (!world.world) load.error = world.error + "; " + load.error;
    }
  }
  return load;
}

WorldLoad LoadWorld(const std::filesystem::path& folder) {
  WorldLoad load;
  try {
    load.world = CheckAuvFile(folder / "auv.txt", AppendTo(load.findings));
  } catch (const FileError& error) {
    load.findings.clear();
    load.error = error.what();
  }
  return load;
}

}  // namespace norvo
