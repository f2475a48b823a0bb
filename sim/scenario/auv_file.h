#pragma once

#include <filesystem>

#include "sim/auv.h"

namespace norvo {

struct ReadingTrace;

// Reads `file` (an auv.txt) and, when `trace` is given, records in it every
// data line with what its conversion gave, and the circle count as the
// file announced it. Throws FileError, naming the file without its folder,
// when it cannot be opened or read; its content is never rejected. Lists
// that cannot grow (a file of millions of lines, a memory limit) throw
// FileError "auv.txt: out of memory after N lines" with nothing kept.
auv ReadAuvFile(const std::filesystem::path& file, ReadingTrace* trace = nullptr);

}  // namespace norvo
