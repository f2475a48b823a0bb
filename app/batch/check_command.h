#pragma once

#include <string>

namespace norvo {

// norvo-simu --check on the folder `dir` (as the command line names it;
// empty for the current directory): prints every finding on standard
// output as "FILE:LINE: what happened", in file order, auv.txt first, and
// writes no file. Returns kExitOk for a clean pair, kExitFindings when
// something was found, kExitFileError (with the error on standard error)
// when a file cannot be read.
int RunCheck(const std::string& dir);

}  // namespace norvo
