#include "sim/controller.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "sim/input_file.h"
#include "sim/line_scan.h"
#include "sim/reading_trace.h"
#include "sim/scan_integer.h"

namespace norvo {

controller::controller(const std::filesystem::path& fileName, ReadingTrace* trace) {
  InputFile file(fileName);
  try {
    Read(file, trace);
  } catch (const std::bad_alloc&) {
    *this = controller();
    file.ThrowOutOfMemory();
  }
  p1.shrink_to_fit();
  p2.shrink_to_fit();
  p3.shrink_to_fit();
  kinds.shrink_to_fit();
}

void controller::Read(InputFile& file, ReadingTrace* trace) {
  char line[kLineBufferSize];
  // The line just read, for the trace; the caller adds what its
  // conversion gave and hands it on.
  const auto traceOf = [&](LineRole role, int item) {
    TracedLine traced;
    traced.role = role;
    traced.item = item;
    traced.place = file.LastPlace();
    traced.text.assign(line, static_cast<std::size_t>(traced.place.length));
    return traced;
  };

  if (file.NextDataLine(line) != nullptr) {
    const IntegerScan scan = ScanCount(line, count);
    if (trace != nullptr) {
      TracedLine traced = traceOf(LineRole::kCommandCount, 0);
      traced.count = scan;
      traced.countValue = count;
      trace->onLine(traced);
    }
  }
  if (trace != nullptr) trace->announced = count;
  // Values a command line does not supply keep those of the previous one;
  // the first command line starts from 0 (and the kind from '\0').
  char kind = '\0';
  double values[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < count; ++i) {
    if (file.NextDataLine(line) == nullptr) {
      count = static_cast<int>(kinds.size());
      break;
    }
    // "%c%lf%lf%lf": the kind is the very first character, blank or not; a
    // line that is empty as a C string converts nothing at all.
    RealsScan scan;
    const bool kindConverted = line[0] != '\0';
    if (kindConverted) {
      kind = line[0];
      scan = ScanReals(line + 1, 3, values);
    }
    kinds.push_back(kind);
    p1.push_back(values[0]);
    p2.push_back(values[1]);
    p3.push_back(values[2]);
    if (trace != nullptr) {
      TracedLine traced = traceOf(LineRole::kCommand, i);
      traced.reals = scan;
      traced.kindConverted = kindConverted;
      traced.kind = kind;
      traced.values = {values[0], values[1], values[2], 0.0};
      trace->onLine(traced);
    }
  }
  file.CheckRead();
  if (trace != nullptr) {
    trace->itemsRead = static_cast<int>(kinds.size());
    // The run reads no further; the trace goes on to the end of the file
    // to show what it leaves unread.
    while (file.NextDataLine(line) != nullptr) trace->onLine(traceOf(LineRole::kNotRead, 0));
    trace->lineCount = file.LinesSeen();
  }
}

void controller::Update(double& u1, double& u2, double x, double y, double theta, double dt) {
  if (kinds[current] == 'u') {
    elapsed = elapsed + dt;
    u1 = p1[current];
    u2 = p2[current];
    if (elapsed > p3[current]) {
      elapsed = 0.0;
      current = current + 1;
    }
    return;
  }

  const double dx = p1[current] - x;
  const double dy = p2[current] - y;
  const double distance = std::sqrt(dx * dx + dy * dy);
  const double cross = std::cos(theta) * dy - std::sin(theta) * dx;
  const double side = cross >= 0.0 ? 1.0 : -1.0;
  // The square of p3 meets the plain distance: p3 is not a radius.
  if (p3[current] * p3[current] > distance + 0.001) {
    u1 = 0.0;
    u2 = 0.0;
    current = current + 1;
    return;
  }
  u1 = 0.1 - 0.1 * side;
  u2 = 0.1 + 0.1 * side;
}

}  // namespace norvo
