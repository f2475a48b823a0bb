#include "app/batch/batch_run.h"

#include <string>

#include "app/batch/folder_run.h"
#include "app/batch/stop_signals.h"

namespace norvo {

int RunBatch(const CommandLine& commandLine) {
  const StopSignals stopSignals;
  RunOutput output(RunOutput::Mode::kDirect);
  const std::string dir = commandLine.dirs.empty() ? std::string() : commandLine.dirs.front();
  return RunFolder(dir, FolderRunOptions{commandLine.maxSteps, commandLine.noViews}, output);
}

}  // namespace norvo
