/*
 * Makes a whole run at once and keeps it in memory. RecordRun copies the starting world and
 * settings into a RecordedRun and hands that record to RecordSteps, which lets a Runner drive a
 * SimulationRun. An observer appends each step to the columns while the run goes on; the outcome,
 * final state and pictures follow once it has ended. LogText later rebuilds the log from those
 * columns alone, without simulating again.
 */
#include "python/recorded_run.h"

#include <QImage>

#include "display/views.h"
#include "python/out_of_memory.h"
#include "sim/dataset/trajectory_export.h"
#include "sim/log_file.h"
#include "sim/runner.h"

namespace norvo {
namespace {

// Positions in StepColumns::columns, so the order must stay that of kNames: kD is 8 as "d" is
// there. The twelfth column, theta_before, has no enumerator because LogText doesn't read it.
enum Column { kK, kT, kX, kY, kTheta, kV, kU1, kU2, kD, kMx, kMy };

// Copies row by row because QImage pads each scan line to a multiple of four bytes: a row 353
// pixels wide holds 1059 bytes of colour but takes up 1060. One copy of the whole buffer would
// shift each later row.
std::vector<std::uint8_t> RgbPixels(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  const auto rowBytes = static_cast<std::size_t>(rgb.width()) * 3;
  std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(rgb.height()));
  for (int row = 0; row < rgb.height(); ++row) {
    const uchar* line = rgb.constScanLine(row);
    std::copy(line, line + rowBytes, pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * row));
  }
  return pixels;
}

// The steps, the end and the views of a run into `record`, whose start and
// settings are set.
void RecordSteps(RecordedRun& record, const auv& world, const controller& commands, NoiseGenerator noise,
                 std::optional<long long> maxSteps, bool withViews, const std::function<bool()>& stopRequested);

}  // namespace

// The values stand in the order of kNames, which nothing checks: a new column needs its name and
// its value at the same index. Each call adds one entry to every column, as size() looks at the
// first only.
void StepColumns::Append(const StepSample& step, double dt) {
  const std::array<double, kCount> values = {static_cast<double>(step.k),
                                             PoseTime(step.k, dt),
                                             step.after.x,
                                             step.after.y,
                                             step.after.theta,
                                             step.after.v,
                                             step.u1,
                                             step.u2,
                                             step.d,
                                             step.before.x,
                                             step.before.y,
                                             step.before.theta};
  for (int i = 0; i < kCount; ++i) columns[i].push_back(values[i]);
}

RecordedRun RecordRun(const auv& world, const controller& commands, NoiseGenerator noise, RunSettings settings,
                    std::optional<long long> maxSteps, bool withViews, const std::function<bool()>& stopRequested) {
  RecordedRun record;
  record.start = world;
  record.settings = settings;
  // Captures by reference, so the step count is the one at the moment of the call, not the zero
  // from before the run.
  const auto what = [&] {
    return "after " + std::to_string(record.steps.size()) + " steps of the run, in a world of " +
           std::to_string(world.xa.size()) + " walls and " + std::to_string(world.cx.size()) + " circles";
  };
  NamingOutOfMemory(what, [&] { RecordSteps(record, world, commands, noise, maxSteps, withViews, stopRequested); });
  return record;
}

namespace {

void RecordSteps(RecordedRun& record, const auv& world, const controller& commands, NoiseGenerator noise,
                 std::optional<long long> maxSteps, bool withViews, const std::function<bool()>& stopRequested) {
  const RunSettings& settings = record.settings;
  SimulationRun run(world, commands, noise, settings);
  std::optional<Views> views;
  if (withViews) {
    views.emplace();
    views->Bind();
  }
  RunLimits limits;
  limits.maxSteps = maxSteps;
  limits.stopRequested = stopRequested;
  limits.stopCheckEvery = kStepsBetweenStopChecks;
  Runner runner(run, limits);
  if (views) runner.Observe(DrawingOn(*views, run));
  runner.Observe([&record, &settings](const StepSample& step) { record.steps.Append(step, settings.dt); });
  record.outcome = NameOf(runner.RunToEnd().end).python;
  const auv& robot = run.robot();
  record.finalState = robot.state();
  if (views) {
    views->BringUpToDate();
    ViewPixels pixels;
    for (int i = 0; i < Views::kCount; ++i) {
      // A view without a graphic leaves its entry empty, which keeps it apart from a picture that
      // is merely blank.
      if (views->images[i].HasGraphic()) pixels[i] = RgbPixels(views->images[i].Picture());
    }
    record.views = std::move(pixels);
  }
}

}  // namespace

std::string LogText(const RecordedRun& record) {
  LogFile log;
  log.OpenInMemory();
  log.WriteHeader(record.start);
  const auto& c = record.steps.columns;
  // One robot is reused for all lines; only its pose and speed are set, and its wall and circle
  // lists stay empty.
  auv robot;
  for (std::size_t i = 0; i < record.steps.size(); ++i) {
    robot.x = c[kX][i];
    robot.y = c[kY][i];
    robot.theta = c[kTheta][i];
    robot.v = c[kV][i];
    log.WriteStep(static_cast<long long>(c[kK][i]), robot, c[kU1][i], c[kU2][i], c[kD][i]);
  }
  return log.Text();
}

}  // namespace norvo
