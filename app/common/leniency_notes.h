#pragma once

#include <string>
#include <vector>

#include "sim/scenario/findings.h"

namespace norvo {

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
