#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "sim/error.h"

namespace norvo {

// A scenario folder as the command line names it, empty for the current
// directory, as a path to open files in: "." for the empty name.
std::filesystem::path ScenarioFolder(const std::string& dir);

// The same folder as messages name it: "." for the current directory, else
// QuotedName's form.
std::string ShownFolder(const std::string& dir);

// `folder` (the current directory when empty) in its one normal form:
// absolute, without "." or "..", and "dir/" the same as "dir". Where the
// current directory cannot be known, the lexically normal relative path.
std::filesystem::path NormalFolder(const std::filesystem::path& folder);

// Why `dir` cannot be used as a scenario folder, as `cd` into it would
// fail: kRead, the file DIR as QuotedName shows it, and "cannot enter
// folder DIR: Not a directory"; none when it can.
std::optional<Error> CannotEnter(const std::string& dir);

}  // namespace norvo
