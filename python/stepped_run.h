#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "python/odometry_columns.h"
#include "python/recorded_run.h"
#include "sim/run_state.h"
#include "sim/scenario/scenario.h"
#include "sim/simulation_run.h"

namespace norvo {

// A run made one step at a time, as Python's Simulation makes it, with
// what makes it again from its start: the scenario, the seed, and the
// inputs of the steps that were steered. A copy goes on as the original
// does, and so does one put together from the parts (a pickled one). With
// odometry asked for, every step is recorded by the noisy odometry of the
// same seed, as the program's --odometry records it.
class SteppedRun {
 public:
  // A step made with the caller's inputs in place of the command list's.
  struct Steered {
    long long k;
    double u1;
    double u2;
    bool operator==(const Steered&) const = default;
  };

  // `scenario` is never changed and is shared by the copies.
  SteppedRun(std::shared_ptr<const Scenario> scenario, std::uint32_t seed, RunSettings settings,
             std::optional<OdometryAlphas> odometry = std::nullopt);
  SteppedRun(const SteppedRun& other);
  SteppedRun& operator=(const SteppedRun&) = delete;
  // `scenario`'s run from `seed` put back at `state`, with `steered` the
  // steps of it that were steered, in order. Throws std::invalid_argument
  // when they cannot belong to a run of that scenario. The odometry's
  // state is made again from the start, along the same steps.
  SteppedRun(std::shared_ptr<const Scenario> scenario, std::uint32_t seed, RunSettings settings,
             const RunState& state, std::vector<Steered> steered, std::optional<OdometryAlphas> odometry);

  // The command list's step; precondition: not run().CommandsDone().
  StepSample Step();
  // A step with these inputs (SimulationRun::StepWith), done list or not.
  StepSample StepWith(double u1, double u2);
  // Up to `count` of the command list's steps, asking `stopRequested`
  // every kStepsBetweenStopChecks steps; their columns, with their
  // odometry when it is asked for, appended to `columns` as they come.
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
  // The odometry of the last step that Step or StepWith made, with
  // odometry asked for.
  const std::optional<OdometryColumns::Row>& lastOdometry() const { return lastOdometry_; }

 private:
  // Makes the steps so far again from the start, in a run of their own,
  // and hands each to `each`.
  void Replay(const std::function<void(const StepSample&, const SimulationRun&)>& each) const;
  void Recorded(const StepSample& step);

  std::shared_ptr<const Scenario> scenario_;
  std::uint32_t seed_;
  std::unique_ptr<SimulationRun> run_;
  std::vector<Steered> steered_;
  std::optional<OdometryAlphas> alphas_;
  std::optional<OdometryTrack> odometry_;
  std::optional<OdometryColumns::Row> lastOdometry_;
};

}  // namespace norvo
