#pragma once

#include <filesystem>

#include "sim/scenario/scenario.h"

namespace norvo {

// Writes `folder`/auv.txt and `folder`/controller.txt so that reading them
// back gives the same start state, circles, walls and commands: every
// double in its shortest text that reads back to the same bits
// (FullPrecision; a NaN keeps its sign, not its payload). The counts
// written are the lists' lengths: a file that announced a negative count,
// read as none, is saved with 0. Both files are published together
// (WriteWholeFiles): when either cannot be written, both keep their old
// contents. Throws FileError naming each file, "; " between them, when
// they cannot be written, and std::invalid_argument for a command kind
// that no line can hold (a line end, a NUL, or '%', which would make the
// line a comment).
void SaveScenario(const Scenario& scenario, const std::filesystem::path& folder);

}  // namespace norvo
