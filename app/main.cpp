#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/batch_run.h"
#include "app/batch/check_command.h"
#include "app/batch/folder_runs.h"
#include "app/batch/standard_output.h"
#include "app/common/command_line.h"
#include "app/common/exit_status.h"
#include "app/common/heap_reuse.h"
#include "app/common/report_error.h"
#include "app/common/scenario_folder.h"
#include "app/window_loader.h"

int main(int argc, char** argv) {
  using norvo::CommandLine;
  // A closed pipe is then a failed write, which is told, not a death.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const norvo::ParseResult parsed = norvo::ParseCommandLine(arguments);
  if (parsed.error) {
    norvo::ReportError(*parsed.error + " (see norvo-simu --help)");
    return norvo::kExitUsage;
  }
  const CommandLine& commandLine = parsed.commandLine;
  switch (commandLine.mode) {
    case CommandLine::Mode::kHelp:
      return norvo::WriteStandardOutput(norvo::UsageText()) ? norvo::kExitOk : norvo::kExitFileError;
    case CommandLine::Mode::kVersion:
      return norvo::WriteStandardOutput(std::string(norvo::kProgramName) + " " + NORVO_VERSION + "\n") ? norvo::kExitOk
                                                                                            : norvo::kExitFileError;
    case CommandLine::Mode::kBatch:
    case CommandLine::Mode::kCheck:
    case CommandLine::Mode::kWindow:
      break;
  }
  if (commandLine.mode == CommandLine::Mode::kBatch) {
    // Without a window no plugin is needed: the bitmaps are written by Qt's
    // own BMP writer, and an image writer would otherwise open every image
    // format plugin installed (and the libraries they need) to ask whether
    // it writes BMP, which costs more than a short run's drawing.
    QCoreApplication::setLibraryPaths(QStringList());
    // Runs follow one another on each thread, each with pictures of its own.
    norvo::KeepFreedMemoryForReuse();
  }
  if (commandLine.dirs.size() > 1 || commandLine.seeds) return norvo::RunFolders(commandLine);
  // Every file the program reads or writes is in this folder; empty for
  // the current directory.
  const std::string dir = commandLine.dirs.empty() ? std::string() : commandLine.dirs.front();
  if (const std::optional<norvo::Error> problem = dir.empty() ? std::nullopt : norvo::CannotEnter(dir)) {
    norvo::ReportError(problem->message);
    // Started from a desktop, nothing else would say why no window came.
    if (commandLine.mode == CommandLine::Mode::kWindow) {
      if (const norvo::WindowModule* window = norvo::LoadWindowModule().module) {
        window->showStartUpError(argc, argv, problem->message);
      }
    }
    return norvo::kExitUsage;
  }
  if (commandLine.mode == CommandLine::Mode::kBatch) return norvo::RunBatch(commandLine);
  if (commandLine.mode == CommandLine::Mode::kCheck) return norvo::RunCheck(dir);
  const norvo::LoadedWindowModule loaded = norvo::LoadWindowModule();
  if (loaded.module == nullptr) {
    norvo::ReportError(loaded.error);
    return norvo::kExitUsage;
  }
  return loaded.module->runWindow(argc, argv,
                                  norvo::WindowOptions{commandLine.speed, dir, commandLine.seed, commandLine.rangeNoise,
                                                       commandLine.out.value_or(std::string())});
}
