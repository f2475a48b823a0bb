#pragma once

#include <string>
#include <vector>

#include "sim/scenario/findings.h"

namespace norvo {

// norvo-simu --check on the folder `dir` (as the command line names it;
// empty for the current directory): prints every finding on standard
// output as "FILE:LINE: what happened", in file order, auv.txt first, and
// writes no file. Returns kExitOk for a clean pair, kExitFindings when
// something was found, kExitFileError (with the error on standard error)
// when a file cannot be read.
int RunCheck(const std::string& dir);

// The findings as the lines --check prints, for the window to show.
std::vector<std::string> FindingLines(const std::vector<Finding>& findings);

// One line per file that has findings, for a batch run to print before it
// runs: "auv.txt: 2 lines read leniently; norvo-simu --check DIR lists them".
// `dir` is the folder as the command line gave it (empty for the current
// directory).
std::vector<std::string> LenientReadingNotes(const std::vector<Finding>& findings, const std::string& dir);

// The same notes ending with `where` instead of the --check command:
// "auv.txt: 2 lines read leniently; <where>".
std::vector<std::string> LenientReadingNotesPointingAt(const std::vector<Finding>& findings,
                                                       const std::string& where);

}  // namespace norvo
