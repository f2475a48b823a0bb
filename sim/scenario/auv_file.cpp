#include "sim/scenario/auv_file.h"

#include <new>
#include <vector>

#include "sim/scenario/input_file.h"
#include "sim/scenario/line_scan.h"
#include "sim/scenario/reading_trace.h"
#include "sim/scenario/scan_integer.h"

namespace norvo {
namespace {

// Appends with room for a quarter more when full, not double: a world of
// millions of walls then needs at most about 40 bytes per wall while it is
// read, where doubling would take up to 64.
void Append(std::vector<double>& list, double value) {
  if (list.size() == list.capacity()) list.reserve(list.size() + list.size() / 4 + 16);
  list.push_back(value);
}

void Read(InputFile& file, ReadingTrace* trace, auv& world) {
  char line[kLineBufferSize];
  // As the count line announced it; may be negative, in which case no
  // circle is read.
  int circles = 0;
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
    traced.countValue = circles;
    trace->onLine(traced);
  };

  // Values a line does not supply keep those of the previous line of its
  // section; the first line of a section starts from 0.
  if (file.NextDataLine(line) != nullptr) {
    double state[4] = {world.x, world.y, world.theta, world.v};
    const RealsScan scan = ScanReals(line, 4, state);
    world.x = state[0];
    world.y = state[1];
    world.theta = state[2];
    world.v = state[3];
    traceLine(LineRole::kState, 0, scan, state, 4);
  }
  if (file.NextDataLine(line) != nullptr) {
    const IntegerScan scan = ScanCount(line, circles);
    traceLine(LineRole::kCircleCount, 0, {}, nullptr, 0, scan);
  }
  if (trace != nullptr) trace->announced = circles;

  double circle[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < circles; ++i) {
    if (file.NextDataLine(line) == nullptr) break;
    const RealsScan scan = ScanReals(line, 3, circle);
    Append(world.cx, circle[0]);
    Append(world.cy, circle[1]);
    Append(world.r, circle[2]);
    traceLine(LineRole::kCircle, i, scan, circle, 3);
  }
  if (trace != nullptr) trace->itemsRead = world.circleCount();

  double wall[4] = {0.0, 0.0, 0.0, 0.0};
  while (file.NextDataLine(line) != nullptr) {
    const RealsScan scan = ScanReals(line, 4, wall);
    Append(world.xa, wall[0]);
    Append(world.ya, wall[1]);
    Append(world.xb, wall[2]);
    Append(world.yb, wall[3]);
    traceLine(LineRole::kWall, world.wallCount() - 1, scan, wall, 4);
  }
  file.CheckRead();
  if (trace != nullptr) trace->lineCount = file.LinesSeen();
}

}  // namespace

auv ReadAuvFile(const std::filesystem::path& fileName, ReadingTrace* trace) {
  InputFile file(fileName);
  auv world;
  try {
    Read(file, trace, world);
  } catch (const std::bad_alloc&) {
    world = auv();
    file.ThrowOutOfMemory();
  }
  // The lists hold 32 bytes per wall and 24 per circle, not the spare room
  // of their last growth.
  for (std::vector<double>* list : {&world.xa, &world.ya, &world.xb, &world.yb, &world.cx, &world.cy, &world.r}) {
    list->shrink_to_fit();
  }
  return world;
}

}  // namespace norvo
