// The check of any pair of input files: the input is auv.txt, a line
// "%%%%", then controller.txt. The check never fails on content, lists its
// findings in file order (auv.txt first, line numbers from 1 that never go
// back), and a traced read gives the very values of a plain one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sim/auv.h"
#include "sim/controller.h"
#include "sim/input_check.h"
#include "sim/reading_trace.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Byte for byte, so that nan equals nan.
bool Same(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvo::fuzz;
  EnterScratchFolder();
  WriteScenario(AsText(data, size));

  const std::vector<norvo::InputFinding> findings = norvo::CheckInputFiles();
  bool inController = false;
  int lastLine = 0;
  for (const norvo::InputFinding& finding : findings) {
    Require(finding.file == "auv.txt" || finding.file == "controller.txt", "a finding names one of the files");
    Require(!(inController && finding.file == "auv.txt"), "auv.txt's findings come first");
    if (finding.file == "controller.txt" && !inController) {
      inController = true;
      lastLine = 0;
    }
    Require(finding.line >= 1, "line numbers start at 1");
    Require(finding.line >= lastLine, "findings in file order");
    Require(!finding.what.empty(), "a finding says what happened");
    lastLine = finding.line;
  }

  norvo::ReadingTrace trace;
  trace.onLine = [](const norvo::TracedLine&) {};
  const norvo::auv plain("auv.txt");
  const norvo::auv traced("auv.txt", &trace);
  Require(Same(plain.xa, traced.xa) && Same(plain.ya, traced.ya) && Same(plain.xb, traced.xb) &&
              Same(plain.yb, traced.yb) && Same(plain.cx, traced.cx) && Same(plain.cy, traced.cy) &&
              Same(plain.r, traced.r) && plain.nbCircles == traced.nbCircles &&
              Same({plain.x, plain.y, plain.theta, plain.v}, {traced.x, traced.y, traced.theta, traced.v}),
          "a traced auv.txt reads as a plain one");
  norvo::ReadingTrace commandTrace;
  commandTrace.onLine = [](const norvo::TracedLine&) {};
  const norvo::controller plainCommands("controller.txt");
  const norvo::controller tracedCommands("controller.txt", &commandTrace);
  Require(plainCommands.count == tracedCommands.count && plainCommands.kinds == tracedCommands.kinds &&
              Same(plainCommands.p1, tracedCommands.p1) && Same(plainCommands.p2, tracedCommands.p2) &&
              Same(plainCommands.p3, tracedCommands.p3),
          "a traced controller.txt reads as a plain one");
  return 0;
}
