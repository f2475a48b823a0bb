#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sim/auv.h"
#include "sim/controller.h"

namespace norvo {

// One place where a lenient reader supplied, dropped or changed something.
struct Finding {
  std::string file;
  // Line of the file as an editor numbers it, from 1.
  int line = 0;
  std::string what;
  // For the finding that stands in for those not kept (a file with very
  // many, see LoadScenario): the further lines it stands for beyond its own.
  long long moreLines = 0;
};

// "auv.txt:3: what happened".
std::string FindingText(const Finding& finding);

// Receives findings one at a time, as they are found.
using FindingSink = std::function<void(const Finding&)>;

// Reads `file` with ReadAuvFile, or ReadControllerFile, hands every
// finding to `sink` in file order, and returns what the reader read: the
// very values of a plain read. Throws FileError as the reader does.
// Findings name the file without its folder.
auv ReadAuvFileWithFindings(const std::filesystem::path& file, const FindingSink& sink);
controller ReadControllerFileWithFindings(const std::filesystem::path& file, const FindingSink& sink);

}  // namespace norvo
