#include "app/batch/check_command.h"

#include <filesystem>
#include <optional>
#include <string>

#include "app/batch/standard_output.h"
#include "app/common/exit_status.h"
#include "app/common/report_error.h"
#include "app/common/scenario_folder.h"
#include "sim/file_error.h"
#include "sim/scenario/scenario.h"

namespace norvo {

int RunCheck(const std::string& dir) {
  // Every finding is printed as it is found, none kept: a file of any
  // length needs no memory for its findings. controller.txt is read first,
  // as a run reads it, so that its error comes before any line; it is read
  // again for its findings after auv.txt's.
  const std::filesystem::path folder = ScenarioFolder(dir);
  long long found = 0;
  const FindingSink print = [&found](const Finding& finding) {
    ++found;
    WriteStandardOutput(FindingText(finding) + '\n', false);
  };
  if (const std::optional<Error> error = InputFilesError(folder)) {
    ReportError(error->message);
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
  ReportError(std::to_string(found) + (found == 1 ? " finding" : " findings"));
  return kExitFindings;
}

}  // namespace norvo
