#pragma once

namespace norvo {

// Runs the window in the current directory until it is closed: the
// application titled "Norvo SLAM : simu", the main window shown maximized.
// An error at start-up (an input file that cannot be read) is shown in a
// box captioned with the title, and the program ends with status 1.
int RunWindow(int& argc, char** argv);

}  // namespace norvo
