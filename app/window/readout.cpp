/*
 * Turns a run's numbers into the readout's text. The shorter overloads take the pose and command
 * index from the live objects and forward to the longer ones, which a caller can also give a past
 * step. Headings are wrapped for the degrees shown, while RealText gets the unwrapped value.
 */
#include "app/window/readout.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "sim/number_format.h"

namespace norvo {
namespace {

// A command kind as read, which may be any byte: control bytes as \xNN.
std::string KindText(char kind) {
  // A plain char may be signed, and a negative value would fail the range test and index digits
  // wrongly. Byte 0x0a becomes \x0a.
  const auto byte = static_cast<unsigned char>(kind);
  if (byte >= 0x20 && byte != 0x7f) return std::string(1, kind);
  const char* const digits = "0123456789abcdef";
  return std::string("\\x") + digits[byte >> 4] + digits[byte & 0xf];
}

}  // namespace

double WrappedRadians(double theta) {
  // remainder would turn an infinity into NaN.
  if (!std::isfinite(theta)) return theta;
  // remainder gives [-pi, pi]; -pi is the same heading as pi.
  double wrapped = std::remainder(theta, 2 * std::numbers::pi);
  if (wrapped <= -std::numbers::pi) wrapped += 2 * std::numbers::pi;
  return wrapped;
}

double WrappedDegrees(double theta) { return WrappedRadians(theta) * 180.0 / std::numbers::pi; }

std::string HeadingText(double theta) {
  const double degrees = WrappedDegrees(theta);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", degrees);
  // -0.05 to 0 shows as 0.0, not -0.0.
  std::string shown = std::string(text) == "-0.0" ? "0.0" : text;
  // Rounding can reach the excluded end of the range: -179.97 prints as -180.0.
  if (std::string(text) == "-180.0") shown = "180.0";
  return shown + "\u00b0 (log " + RealText(theta) + ")";
}

std::string CommandText(const controller& commands) { return CommandText(commands, commands.current); }

std::string CommandText(const controller& commands, int current) {
  const std::string of = std::to_string(commands.count());
  // current counts from 0, so an index equal to the count means every command is done; this also
  // keeps the lookups below within the list. Index 1 of 7 shows as command 2 of 7.
  if (current >= commands.count()) {
    return "commands done (" + std::to_string(current) + " of " + of + ")";
  }
  const auto i = static_cast<std::size_t>(current);
  return "command " + std::to_string(current + 1) + " of " + of + ": " + KindText(commands.kinds[i]) +
         " " + RealText(commands.p1[i]) + " " +
         RealText(commands.p2[i]) + " " + RealText(commands.p3[i]);
}

std::string ReadoutText(const ReadoutInput& input, const auv& robot, const controller& commands, double dt) {
  return ReadoutText(input, robot.state(), commands, commands.current, dt);
}

std::string ReadoutText(const ReadoutInput& input, const RobotState& robot, const controller& commands, int current,
                        double dt) {
  // Before the first Start there is no run, and the step, time and inputs show as zeros.
  const RunPosition run = input.run.value_or(RunPosition{});
  std::string text = std::string(StateName(input.state)) + " \u00b7 pace " + input.pace + "\n";
  text += "step " + std::to_string(run.steps) + "   t = " + RealText(static_cast<double>(run.steps) * dt) + "\n";
  text += "x = " + RealText(robot.x) + "  y = " + RealText(robot.y) + "  \u03b8 = " + HeadingText(robot.theta) +
          "  v = " + RealText(robot.v) + "\n";
  text += "u1 = " + RealText(run.u1) + "  u2 = " + RealText(run.u2) + "  d = " + RealText(run.d) + "\n";
  text += CommandText(commands, current) + "\n";
  if (!input.noise.empty()) text += "range noise " + input.noise + "\n";
  if (!input.folder.empty()) text += "folder " + input.folder + "\n";
  for (const std::string& note : input.notes) text += note + "\n";
  // Each part above ends with a newline; the last one is dropped so that the text has no empty
  // final line.
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace norvo
