#pragma once

#include <pybind11/pybind11.h>

#include "python/constructed_caster.h"
#include "sim/dataset/occupancy_map.h"
#include "sim/scenario/scenario.h"

namespace norvo {

// scenario.occupancy(resolution, track): the occupancy grid of the
// scenario's items, and of the track's points with the start position
// when a track is given.
pybind11::object ScenarioOccupancy(const Scenario& scenario, pybind11::handle resolution, pybind11::handle track);
extern const char* const kOccupancyDoc;

// scenario.bounds(): (min_x, min_y, max_x, max_y) of the finite items, or None.
pybind11::object ScenarioBounds(const Scenario& scenario);
extern const char* const kBoundsDoc;

// The OccupancyGrid class.
void DefineOccupancy(pybind11::module_& m);

}  // namespace norvo

// Every translation unit that binds or takes an OccupancyGrid sees this
// caster before its first use.
template <>
class pybind11::detail::type_caster<norvo::OccupancyMap> : public norvo::ConstructedCaster<norvo::OccupancyMap> {};
