#include "app/batch/shared_scenario.h"

namespace norvo {

const ScenarioLoad& SharedScenario::Get() {
  // A read that throws leaves the flag unset: the next run reads again.
  std::call_once(read_, [this] { load_ = LoadScenario(folder_); });
  return load_;
}

void SharedScenario::RunEnded() {
  if (runsLeft_.fetch_sub(1) == 1) load_ = ScenarioLoad{};
}

}  // namespace norvo
