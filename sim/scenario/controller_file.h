#pragma once

#include <filesystem>

#include "sim/controller.h"

namespace norvo {

struct ReadingTrace;

// Reads `file` (a controller.txt) and, when `trace` is given, records in it
// every data line with what its conversion gave, the command count as the
// file announced it, and the data lines after the last command that the
// reading leaves alone. Throws FileError, naming the file without its
// folder, when it cannot be opened or read; its content is never rejected.
// Lists that cannot grow throw FileError "controller.txt: out of memory
// after N lines" with nothing kept.
controller ReadControllerFile(const std::filesystem::path& file, ReadingTrace* trace = nullptr);

}  // namespace norvo
