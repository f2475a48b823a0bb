#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/auv.h"
#include "sim/controller.h"
#include "sim/error.h"
#include "sim/scenario/file_names.h"
#include "sim/scenario/findings.h"

namespace norvo {

// One scenario folder's input as read: the robot's start state and its
// world (auv.txt) and the command list (controller.txt), with what the
// lenient readers supplied, dropped or changed on the way. A plain value;
// nothing in it refers to the folder it came from.
struct Scenario {
  auv world;
  controller commands;
  // auv.txt's findings first, then controller.txt's, each in file order.
  // Of a file with more than kKeptFindings, the first kKeptFindings are
  // kept and one more stands for the lines of the rest (its moreLines), so
  // that a file of millions of odd lines needs no memory for each.
  std::vector<Finding> findings;
};

inline constexpr std::size_t kKeptFindings = 1000;

// A scenario, or why its folder's files could not be read.
struct ScenarioLoad {
  std::optional<Scenario> scenario;
  // "cannot open auv.txt: No such file or directory"; none when loaded.
  std::optional<Error> error;
};

// Reads `folder`/controller.txt, then `folder`/auv.txt, each once, with the
// readers a run uses. A file that cannot be opened or read is the error;
// when controller.txt fails and auv.txt does not open either, both are
// named, auv.txt first, as the findings come. Findings are no error.
ScenarioLoad LoadScenario(const std::filesystem::path& folder);

// Why `folder`'s input files cannot be opened, as LoadScenario would tell
// it (both named when both fail, auv.txt first); none when both open.
// Opens them and reads nothing.
std::optional<Error> InputFilesError(const std::filesystem::path& folder);

// A world, or why it could not be read.
struct WorldLoad {
  std::optional<auv> world;
  std::vector<Finding> findings;
  std::optional<Error> error;
};

// Reads `folder`/auv.txt alone, as every Start of a window does.
WorldLoad LoadWorld(const std::filesystem::path& folder);

}  // namespace norvo
