#pragma once

#include <filesystem>
#include <mutex>

#include "sim/scenario.h"

namespace norvo {

// A scenario folder read once for every run of it in a sweep: the first
// run that asks reads both files, the others wait for that and take the
// same scenario, so that a file replaced during the sweep cannot give its
// seeds different worlds. Any thread may ask.
class SharedScenario {
 public:
  explicit SharedScenario(std::filesystem::path folder) : folder_(std::move(folder)) {}
  SharedScenario(const SharedScenario&) = delete;
  SharedScenario& operator=(const SharedScenario&) = delete;

  // LoadScenario(folder), made at the first call.
  const ScenarioLoad& Get();

 private:
  std::filesystem::path folder_;
  std::once_flag read_;
  ScenarioLoad load_;
};

}  // namespace norvo
