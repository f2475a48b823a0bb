#include "app/batch/run_plan.h"

#include <filesystem>
#include <map>
#include <memory>

#include "app/batch/quoted_name.h"
#include "app/batch/run_table.h"

namespace norvo {

RunPlan PlanRuns(const CommandLine& commandLine) {
  RunPlan plan;
  const std::vector<std::string> dirs = commandLine.dirs.empty() ? std::vector<std::string>{""} : commandLine.dirs;
  const bool named = commandLine.out && (dirs.size() > 1 || commandLine.seeds);
  if (named) {
    std::map<std::string, std::string> byName;
    for (const std::string& dir : dirs) {
      const std::string name = FolderName(dir);
      const auto [at, added] = byName.emplace(name, dir);
      if (!added) {
        plan.error = "two folders named " + name + " would write into one: " + (at->second.empty() ? "." : at->second) +
                     " and " + (dir.empty() ? "." : dir);
        return plan;
      }
    }
  }
  const CommandLine::SeedRange seeds =
      commandLine.seeds.value_or(CommandLine::SeedRange{commandLine.seed, commandLine.seed});
  for (const std::string& dir : dirs) {
    const std::string name = FolderName(dir);
    const auto scenario = std::make_shared<SharedScenario>(std::filesystem::path(dir.empty() ? "." : dir));
    // The seed counts up in a wider type, so that a range that ends at
    // 2^32 - 1 ends.
    for (unsigned long long seed = seeds.first; seed <= seeds.last; ++seed) {
      PlannedRun run;
      run.dir = dir;
      run.folderName = name;
      // Quoted where it holds a control character, so that no line it
      // begins is split.
      run.label = dir.empty() ? "." : QuotedName(dir);
      run.options.maxSteps = commandLine.maxSteps;
      run.options.noViews = commandLine.noViews;
      run.options.seed = static_cast<std::uint32_t>(seed);
      run.options.rangeNoise = commandLine.rangeNoise;
      run.options.exports = commandLine.exports;
      run.options.scenario = scenario;
      if (commandLine.out) {
        std::filesystem::path folder = *commandLine.out;
        if (named) folder /= name;
        if (commandLine.seeds) {
          folder /= "seed-" + std::to_string(seed);
          run.label += " seed " + std::to_string(seed);
        }
        run.options.outputFolder = folder;
      }
      plan.runs.push_back(std::move(run));
    }
  }
  return plan;
}

}  // namespace norvo
