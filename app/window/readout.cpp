#include "app/window/readout.h"

#include "sim/number_format.h"

namespace norvo {
namespace {

// A command kind as read, which may be any byte: control bytes as \xNN.
std::string KindText(char kind) {
  const auto byte = static_cast<unsigned char>(kind);
  if (byte >= 0x20 && byte != 0x7f) return std::string(1, kind);
  const char* const digits = "0123456789abcdef";
  return std::string("\\x") + digits[byte >> 4] + digits[byte & 0xf];
}

}  // namespace

std::string CommandText(const controller& commands) {
  const std::string of = std::to_string(commands.count);
  if (commands.current >= commands.count) {
    return "commands done (" + std::to_string(commands.current) + " of " + of + ")";
  }
  const auto i = static_cast<std::size_t>(commands.current);
  return "command " + std::to_string(commands.current + 1) + " of " + of + ": " + KindText(commands.kinds[i]) +
         " " + RealText(commands.p1[i]) + " " +
         RealText(commands.p2[i]) + " " + RealText(commands.p3[i]);
}

std::string ReadoutText(const ReadoutInput& input, const auv& robot, const controller& commands, double dt) {
  const RunPosition run = input.run.value_or(RunPosition{});
  std::string text = std::string(StateName(input.state)) + " \u00b7 pace " + input.pace + "\n";
  text += "step " + std::to_string(run.steps) + "   t = " + RealText(static_cast<double>(run.steps) * dt) + "\n";
  text += "x = " + RealText(robot.x) + "  y = " + RealText(robot.y) + "  \u03b8 = " + RealText(robot.theta) +
          "  v = " + RealText(robot.v) + "\n";
  text += "u1 = " + RealText(run.u1) + "  u2 = " + RealText(run.u2) + "  d = " + RealText(run.d) + "\n";
  text += CommandText(commands) + "\n";
  if (!input.noise.empty()) text += "range noise " + input.noise + "\n";
  text += "folder " + input.folder;
  for (const std::string& note : input.notes) text += "\n" + note;
  return text;
}

}  // namespace norvo
