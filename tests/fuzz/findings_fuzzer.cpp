// The check of any pair of input files: the input is auv.txt, a line
// "%%%%", then controller.txt. Loading the scenario never fails on content,
// lists its findings in file order (auv.txt first, line numbers from 1 that
// never go back), and a traced read gives the very values of a plain one,
// which are the scenario's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/scenario/auv_file.h"
#include "sim/scenario/controller_file.h"
#include "sim/scenario/findings.h"
#include "sim/scenario/reading_trace.h"
#include "sim/scenario/scenario.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Byte for byte, so that nan equals nan.
bool Same(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

bool SameWorld(const norvo::auv& a, const norvo::auv& b) {
  return Same(a.xa, b.xa) && Same(a.ya, b.ya) && Same(a.xb, b.xb) && Same(a.yb, b.yb) && Same(a.cx, b.cx) &&
         Same(a.cy, b.cy) && Same(a.r, b.r) &&
         Same({a.x, a.y, a.theta, a.v}, {b.x, b.y, b.theta, b.v});
}

bool SameCommands(const norvo::controller& a, const norvo::controller& b) {
  return a.current == b.current && a.kinds == b.kinds && Same(a.p1, b.p1) &&
         Same(a.p2, b.p2) && Same(a.p3, b.p3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvo::fuzz;
  const std::filesystem::path& folder = ScratchFolder();
  WriteScenario(folder, AsText(data, size));

  const norvo::ScenarioLoad load = norvo::LoadScenario(folder);
  Require(load.scenario.has_value() && !load.error, "a scenario of any content loads");
  const std::vector<norvo::Finding>& findings = load.scenario->findings;
  bool inController = false;
  int lastLine = 0;
  for (const norvo::Finding& finding : findings) {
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
  const norvo::auv plain = norvo::ReadAuvFile(folder / "auv.txt");
  const norvo::auv traced = norvo::ReadAuvFile(folder / "auv.txt", &trace);
  Require(SameWorld(plain, traced), "a traced auv.txt reads as a plain one");
  Require(SameWorld(plain, load.scenario->world), "the scenario's world is a plain read's");
  norvo::ReadingTrace commandTrace;
  commandTrace.onLine = [](const norvo::TracedLine&) {};
  const norvo::controller plainCommands = norvo::ReadControllerFile(folder / "controller.txt");
  const norvo::controller tracedCommands = norvo::ReadControllerFile(folder / "controller.txt", &commandTrace);
  Require(SameCommands(plainCommands, tracedCommands), "a traced controller.txt reads as a plain one");
  Require(SameCommands(plainCommands, load.scenario->commands), "the scenario's commands are a plain read's");
  return 0;
}
