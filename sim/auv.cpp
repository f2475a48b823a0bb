#include "sim/auv.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "sim/input_file.h"
#include "sim/line_scan.h"
#include "sim/range_index.h"
#include "sim/range_sensor.h"
#include "sim/reading_trace.h"
#include "sim/scan_integer.h"

namespace norvo {
namespace {

// Appends with room for a quarter more when full, not double: a world of
// millions of walls then needs at most about 40 bytes per wall while it is
// read, where doubling would take up to 64.
void Append(std::vector<double>& list, double value) {
  if (list.size() == list.capacity()) list.reserve(list.size() + list.size() / 4 + 16);
  list.push_back(value);
}

// The explicit Euler step over dt with the inputs u1, u2.
void Move(auv& robot, double u1, double u2, double dt) {
  // Every right-hand side uses the values from the start of the step.
  const double newX = robot.x + std::cos(robot.theta) * robot.v * dt;
  const double newY = robot.y + std::sin(robot.theta) * robot.v * dt;
  const double newTheta = robot.theta + (u2 - u1) * dt;
  const double newV = robot.v + (u1 + u2 - robot.v) * dt;
  robot.x = newX;
  robot.y = newY;
  robot.theta = newTheta;
  robot.v = newV;
}

}  // namespace

auv::auv(const std::filesystem::path& fileName, ReadingTrace* trace) {
  InputFile file(fileName);
  try {
    Read(file, trace);
  } catch (const std::bad_alloc&) {
    *this = auv();
    file.ThrowOutOfMemory();
  }
  // The lists hold 32 bytes per wall and 24 per circle, not the spare room
  // of their last growth.
  for (std::vector<double>* list : {&xa, &ya, &xb, &yb, &cx, &cy, &r}) list->shrink_to_fit();
}

void auv::Read(InputFile& file, ReadingTrace* trace) {
  char line[kLineBufferSize];
  // Hands the line just read, with what the conversion of its `count`
  // numbers gave, to the trace.
  const auto traceLine = [&](LineRole role, int item, const RealsScan& reals, const double* values, int count,
                             const IntegerScan& countScan = {}) {
    if (trace == nullptr) return;
    TracedLine traced;
    traced.role = role;
    traced.item = item;
    traced.place = file.LastPlace();
    traced.text.assign(line, static_cast<std::size_t>(traced.place.length));
    traced.reals = reals;
    for (int i = 0; i < count; ++i) traced.values[static_cast<std::size_t>(i)] = values[i];
    traced.count = countScan;
    traced.countValue = nbCircles;
    trace->onLine(traced);
  };

  // Values a line does not supply keep those of the previous line of its
  // section; the first line of a section starts from 0.
  if (file.NextDataLine(line) != nullptr) {
    double state[4] = {x, y, theta, v};
    const RealsScan scan = ScanReals(line, 4, state);
    x = state[0];
    y = state[1];
    theta = state[2];
    v = state[3];
    traceLine(LineRole::kState, 0, scan, state, 4);
  }
  if (file.NextDataLine(line) != nullptr) {
    const IntegerScan scan = ScanCount(line, nbCircles);
    traceLine(LineRole::kCircleCount, 0, {}, nullptr, 0, scan);
  }
  if (trace != nullptr) trace->announced = nbCircles;

  double circle[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < nbCircles; ++i) {
    if (file.NextDataLine(line) == nullptr) {
      nbCircles = static_cast<int>(cx.size());
      break;
    }
    const RealsScan scan = ScanReals(line, 3, circle);
    Append(cx, circle[0]);
    Append(cy, circle[1]);
    Append(r, circle[2]);
    traceLine(LineRole::kCircle, i, scan, circle, 3);
  }
  if (trace != nullptr) trace->itemsRead = static_cast<int>(cx.size());

  double wall[4] = {0.0, 0.0, 0.0, 0.0};
  while (file.NextDataLine(line) != nullptr) {
    const RealsScan scan = ScanReals(line, 4, wall);
    Append(xa, wall[0]);
    Append(ya, wall[1]);
    Append(xb, wall[2]);
    Append(yb, wall[3]);
    traceLine(LineRole::kWall, static_cast<int>(xa.size()) - 1, scan, wall, 4);
  }
  nbWalls = static_cast<int>(xa.size());
  file.CheckRead();
  if (trace != nullptr) trace->lineCount = file.LinesSeen();
}

void auv::Step(double& d, double u1, double u2, double dt, NoiseGenerator& noise, double noiseWidth) {
  d = MeasureRange(x, y, xa, ya, xb, yb, cx, cy, r, noise, noiseWidth);
  Move(*this, u1, u2, dt);
}

void auv::Step(double& d, double u1, double u2, double dt, NoiseGenerator& noise, double noiseWidth,
               const RangeIndex& index, RangeIndexHint& hint) {
  d = MeasureRange(x, y, index, hint, noise, noiseWidth);
  Move(*this, u1, u2, dt);
}

}  // namespace norvo
