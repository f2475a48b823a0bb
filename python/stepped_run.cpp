/*
 * Keeps a live run together with the little that is needed to make it again: scenario, seed,
 * settings and steered inputs. Steps go forward through run_, and each passes through Recorded so
 * that the odometry keeps pace. LogText and the restoring constructor go through Replay, which
 * repeats the steps in a separate run, so no past steps need to be stored.
 */
#include "python/stepped_run.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "sim/log_file.h"
#include "sim/runner.h"

namespace norvo {

// scenario_ is declared before run_ and so is set first; run_ must read the member, as the
// parameter has been moved from.
SteppedRun::SteppedRun(std::shared_ptr<const Scenario> scenario, std::uint32_t seed, RunSettings settings,
                       std::optional<OdometryAlphas> odometry)
    : scenario_(std::move(scenario)),
      seed_(seed),
      run_(std::make_unique<SimulationRun>(scenario_->world, scenario_->commands, NoiseGenerator(seed), settings)),
      alphas_(odometry) {
  if (alphas_) odometry_.emplace(*alphas_, seed, scenario_->world, settings.dt);
}

// The scenario is shared, but the run is built anew from the other's state, so stepping one copy
// leaves the other where it is.
SteppedRun::SteppedRun(const SteppedRun& other)
    : scenario_(other.scenario_),
      seed_(other.seed_),
      run_(std::make_unique<SimulationRun>(*other.run_, other.run_->State())),
      steered_(other.steered_),
      alphas_(other.alphas_),
      odometry_(other.odometry_),
      lastOdometry_(other.lastOdometry_) {}

SteppedRun::SteppedRun(std::shared_ptr<const Scenario> scenario, std::uint32_t seed, RunSettings settings,
                       const RunState& state, std::vector<Steered> steered,
                       std::optional<OdometryAlphas> odometry)
    : SteppedRun(std::move(scenario), seed, settings, odometry) {
  const controller& commands = scenario_->commands;
  // With 7 commands and a start at 0, current may be 0 to 7, where 7 means the list is done. The
  // max admits a list that already starts past its end.
  if (state.steps < 0 || state.current < commands.current || state.current > std::max(commands.count(), commands.current)) {
    throw std::invalid_argument("its step count or command does not belong to the scenario");
  }
  long long last = 0;
  for (const Steered& step : steered) {
    // Numbers must rise strictly from 1 up to the step count: for 5 steps, 2 and 5 pass, while 2
    // and 2, or a 6, are refused. Replay relies on this, as it walks the list once.
    if (step.k <= last || step.k > state.steps) throw std::invalid_argument("its steered steps are out of order");
    last = step.k;
  }
  run_->Restore(state);
  steered_ = std::move(steered);
  // Comes last because Replay reads both the restored step count and steered_.
  if (odometry_) Replay([this](const StepSample& step, const SimulationRun&) { Recorded(step); });
}

void SteppedRun::Recorded(const StepSample& step) {
  if (odometry_) lastOdometry_ = odometry_->Record(step);
}

StepSample SteppedRun::Step() {
  const StepSample step = run_->Step();
  Recorded(step);
  return step;
}

StepSample SteppedRun::StepWith(double u1, double u2) {
  const StepSample step = run_->StepWith(u1, u2);
  steered_.push_back(Steered{step.k, u1, u2});
  Recorded(step);
  return step;
}

// Only steps of the command list are made here, so steered_ stays as it is. An odometry table
// already in `columns` is kept and extended, which lets several calls fill one set of columns.
void SteppedRun::Steps(long long count, const std::function<bool()>& stopRequested, StepColumns& columns) {
  RunLimits limits;
  limits.stopRequested = stopRequested;
  limits.stopCheckEvery = kStepsBetweenStopChecks;
  Runner runner(*run_, limits);
  const double dt = run_->dt();
  runner.Observe([&columns, dt](const StepSample& step) { columns.Append(step, dt); });
  if (odometry_) {
    if (!columns.odometry) columns.odometry = std::make_shared<OdometryColumns>();
    runner.Observe([this, &columns](const StepSample& step) {
      Recorded(step);
      columns.odometry->Append(*lastOdometry_);
    });
  }
  runner.RunFor(RunBudget{count, std::nullopt});
}

void SteppedRun::Reset(std::uint32_t seed) {
  // The new run is complete before the assignment destroys the old one, whose settings it still
  // reads.
  run_ = std::make_unique<SimulationRun>(scenario_->world, scenario_->commands, NoiseGenerator(seed), run_->settings());
  seed_ = seed;
  steered_.clear();
  lastOdometry_.reset();
  if (alphas_) odometry_.emplace(*alphas_, seed, scenario_->world, run_->dt());
}

std::string SteppedRun::LogText() const {
  LogFile log;
  log.OpenInMemory();
  log.WriteHeader(scenario_->world);
  Replay([&log](const StepSample& step, const SimulationRun& again) {
    log.WriteStep(step.k, again.robot(), step.u1, step.u2, step.d);
  });
  return log.Text();
}

void SteppedRun::Replay(const std::function<void(const StepSample&, const SimulationRun&)>& each) const {
  SimulationRun again(scenario_->world, scenario_->commands, NoiseGenerator(seed_), run_->settings());
  auto next = steered_.begin();
  while (again.steps() < run_->steps()) {
    // steps() counts the steps already made, so an entry with k = 3 is due when it is 2. Steered
    // steps skip the check for a done list, since StepWith may go past its end.
    const bool steered = next != steered_.end() && next->k == again.steps() + 1;
    // Only a state that no run of the scenario reaches (a pickle made up)
    // asks for more of the list than it has.
    if (!steered && again.CommandsDone()) throw std::invalid_argument("the steps cannot be made again from the start");
    const StepSample step = steered ? again.StepWith(next->u1, next->u2) : again.Step();
    if (steered) ++next;
    each(step, again);
  }
}

}  // namespace norvo
