#pragma once

#include <string_view>

namespace norvo {

// Writes `text` to standard output and, unless told not to (a long list
// that is flushed at its end), flushes it. The first write that
// fails (a closed pipe, a full disk) is told once on standard error,
// "norvo-simu: cannot write standard output: Broken pipe", and stops the
// runs as a stop signal does (StopSignals::StopForFailedOutput); every
// later write is dropped. False once standard output has failed. SIGPIPE
// must be ignored for a closed pipe to be a failed write. Any thread may
// write; the lines of two threads are not kept apart.
bool WriteStandardOutput(std::string_view text, bool flush = true);

// Whether a write to standard output has failed.
bool StandardOutputFailed();

}  // namespace norvo
