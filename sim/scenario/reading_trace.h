#pragma once

#include <array>
#include <functional>
#include <string>

#include "sim/scenario/line_scan.h"
#include "sim/scenario/read_data_line.h"
#include "sim/scenario/scan_integer.h"

namespace norvo {

// What a data line was taken as by the reader of its file.
enum class LineRole {
  kState,         // auv.txt: x y theta v
  kCircleCount,   // auv.txt: number of circles
  kCircle,        // auv.txt: cx cy r
  kWall,          // auv.txt: xa ya xb yb
  kCommandCount,  // controller.txt: number of commands
  kCommand,       // controller.txt: kind p1 p2 p3
  kNotRead,       // controller.txt: after the last command, never converted
};

// One data line as a reader saw it and what its conversion gave.
struct TracedLine {
  LineRole role = LineRole::kState;
  // Index of the circle, wall or command; 0 for the other roles.
  int item = 0;
  PiecePlace place;
  // The piece as read, NUL bytes included.
  std::string text;
  // The conversion of the numbers; for a command line, of the text after
  // its kind character.
  RealsScan reals;
  IntegerScan count;
  // The values the line leaves: the state, the circle, the wall, or the
  // command's three numbers.
  std::array<double, 4> values{};
  // The count as the line leaves it.
  int countValue = 0;
  // Command lines: whether the line had a kind character to convert (not a
  // NUL at its start), and the kind the command got.
  bool kindConverted = false;
  char kind = '\0';
};

// Everything a reader converted, line by line, in file order. A reader
// given a trace hands it each line as it reads it (so that a file of any
// size needs no more memory) and produces exactly the values it produces
// without one.
struct ReadingTrace {
  std::function<void(const TracedLine&)> onLine;
  // The count as announced by the count line (any int, negative too) and
  // the items actually read; the model keeps only the items, its lists'
  // lengths being its counts.
  int announced = 0;
  int itemsRead = 0;
  // Lines of the file that hold at least one byte.
  int lineCount = 0;
};

}  // namespace norvo
