/*
 * Gives Python a scenario's occupancy grid and the bounding box of its finite items.
 * ScenarioOccupancy checks its arguments while it holds the GIL, builds the map without it, and
 * then either raises the build's error as a Python exception or moves the finished map into an
 * object that Python owns. ScenarioBounds takes the shorter way from ItemBounds to a tuple or
 * None. DefineOccupancy registers the class that ScenarioOccupancy casts to, so it must run before
 * the first grid is returned.
 */
#include "python/occupancy_bindings.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <string>

#include "python/array_input.h"
#include "python/broadcast_input.h"
#include "sim/full_precision.h"
#include "sim/dataset/occupancy_map.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace norvo {

const char* const kOccupancyDoc = R"(The ground-truth occupancy grid, as the program's map.pgm draws it.

A cell is occupied where a wall or a circle's boundary passes through or
touches it; the inside of a circle is free, as the sensor sees it, and a
circle of negative radius has no boundary. The grid covers every finite
wall and circle with a margin of 1 world unit on each side; an item with
a number that is not finite is left out (left_out names it).

Parameters
----------
resolution : float, optional
    The cell size in world units, finite and above 0 (the program's
    --map-resolution; default 0.05).
track : (xs, ys) of array_like of float, optional
    Positions that the grid covers too, with the scenario's start
    position (pose 0 of every run). With a run's (run.x, run.y) the grid
    is that run's map.pgm, flipped to bottom-row-first.

Returns
-------
OccupancyGrid
    cells, (H, W) int8, 100 occupied and 0 free, row 0 the bottom row as
    nav_msgs/OccupancyGrid orders its data; origin, the lower-left corner
    (x, y) in world units; resolution.

Raises
------
ValueError
    For a resolution that is not finite and above 0, and for a grid of
    more than 100,000,000 cells.
MemoryError
    For a grid that does not fit in memory.)";

const char* const kBoundsDoc = R"(The extent of the scenario's finite walls and circles.

Returns
-------
(min_x, min_y, max_x, max_y) : tuple of float, or None
    In world units: the box of both ends of every wall and of every
    circle's centre plus and minus its radius (its magnitude), over the
    items whose numbers are all finite; None without any.)";

namespace {

// Seeds the box with the start position before the track is read, so a track of no points still
// makes the grid cover the start.
PlaneBounds TrackBounds(const auv& start, py::handle track) {
  PlaneBounds bounds;
  bounds.Add(start.x, start.y);
  // A str is a sequence too, so without its own test a string of two characters would pass the
  // length check. The sequence test stands first because py::len raises an error of its own for an
  // object without a length.
  if (!py::isinstance<py::sequence>(track) || py::isinstance<py::str>(track) || py::len(track) != 2) {
    throw py::type_error("track must be (xs, ys), two arrays of positions, or None");
  }
  const py::sequence pair = py::reinterpret_borrow<py::sequence>(track);
  // The two operands broadcast, so a single y may stand for a whole column of xs. The names given
  // here label the operands.
  const BroadcastDoubles xy = Broadcast({{pair[0], "track's xs"}, {pair[1], "track's ys"}});
  for (long long i = 0; i < xy.size(); ++i) bounds.Add(xy[0][i], xy[1][i]);
  return bounds;
}

py::tuple Pair(double x, double y) { return py::make_tuple(x, y); }

}  // namespace

py::object ScenarioOccupancy(const Scenario& scenario, py::handle resolution, py::handle track) {
  const double cell = AsDouble(resolution, "resolution");
  // Infinity and NaN fail the first test; zero, negative zero and negative sizes fail the second.
  if (!std::isfinite(cell) || !(cell > 0.0)) {
    throw py::value_error("resolution must be finite and above 0; got " + FullPrecision(cell));
  }
  // Without a track the box stays empty and the start position is not added either, so only the
  // scenario's items shape the grid.
  const PlaneBounds bounds = track.is_none() ? PlaneBounds{} : TrackBounds(scenario.world, track);
  MapBuild build;
  {
    // Other Python threads may run during the build, so nothing in this block may touch a Python
    // object. The arguments are already plain C++ values, and the block ends before the errors
    // below, which need the GIL again.
    py::gil_scoped_release release;
    build = BuildOccupancyMap(scenario.world, bounds, cell);
  }
  if (!build.map) {
    if (build.error.kind == ErrorKind::kOutOfMemory) {
      // The error must be set before error_already_set is constructed, because its constructor
      // takes over the pending Python error.
      PyErr_SetString(PyExc_MemoryError, build.error.message.c_str());
      throw py::error_already_set();
    }
    // The program's message, in the argument's name here.
    std::string message = build.error.message;
    const std::string option = "--map-resolution";
    // Replaces the first occurrence only; a message that does not mention the option goes out
    // unchanged.
    if (const std::size_t at = message.find(option); at != std::string::npos) message.replace(at, option.size(), "resolution");
    throw py::value_error(message);
  }
  // The map is moved, not copied, into the shared_ptr, which is the holder type that
  // DefineOccupancy registers for the class.
  return py::cast(std::make_shared<OccupancyMap>(std::move(*build.map)));
}

py::object ScenarioBounds(const Scenario& scenario) {
  const PlaneBounds bounds = ItemBounds(scenario.world);
  // An empty box has no meaningful corners, so it becomes None instead of four numbers.
  if (bounds.empty) return py::none();
  return py::make_tuple(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY);
}

void DefineOccupancy(py::module_& m) {
  // No constructor is bound, so Python code cannot make a grid by calling the class.
  py::class_<OccupancyMap, std::shared_ptr<OccupancyMap>>(m, "OccupancyGrid", R"(An occupancy grid: what Scenario.occupancy gives.

cells[j, i] covers x from origin[0] + i * resolution and y from origin[1]
+ j * resolution, one resolution wide each way (world units): row 0 is
the bottom row, as nav_msgs/OccupancyGrid orders its data; 100 occupied,
0 free.)")
      .def_property_readonly(
          "cells",
          [](const OccupancyMap& map) {
            // The array is row-major, so entry i of the flat data is row i / width, column i %
            // width: with a width of 4, entry 6 is cells[1, 2]. The copy below relies on
            // map.occupied having height * width entries in that order.
            py::array_t<std::int8_t> cells({map.height, map.width});
            std::int8_t* out = cells.mutable_data();
            // Any nonzero flag becomes 100, whatever its value.
            for (std::size_t i = 0; i < map.occupied.size(); ++i) out[i] = map.occupied[i] != 0 ? 100 : 0;
            return cells;
          },
          "(H, W) int8: 100 occupied, 0 free, row 0 the bottom row; a new array at each access.")
      .def_property_readonly("origin", [](const OccupancyMap& map) { return Pair(map.originX, map.originY); },
                             "(x, y) of the bottom-left cell's lower-left corner, in world units.")
      .def_property_readonly("resolution", [](const OccupancyMap& map) { return map.resolution; },
                             "The cell size, in world units.")
      .def_property_readonly(
          "left_out", [](const OccupancyMap& map) { return py::tuple(py::cast(map.leftOut)); },
          "The items left out because a number of theirs is not finite: 'wall 3', 'circle 1' (from 1, in file "
          "order).")
      .def("__repr__", [](const OccupancyMap& map) {
        // Height comes before width, to match the shape of cells.
        return "<norvo.OccupancyGrid " + std::to_string(map.height) + " x " + std::to_string(map.width) +
               " cells of " + FullPrecision(map.resolution) + ", origin (" + FullPrecision(map.originX) + ", " +
               FullPrecision(map.originY) + ")>";
      });
}

}  // namespace norvo
