#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/auv.h"
#include "sim/error.h"

namespace norvo {

// The smallest axis-aligned box holding every point added; empty at first.
struct PlaneBounds {
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
  bool empty = true;

  // Adds (x, y); a point with a non-finite coordinate is not added.
  void Add(double x, double y);
};

// The ground-truth occupancy grid, as a ROS map server reads it: cell (i, j)
// covers x from originX + i * resolution and y from originY + j *
// resolution, one resolution wide each way; j = 0 is the bottom row, which
// the picture shows last.
struct OccupancyMap {
  double resolution = 0.05;
  double originX = 0.0;
  double originY = 0.0;
  int width = 0;
  int height = 0;
  // width * height cells, row j = 0 first; true where occupied.
  std::vector<std::uint8_t> occupied;
  // The world's entries left out because a number of theirs is not
  // finite: "wall 3", "circle 1" (numbered from 1, in file order).
  std::vector<std::string> leftOut;

  bool Occupied(int i, int j) const { return occupied[static_cast<std::size_t>(j) * width + i] != 0; }
};

// The extent of `world`'s finite walls (both ends) and circles (the box of
// the centre plus and minus the radius's magnitude); empty without any.
// The entries passed over because a number of theirs is not finite are
// appended to `leftOut`, when given, as OccupancyMap::leftOut names them.
PlaneBounds ItemBounds(const auv& world, std::vector<std::string>* leftOut = nullptr);

// The largest map made, in cells.
inline constexpr double kMaxMapCells = 1e8;

struct MapBuild {
  std::optional<OccupancyMap> map;
  // Why there is none, without a file: a map of more than kMaxMapCells
  // cells (kOther), or one that does not fit in memory (kOutOfMemory).
  Error error;
};

// The map of `world`'s walls and circle boundaries (the inside of a circle
// is free, as the sensor sees it; a circle of negative radius has no
// boundary) with cells of `resolution` world units. Its extent covers
// every finite wall and circle and `track`, with a margin of 1 world unit
// on each side. A cell is occupied where a wall or a boundary passes
// through or touches it. Precondition: resolution is finite and positive.
MapBuild BuildOccupancyMap(const auv& world, const PlaneBounds& track, double resolution);

// map.pgm: a binary 8-bit PGM, top row first; 0 is occupied, 254 free.
std::string PgmBytes(const OccupancyMap& map);
// map.yaml, naming `image` as the picture.
std::string MapYaml(const OccupancyMap& map, const std::string& image);

}  // namespace norvo
