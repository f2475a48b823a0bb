#pragma once

#include <functional>
#include <string>
#include <vector>


namespace norvo {

// One place where a lenient reader supplied, dropped or changed something.
struct InputFinding {
  std::string file;
  // Line of the file as an editor numbers it, from 1.
  int line = 0;
  std::string what;
};

// "auv.txt:3: what happened".
std::string FindingText(const InputFinding& finding);

// Receives findings one at a time, as they are found.
using FindingSink = std::function<void(const InputFinding&)>;

// Reads `file` with the reader of auv.txt, or of controller.txt, and hands
// every finding to `sink` in file order. Throws FileError as the reader does.
void CheckAuvFile(const std::string& file, const FindingSink& sink);
void CheckControllerFile(const std::string& file, const FindingSink& sink);

// Reads auv.txt and controller.txt of the current directory with the readers
// a run uses, and hands what their lenient reading supplied, dropped or
// changed to `sink`: auv.txt first, each file in file order. Nothing for a
// clean pair. A file that cannot be opened or read throws the FileError a
// run gives (controller.txt is opened first, as a run does).
void CheckInputFiles(const FindingSink& sink);

// The same findings in a list.
std::vector<InputFinding> CheckInputFiles();

}  // namespace norvo
