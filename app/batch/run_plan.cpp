#include "app/batch/run_plan.h"

#include <filesystem>
#include <map>
#include <memory>

#include "app/batch/bag_loader.h"
#include "app/batch/run_table.h"
#include "app/common/quoted_name.h"
#include "app/common/scenario_folder.h"

namespace norvo {

RunPlan PlanRuns(const CommandLine& commandLine) {
  RunPlan plan;
  if (commandLine.exports.bag) {
    const LoadedBagModule bag = LoadBagModule();
    if (bag.factory == nullptr) {
      plan.error = Error{ErrorKind::kOther, {}, bag.error};
      return plan;
    }
    plan.bagWriter_ = bag.factory;
  }
  const std::vector<std::string> dirs = commandLine.dirs.empty() ? std::vector<std::string>{""} : commandLine.dirs;
  plan.named_ = commandLine.out && (dirs.size() > 1 || commandLine.seeds);
  const CommandLine::SeedRange seeds =
      commandLine.seeds.value_or(CommandLine::SeedRange{commandLine.seed, commandLine.seed});
  // Counted in a wider type, so that a range that ends at 2^32 - 1 ends.
  plan.firstSeed_ = seeds.first;
  plan.seedCount_ = static_cast<unsigned long long>(seeds.last) - seeds.first + 1;
  std::map<std::string, std::string> byName;
  for (const std::string& dir : dirs) {
    const std::string name = FolderName(dir);
    // Quoted where it holds a control character, so that no line it
    // begins is split.
    const std::string label = ShownFolder(dir);
    if (plan.named_) {
      const auto [at, added] = byName.emplace(name, label);
      if (!added) {
        plan.error = Error{ErrorKind::kOther, {},
                           "two folders named " + QuotedName(name) + " would write into one: " + at->second + " and " +
                               label};
        plan.folders_.clear();
        return plan;
      }
    }
    // A sweep's folder is read once, by the first of its runs, for all of
    // them; a folder of one run reads it itself, so that its world is not
    // held twice (once shared, once in the run).
    std::shared_ptr<SharedScenario> scenario;
    if (plan.seedCount_ > 1) {
      scenario = std::make_shared<SharedScenario>(ScenarioFolder(dir), plan.seedCount_);
    }
    plan.folders_.push_back({dir, name, label, std::move(scenario)});
  }
  plan.commandLine_ = commandLine;
  plan.commandLine_.dirs.clear();
  return plan;
}

PlannedRun RunPlan::Run(std::size_t i) const {
  const Folder& folder = folders_[i / seedCount_];
  const unsigned long long seed = firstSeed_ + i % seedCount_;
  PlannedRun run;
  run.dir = folder.dir;
  run.folderName = folder.name;
  run.label = folder.label;
  run.options.maxSteps = commandLine_.maxSteps;
  run.options.noViews = commandLine_.noViews;
  run.options.seed = static_cast<std::uint32_t>(seed);
  run.options.rangeNoise = commandLine_.rangeNoise;
  run.options.exports = commandLine_.exports;
  run.options.bagWriter = bagWriter_;
  run.options.scenario = folder.scenario;
  if (commandLine_.out) {
    std::filesystem::path out = *commandLine_.out;
    if (named_) out /= folder.name;
    if (commandLine_.seeds) {
      out /= "seed-" + std::to_string(seed);
      run.label += " seed " + std::to_string(seed);
    }
    run.options.outputFolder = out;
  }
  return run;
}

std::string RunPlan::RunsFrom(std::size_t first) const {
  std::string list;
  for (std::size_t i = first; i < size(); i = (i / seedCount_ + 1) * seedCount_) {
    const Folder& folder = folders_[i / seedCount_];
    list += (list.empty() ? "" : ", ") + folder.label;
    if (!commandLine_.seeds) continue;
    const unsigned long long from = firstSeed_ + i % seedCount_;
    const unsigned long long to = firstSeed_ + seedCount_ - 1;
    list += from == to ? " seed " + std::to_string(from) : " seeds " + std::to_string(from) + "-" + std::to_string(to);
  }
  return list;
}

}  // namespace norvo
