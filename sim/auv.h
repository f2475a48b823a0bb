#pragma once

#include <filesystem>
#include <vector>

#include "sim/range_sensor.h"

namespace norvo {

class InputFile;
class NoiseGenerator;
class RangeIndex;
struct RangeIndexHint;
struct ReadingTrace;

// The robot and the world it moves in, read from auv.txt. A plain value:
// copying copies every list. World units throughout, angles in radians from
// +x towards +y; time in the unit of the run's dt.
class auv {
 public:
  // No walls, no circles, at rest at the origin.
  auv() = default;
  // Reads `file` (an auv.txt) and, when `trace` is given, records in it
  // every data line with what its conversion gave. Throws FileError, naming
  // the file without its folder, when it cannot be opened or read; its
  // content is never rejected. Lists that cannot grow (a file of millions
  // of lines, a memory limit) throw FileError "auv.txt: out of memory after
  // N lines" with nothing kept.
  explicit auv(const std::filesystem::path& file, ReadingTrace* trace = nullptr);

  // One time step: measures the range d at the current pose with one draw
  // from `noise` (a uniform noise of width `noiseWidth`, as MeasureRange
  // gives it), then integrates one explicit Euler step over dt with the
  // inputs u1, u2.
  void Step(double& d, double u1, double u2, double dt, NoiseGenerator& noise, double noiseWidth = kRangeNoiseWidth);
  // The same step, with the range measured through `index`, an index built
  // from this robot's world as it stands, and the caller's `hint` for it:
  // the same value for a cost that hardly grows with the world.
  void Step(double& d, double u1, double u2, double dt, NoiseGenerator& noise, double noiseWidth,
            const RangeIndex& index, RangeIndexHint& hint);

  int nbWalls = 0;
  // As read from the count line; may be negative, in which case the circle
  // lists are empty.
  int nbCircles = 0;
  // Wall i runs from (xa[i], ya[i]) to (xb[i], yb[i]).
  std::vector<double> xa;
  std::vector<double> xb;
  std::vector<double> ya;
  std::vector<double> yb;
  // Circle i: centre (cx[i], cy[i]), radius r[i].
  std::vector<double> cx;
  std::vector<double> cy;
  std::vector<double> r;
  double x = 0.0;
  double y = 0.0;
  double theta = 0.0;
  double v = 0.0;

 private:
  void Read(InputFile& file, ReadingTrace* trace);
};

}  // namespace norvo
