#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "python/odometry_columns.h"
#include "python/run_record.h"
#include "sim/run_state.h"
#include "sim/scenario.h"
#include "sim/simulation_run.h"

namespace norvo {

// A run made one step at a time, as Python's Simulation makes it, with
// what makes it again from its start: the scenario, the seed, and the
// inputs of the steps that were steered; and, when asked for, the noisy
// odometry of its steps. A copy goes on as the original does, and so does
// one put together from the parts (a pickled one).
class SteppedRun {
 public:
  // A step made with the caller's inputs in place of the command list's.
  struct Steered {
    long long k;
    double u1;
    double u2;
    bool operator==(const Steered&) const = default;
  };

  // One step and its odometry, when the run keeps one.
  struct Made {
    StepSample step;
    std::optional<OdometryColumns::Row> odometry;
  };

  // `scenario` is never changed and is shared by the copies. The odometry,
  // with `odometry`, starts from the same seed as the range noise.
  SteppedRun(std::shared_ptr<const Scenario> scenario, std::uint32_t seed, RunSettings settings,
             std::optional<OdometryAlphas> odometry = std::nullopt);
  SteppedRun(const SteppedRun& other);
  SteppedRun& operator=(const SteppedRun&) = delete;
  // `scenario`'s run from `seed` put back at `state`, with `steered` the
  // steps of it that were steered, in order. With odometry, the steps are
  // made again from the start for it. Throws
  // std::invalid_argument when they cannot belong to a run of that
  // scenario.
  SteppedRun(std::shared_ptr<const Scenario> scenario, std::uint32_t seed, RunSettings settings,
             std::optional<OdometryAlphas> odometry, const RunState& state, std::vector<Steered> steered);

  // The command list's step; precondition: not run().CommandsDone().
  Made Step();
  // A step with these inputs (SimulationRun::StepWith), done list or not.
  Made StepWith(double u1, double u2);
  // Up to `count` of the command list's steps, asking `stopRequested`
  // every kStepsBetweenStopChecks steps; their columns, with their
  // odometry when the run keeps one. `columns` holds the steps made when
  // a step throws.
  void Steps(long long count, const std::function<bool()>& stopRequested, StepColumns& columns);
  // Back to the start, with the noise from `seed`.
  void Reset(std::uint32_t seed);

  // The data.txt of the steps so far, as the program writes it: made again
  // from the start.
  std::string LogText() const;

  const SimulationRun& run() const { return *run_; }
  const Scenario& scenario() const { return *scenario_; }
  std::uint32_t seed() const { return seed_; }
  const RunSettings& settings() const { return run_->settings(); }
  const std::vector<Steered>& steered() const { return steered_; }
  const std::optional<OdometryAlphas>& odometryAlphas() const { return alphas_; }

 private:
  // A run of the scenario from the seed, at its start; and its odometry.
  std::unique_ptr<SimulationRun> Fresh(std::uint32_t seed, const RunSettings& settings);
  // The step the next one of the steps from the start is: steered or not.
  template <typename Each>
  void MakeAgain(SimulationRun& again, long long steps, Each&& each) const;

  std::shared_ptr<const Scenario> scenario_;
  std::uint32_t seed_;
  std::unique_ptr<SimulationRun> run_;
  std::vector<Steered> steered_;
  std::optional<OdometryAlphas> alphas_;
  std::optional<OdometryTrack> odometry_;
};

}  // namespace norvo
