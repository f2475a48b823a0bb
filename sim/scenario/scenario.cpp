#include "sim/scenario/scenario.h"

#include <iterator>
#include <string>
#include <utility>

#include "sim/file_error.h"
#include "sim/scenario/file_names.h"
#include "sim/scenario/input_file.h"

namespace norvo {
namespace {

// Keeps the first kKeptFindings findings of one file in `findings` and
// counts the lines of the others, which Finish hands on as one finding.
class KeptFindings {
 public:
  explicit KeptFindings(std::vector<Finding>& findings) : findings_(findings) {}

  FindingSink Sink() {
    return [this](const Finding& finding) {
      if (kept_ < kKeptFindings) {
        findings_.push_back(finding);
        ++kept_;
      } else if (finding.line != lastLine_) {
        if (droppedLines_++ == 0) {
          file_ = finding.file;
          firstDropped_ = finding.line;
        }
      }
      lastLine_ = finding.line;
    };
  }
  void Finish() {
    if (droppedLines_ == 0) return;
    findings_.push_back({file_, firstDropped_,
                         "and findings on " + std::to_string(droppedLines_) + " more lines, not kept here",
                         droppedLines_ - 1});
  }

 private:
  std::vector<Finding>& findings_;
  std::size_t kept_ = 0;
  int lastLine_ = 0;
  long long droppedLines_ = 0;
  std::string file_;
  int firstDropped_ = 0;
};

// Why `file` cannot be opened as an input file; none when it opens.
std::optional<Error> OpenError(const std::filesystem::path& file) {
  try {
    const InputFile opened(file);
  } catch (const FileError& error) {
    return error.error();
  }
  return std::nullopt;
}

// The errors of auv.txt and controller.txt as one, auv.txt first: its
// kind and file are the first's, its message names both; none when neither
// failed.
std::optional<Error> JoinedErrors(const std::optional<Error>& world, const std::optional<Error>& commands) {
  if (!world || !commands) return world ? world : commands;
  Error joined = *world;
  joined.message += "; " + commands->message;
  return joined;
}

}  // namespace

ScenarioLoad LoadScenario(const std::filesystem::path& folder) {
  ScenarioLoad load;
  std::vector<Finding> commandFindings;
  controller commands;
  try {
    KeptFindings keptCommandFindings(commandFindings);
    commands = ReadControllerFileWithFindings(folder / kControllerFileName, keptCommandFindings.Sink());
    keptCommandFindings.Finish();
  } catch (const FileError& error) {
    // auv.txt comes first in what is told, as in the findings, when it
    // cannot be opened either.
    load.error = JoinedErrors(OpenError(folder / kAuvFileName), error.error());
    return load;
  }
  try {
    Scenario scenario;
    KeptFindings keptWorldFindings(scenario.findings);
    scenario.world = ReadAuvFileWithFindings(folder / kAuvFileName, keptWorldFindings.Sink());
    keptWorldFindings.Finish();
    scenario.commands = std::move(commands);
    scenario.findings.insert(scenario.findings.end(), std::make_move_iterator(commandFindings.begin()),
                             std::make_move_iterator(commandFindings.end()));
    load.scenario = std::move(scenario);
  } catch (const FileError& error) {
    load.error = error.error();
  }
  return load;
}

std::optional<Error> InputFilesError(const std::filesystem::path& folder) {
  return JoinedErrors(OpenError(folder / kAuvFileName), OpenError(folder / kControllerFileName));
}

WorldLoad LoadWorld(const std::filesystem::path& folder) {
  WorldLoad load;
  try {
    KeptFindings kept(load.findings);
    load.world = ReadAuvFileWithFindings(folder / kAuvFileName, kept.Sink());
    kept.Finish();
  } catch (const FileError& error) {
    load.findings.clear();
    load.error = error.error();
  }
  return load;
}

}  // namespace norvo
