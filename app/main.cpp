#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/report_error.h"
#include "app/window_app.h"
#include "sim/file_error.h"

int main(int argc, char** argv) {
  using norvo::CommandLine;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const norvo::ParseResult parsed = norvo::ParseCommandLine(arguments);
  if (parsed.error) {
    std::fprintf(stderr, "norvo-simu: %s (see norvo-simu --help)\n", parsed.error->c_str());
    return norvo::kExitUsage;
  }
  const CommandLine& commandLine = parsed.commandLine;
  switch (commandLine.mode) {
    case CommandLine::Mode::kHelp:
      std::fputs(norvo::UsageText().c_str(), stdout);
      return norvo::kExitOk;
    case CommandLine::Mode::kVersion:
      std::printf("norvo-simu %s\n", NORVO_VERSION);
      return norvo::kExitOk;
    case CommandLine::Mode::kBatch:
    case CommandLine::Mode::kWindow:
      break;
  }
  // Every file name the program uses is relative to this folder.
  if (!commandLine.dir.empty() && chdir(commandLine.dir.c_str()) != 0) {
    const std::string message = norvo::FileErrorMessage("cannot enter folder", commandLine.dir, errno);
    norvo::ReportError(message);
    // Started from a desktop, nothing else would say why no window came.
    if (commandLine.mode == CommandLine::Mode::kWindow) norvo::ShowStartUpError(argc, argv, message);
    return norvo::kExitUsage;
  }
  if (commandLine.mode == CommandLine::Mode::kBatch) return norvo::RunBatch(commandLine);
  return norvo::RunWindow(argc, argv, norvo::WindowOptions{commandLine.speed});
}
