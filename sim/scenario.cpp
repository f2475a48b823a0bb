#include "sim/scenario.h"

#include <iterator>
#include <string>
#include <utility>

#include "sim/file_error.h"
#include "sim/input_file.h"

namespace norvo {
namespace {

// Keeps the first kKeptFindings findings of one file in `findings` and
// counts the lines of the others, which Finish hands on as one finding.
class KeptFindings {
 public:
  explicit KeptFindings(std::vector<InputFinding>& findings) : findings_(findings) {}

  FindingSink Sink() {
    return [this](const InputFinding& finding) {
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
  std::vector<InputFinding>& findings_;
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
  std::vector<InputFinding> commandFindings;
  controller commands;
  try {
    KeptFindings keptCommandFindings(commandFindings);
    commands = CheckControllerFile(folder / "controller.txt", keptCommandFindings.Sink());
    keptCommandFindings.Finish();
  } catch (const FileError& error) {
    // auv.txt comes first in what is told, as in the findings, when it
    // cannot be opened either.
    load.error = JoinedErrors(OpenError(folder / "auv.txt"), error.error());
    return load;
  }
  try {
    Scenario scenario;
    KeptFindings keptWorldFindings(scenario.findings);
    scenario.world = CheckAuvFile(folder / "auv.txt", keptWorldFindings.Sink());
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
  return JoinedErrors(OpenError(folder / "auv.txt"), OpenError(folder / "controller.txt"));
}

WorldLoad LoadWorld(const std::filesystem::path& folder) {
  WorldLoad load;
  try {
    KeptFindings kept(load.findings);
    load.world = CheckAuvFile(folder / "auv.txt", kept.Sink());
    kept.Finish();
  } catch (const FileError& error) {
    load.findings.clear();
    load.error = error.error();
  }
  return load;
}

}  // namespace norvo
