#include "app/batch/standard_output.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "app/common/report_error.h"
#include "app/common/stop_signals.h"
#include "sim/file_error.h"

namespace norvo {
namespace {

// Standard output is the process's own: one state for all its runs.
std::atomic<bool> failed{false};

}  // namespace

bool WriteStandardOutput(std::string_view text, bool flush) {
  if (failed.load()) return false;
  errno = 0;
  // An empty view, the flush alone, may hold a null pointer, which fwrite
  // must not be given.
  const bool written = (text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) &&
                       (!flush || std::fflush(stdout) == 0);
  if (written) return true;
  const int error = errno != 0 ? errno : EIO;
  if (!failed.exchange(true)) {
    ReportError(FileErrorMessage("cannot write", "standard output", error));
    StopSignals::StopForFailedOutput();
  }
  return false;
}

bool StandardOutputFailed() { return failed.load(); }

}  // namespace norvo
