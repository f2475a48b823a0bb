#include "app/batch/input_check.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include "app/batch/exit_status.h"
#include "app/batch/quoted_name.h"
#include "app/batch/report_error.h"
#include "app/batch/standard_output.h"
#include "sim/file_error.h"
#include "sim/scenario/scenario.h"

namespace norvo {
namespace {

// `word` as a shell reads it back: bare when it holds only safe
// characters, in $'...' when it holds a control character (which single
// quotes would put into the message as it is), else in single quotes.
std::string ShellWord(const std::string& word) {
  if (HasControlCharacter(word)) return QuotedName(word);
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
  void Add(const Finding& finding) {
    Tally& tally = finding.file == "auv.txt" ? auv_ : controller_;
    if (tally.lines == 0 || finding.line != tally.last) ++tally.lines;
    tally.lines += finding.moreLines;
    tally.last = finding.line;
  }
  std::vector<std::string> Notes(const std::string& where) const {
    std::vector<std::string> notes;
    for (const auto& [file, tally] : {std::pair{"auv.txt", auv_}, std::pair{"controller.txt", controller_}}) {
      if (tally.lines == 0) continue;
      notes.push_back(std::string(file) + ": " + std::to_string(tally.lines) + (tally.lines == 1 ? " line" : " lines") +
                      " read leniently; " + where);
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
  // Every finding is printed as it is found, none kept: a file of any
  // length needs no memory for its findings. controller.txt is read first,
  // as a run reads it, so that its error comes before any line; it is read
  // again for its findings after auv.txt's.
  const std::filesystem::path folder = dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir);
  long long found = 0;
  const FindingSink print = [&found](const Finding& finding) {
    ++found;
    WriteStandardOutput(FindingText(finding) + '\n', false);
  };
  if (const std::optional<std::string> error = InputFilesError(folder)) {
    ReportError(*error);
    return kExitFileError;
  }
  try {
    ReadControllerFileWithFindings(folder / kControllerFileName, [](const Finding&) {});
    ReadAuvFileWithFindings(folder / kAuvFileName, print);
    ReadControllerFileWithFindings(folder / kControllerFileName, print);
  } catch (const FileError& error) {
    WriteStandardOutput({});
    ReportError(error.what());
    return kExitFileError;
  }
  if (!WriteStandardOutput({})) return kExitFileError;
  if (found == 0) return kExitOk;
  // The count after the list, on standard error so that the list stays
  // one finding a line.
  std::fprintf(stderr, "norvo-simu: %lld %s\n", found, found == 1 ? "finding" : "findings");
  return kExitFindings;
}

std::vector<std::string> FindingLines(const std::vector<Finding>& findings) {
  std::vector<std::string> lines;
  lines.reserve(findings.size());
  for (const Finding& finding : findings) lines.push_back(FindingText(finding));
  return lines;
}

std::vector<std::string> LenientReadingNotes(const std::vector<Finding>& findings, const std::string& dir) {
  return LenientReadingNotesPointingAt(
      findings, (dir.empty() ? "norvo-simu --check" : "norvo-simu --check " + ShellWord(dir)) + " lists them");
}

std::vector<std::string> LenientReadingNotesPointingAt(const std::vector<Finding>& findings,
                                                       const std::string& where) {
  LenientLines lines;
  for (const Finding& finding : findings) lines.Add(finding);
  return lines.Notes(where);
}

}  // namespace norvo
