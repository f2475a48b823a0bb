#pragma once

namespace norvo {

// Exit statuses of the program, the same in batch mode and in the window.
inline constexpr int kExitOk = 0;
// An input file could not be opened or read, or data.txt or a bitmap could
// not be created or written.
inline constexpr int kExitFileError = 1;
// A bad command line, or a scenario folder that cannot be entered.
inline constexpr int kExitUsage = 2;
// norvo-simu --check found something that the lenient reading supplied,
// dropped or changed.
inline constexpr int kExitFindings = 3;

// A run stopped by a signal ends with 128 + the signal's number (130 for
// SIGINT, 143 for SIGTERM, 129 for SIGHUP), as a shell reports a process killed by it.
inline constexpr int ExitForSignal(int signalNumber) { return 128 + signalNumber; }

}  // namespace norvo
