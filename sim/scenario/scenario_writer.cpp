#include "sim/scenario/scenario_writer.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "sim/file_error.h"
#include "sim/full_precision.h"
#include "sim/output_file.h"
#include "sim/scenario/file_names.h"
#include "sim/world_lines.h"

namespace norvo {
namespace {

void Append(std::string& text, double value) {
  if (!text.empty() && text.back() != '\n') text += ' ';
  AppendFullPrecision(text, value);
}

// The lines of `lists` (kCircleLists, kWallLists), one per item.
template <std::size_t N>
void AppendLines(std::string& text, const auv& world, const std::array<std::vector<double> auv::*, N>& lists) {
  const std::size_t count = (world.*lists[0]).size();
  for (std::size_t i = 0; i < count; ++i) {
    for (const double value : LineNumbers(world, lists, i)) Append(text, value);
    text += '\n';
  }
}

std::string AuvText(const auv& world) {
  std::string text = "% " + FieldNames(kStateLine) + "\n";
  for (const auto field : kStateFields) Append(text, world.*field);
  text += "\n% number of circles, then " + FieldNames(kCircleLine) + "\n" + std::to_string(world.cx.size()) + "\n";
  AppendLines(text, world, kCircleLists);
  text += "% walls: " + FieldNames(kWallLine) + "\n";
  AppendLines(text, world, kWallLists);
  return text;
}

std::string ControllerText(const controller& commands) {
  std::string text = "% number of commands, then: u u1 u2 duration, or g x y reach\n" +
                     std::to_string(commands.kinds.size()) + "\n";
  for (std::size_t i = 0; i < commands.kinds.size(); ++i) {
    const char kind = commands.kinds[i];
    // The reader takes the line's very first byte as the kind; what stops a
    // line or makes it a comment cannot be one.
    if (kind == '\n' || kind == '\r' || kind == '\0' || kind == '%') {
      throw std::invalid_argument("command " + std::to_string(i) + " has a kind that no controller.txt line can hold");
    }
    text += kind;
    text += ' ';
    Append(text, commands.p1[i]);
    Append(text, commands.p2[i]);
    Append(text, commands.p3[i]);
    text += '\n';
  }
  return text;
}

}  // namespace

void SaveScenario(const Scenario& scenario, const std::filesystem::path& folder) {
  // Both texts first, so that a kind that cannot be written leaves no file.
  const std::string auvText = AuvText(scenario.world);
  const std::string controllerText = ControllerText(scenario.commands);
  // Both published or neither: a new auv.txt never goes with an old
  // controller.txt.
  const std::vector<Error> errors =
      WriteWholeFiles({{folder / kAuvFileName, auvText}, {folder / kControllerFileName, controllerText}});
  if (errors.empty()) return;
  std::string message;
  for (const Error& error : errors) message += (message.empty() ? "" : "; ") + error.message;
  // One error for the pair: either file or both.
  throw FileError(Error{ErrorKind::kWrite, {}, message});
}

}  // namespace norvo
