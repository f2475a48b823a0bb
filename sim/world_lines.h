#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sim/auv.h"

namespace norvo {

// The fields of one kind of line of numbers, in the order the line holds
// them.
struct LineFields {
  // What a finding calls the line: "wall line".
  std::string_view role;
  int count = 0;
  std::array<std::string_view, 4> names{};
};

// The lines of numbers of auv.txt: the state line, then (after the circle
// count) one line per circle, then one line per wall; the log's header
// repeats the circle and wall lines. Each line's fields, their names and
// where the robot keeps them, are written here once, for the reader, the
// checker, the writer and the log.
inline constexpr LineFields kStateLine{"state line", 4, {"x", "y", "theta", "v"}};
inline constexpr std::array<double auv::*, 4> kStateFields{&auv::x, &auv::y, &auv::theta, &auv::v};
inline constexpr LineFields kCircleLine{"circle line", 3, {"cx", "cy", "r"}};
inline constexpr std::array<std::vector<double> auv::*, 3> kCircleLists{&auv::cx, &auv::cy, &auv::r};
inline constexpr LineFields kWallLine{"wall line", 4, {"xa", "ya", "xb", "yb"}};
inline constexpr std::array<std::vector<double> auv::*, 4> kWallLists{&auv::xa, &auv::ya, &auv::xb, &auv::yb};

// The numbers of line `i` of `lists` (kCircleLists, kWallLists) in `world`,
// in the order the line holds them.
template <std::size_t N>
std::array<double, N> LineNumbers(const auv& world, const std::array<std::vector<double> auv::*, N>& lists,
                                  std::size_t i) {
  std::array<double, N> numbers{};
  for (std::size_t field = 0; field < N; ++field) numbers[field] = (world.*lists[field])[i];
  return numbers;
}

// The names of `line`'s fields, one blank between them: "cx cy r".
inline std::string FieldNames(const LineFields& line) {
  std::string names;
  for (int i = 0; i < line.count; ++i) {
    if (i > 0) names += ' ';
    names += line.names[static_cast<std::size_t>(i)];
  }
  return names;
}

}  // namespace norvo
