#pragma once

namespace norvo {

// Runs the window in the current directory until it is closed: the
// application titled "Norvo SLAM : simu", the main window shown maximized.
// Returns the exit status.
int RunWindow(int& argc, char** argv);

// Names the application object: "Norvo SLAM : simu" is its display name,
// which labels the program's entry on the taskbar.
void SetUpApplication();

// The part of RunWindow after the application object exists, under the
// entry's guard: an error at start-up (an input file that cannot be read)
// is shown in a box captioned with the title, and the result is then
// kExitFileError with nothing written. SIGINT and SIGTERM close the window
// (a run first ends after its step); the result is then 128 + the signal.
int RunMainWindow();

}  // namespace norvo
