#include "app/common/leniency_notes.h"

#include <utility>

#include "app/common/quoted_name.h"
#include "sim/scenario/file_names.h"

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
    Tally& tally = finding.file == kAuvFileName ? auv_ : controller_;
    if (tally.lines == 0 || finding.line != tally.last) ++tally.lines;
    tally.lines += finding.moreLines;
    tally.last = finding.line;
  }
  std::vector<std::string> Notes(const std::string& where) const {
    std::vector<std::string> notes;
    for (const auto& [file, tally] : {std::pair{kAuvFileName, auv_}, std::pair{kControllerFileName, controller_}}) {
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
