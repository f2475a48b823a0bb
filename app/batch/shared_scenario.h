#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>

#include "sim/scenario/scenario.h"

namespace norvo {

// A scenario folder read once for every run of it in a sweep: the first
// run that asks reads both files, the others wait for that and take the
// same scenario, so that a file replaced during the sweep cannot give its
// seeds different worlds. The scenario is dropped when the last of its
// runs has ended, so that a run of many large folders does not hold them
// all. Any thread may ask.
class SharedScenario {
 public:
  // `runs`: how many runs will use it.
  SharedScenario(std::filesystem::path folder, unsigned long long runs)
      : folder_(std::move(folder)), runsLeft_(runs) {}
  SharedScenario(const SharedScenario&) = delete;
  SharedScenario& operator=(const SharedScenario&) = delete;

  // LoadScenario(folder), made at the first call.
  // Precondition: fewer runs have ended than were announced.
  const ScenarioLoad& Get();
  // One of its runs has ended; after the last one the scenario's memory
  // is given back.
  void RunEnded();

 private:
  std::filesystem::path folder_;
  std::once_flag read_;
  ScenarioLoad load_;
  std::atomic<unsigned long long> runsLeft_;
};

}  // namespace norvo
