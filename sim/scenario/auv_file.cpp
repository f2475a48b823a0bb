#include "sim/scenario/auv_file.h"

#include <new>
#include <vector>

#include "sim/scenario/input_file.h"
#include "sim/scenario/line_scan.h"
#include "sim/scenario/reading_trace.h"
#include "sim/scenario/scan_integer.h"
#include "sim/world_lines.h"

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
    double state[kStateLine.count];
    for (int i = 0; i < kStateLine.count; ++i) state[i] = world.*kStateFields[static_cast<std::size_t>(i)];
    const RealsScan scan = ScanReals(line, kStateLine.count, state);
    for (int i = 0; i < kStateLine.count; ++i) world.*kStateFields[static_cast<std::size_t>(i)] = state[i];
    traceLine(LineRole::kState, 0, scan, state, kStateLine.count);
  }
  if (file.NextDataLine(line) != nullptr) {
    const IntegerScan scan = ScanCount(line, circles);
    traceLine(LineRole::kCircleCount, 0, {}, nullptr, 0, scan);
  }
  if (trace != nullptr) trace->announced = circles;

  double circle[kCircleLine.count] = {};
  for (int i = 0; i < circles; ++i) {
    if (file.NextDataLine(line) == nullptr) break;
    const RealsScan scan = ScanReals(line, kCircleLine.count, circle);
    for (int field = 0; field < kCircleLine.count; ++field) {
      Append(world.*kCircleLists[static_cast<std::size_t>(field)], circle[field]);
    }
    traceLine(LineRole::kCircle, i, scan, circle, kCircleLine.count);
  }
  if (trace != nullptr) trace->itemsRead = world.circleCount();

  double wall[kWallLine.count] = {};
  while (file.NextDataLine(line) != nullptr) {
    const RealsScan scan = ScanReals(line, kWallLine.count, wall);
    for (int field = 0; field < kWallLine.count; ++field) {
      Append(world.*kWallLists[static_cast<std::size_t>(field)], wall[field]);
    }
    traceLine(LineRole::kWall, world.wallCount() - 1, scan, wall, kWallLine.count);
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
  for (const auto list : kCircleLists) (world.*list).shrink_to_fit();
  for (const auto list : kWallLists) (world.*list).shrink_to_fit();
  return world;
}

}  // namespace norvo
