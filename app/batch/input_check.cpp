#include "app/batch/input_check.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "app/batch/exit_status.h"
#include "app/batch/report_error.h"
#include "sim/scenario.h"

namespace norvo {
namespace {

// `word` as a POSIX shell reads it back: bare when it holds only safe
// characters, else in single quotes.
std::string ShellWord(const std::string& word) {
  const bool safe = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                           "0123456789_-./+,:=@%") == std::string::npos;
  if (safe) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Lines with findings, file by file: findings come in file order, so a
// line is new when it differs from the last one of its file.
class LenientLines {
 public:
  void Add(const InputFinding& finding) {
    Tally& tally = finding.file == "auv.txt" ? auv_ : controller_;
    if (tally.lines == 0 || finding.line != tally.last) ++tally.lines;
    tally.last = finding.line;
  }
  std::vector<std::string> Notes(const std::string& dir) const {
    const std::string command = dir.empty() ? "norvo-simu --check" : "norvo-simu --check " + ShellWord(dir);
    std::vector<std::string> notes;
    for (const auto& [file, tally] : {std::pair{"auv.txt", auv_}, std::pair{"controller.txt", controller_}}) {
      if (tally.lines == 0) continue;
      notes.push_back(std::string(file) + ": " + std::to_string(tally.lines) + (tally.lines == 1 ? " line" : " lines") +
                      " read leniently; " + command + " lists them");
    }
    return notes;
  }

 private:
  struct Tally {
    long long lines = 0;
    int last = 0;
  };
  Tally auv_;
  Tally controller_;
};

}  // namespace

int RunCheck(const std::string& dir) {
  const ScenarioLoad load = LoadScenario(dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir));
  if (!load.scenario) {
    ReportError(load.error);
    return kExitFileError;
  }
  const std::vector<InputFinding>& findings = load.scenario->findings;
  for (const std::string& line : FindingLines(findings)) std::fputs((line + "\n").c_str(), stdout);
  if (findings.empty()) return kExitOk;
  // The count after the list, on standard error so that the list stays
  // one finding a line.
  std::fflush(stdout);
  std::fprintf(stderr, "norvo-simu: %zu %s\n", findings.size(), findings.size() == 1 ? "finding" : "findings");
  return kExitFindings;
}

std::vector<std::string> FindingLines(const std::vector<InputFinding>& findings) {
  std::vector<std::string> lines;
  lines.reserve(findings.size());
  for (const InputFinding& finding : findings) lines.push_back(FindingText(finding));
  return lines;
}

std::vector<std::string> LenientReadingNotes(const std::vector<InputFinding>& findings, const std::string& dir) {
  LenientLines lines;
  for (const InputFinding& finding : findings) lines.Add(finding);
  return lines.Notes(dir);
}

}  // namespace norvo
