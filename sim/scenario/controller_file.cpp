#include "sim/scenario/controller_file.h"

#include <new>

#include "sim/scenario/input_file.h"
#include "sim/scenario/line_scan.h"
#include "sim/scenario/reading_trace.h"
#include "sim/scenario/scan_integer.h"

namespace norvo {
namespace {

void Read(InputFile& file, ReadingTrace* trace, controller& commands) {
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

  // As the count line announced it; may be negative, in which case no
  // command is read.
  int announced = 0;
  if (file.NextDataLine(line) != nullptr) {
    const IntegerScan scan = ScanCount(line, announced);
    if (trace != nullptr) {
      TracedLine traced = traceOf(LineRole::kCommandCount, 0);
      traced.count = scan;
      traced.countValue = announced;
      trace->onLine(traced);
    }
  }
  if (trace != nullptr) trace->announced = announced;
  // Values a command line does not supply keep those of the previous one;
  // the first command line starts from 0 (and the kind from '\0').
  char kind = '\0';
  double values[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < announced; ++i) {
    if (file.NextDataLine(line) == nullptr) break;
    // "%c%lf%lf%lf": the kind is the very first character, blank or not; a
    // line that is empty as a C string converts nothing at all.
    RealsScan scan;
    const bool kindConverted = line[0] != '\0';
    if (kindConverted) {
      kind = line[0];
      scan = ScanReals(line + 1, 3, values);
    }
    commands.kinds.push_back(kind);
    commands.p1.push_back(values[0]);
    commands.p2.push_back(values[1]);
    commands.p3.push_back(values[2]);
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
    trace->itemsRead = commands.count();
    // The run reads no further; the trace goes on to the end of the file
    // to show what it leaves unread.
    while (file.NextDataLine(line) != nullptr) trace->onLine(traceOf(LineRole::kNotRead, 0));
    trace->lineCount = file.LinesSeen();
  }
}

}  // namespace

controller ReadControllerFile(const std::filesystem::path& fileName, ReadingTrace* trace) {
  InputFile file(fileName);
  controller commands;
  try {
    Read(file, trace, commands);
  } catch (const std::bad_alloc&) {
    commands = controller();
    file.ThrowOutOfMemory();
  }
  commands.p1.shrink_to_fit();
  commands.p2.shrink_to_fit();
  commands.p3.shrink_to_fit();
  commands.kinds.shrink_to_fit();
  return commands;
}

}  // namespace norvo
