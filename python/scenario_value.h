#pragma once

#include <cstddef>
#include <string>

#include "sim/scenario/scenario.h"

namespace norvo {

// A scenario as a value, for Python's ==, hash() and repr(): what a run
// of it reads. Two scenarios are equal when their start states, circles,
// walls, counts and commands are the same doubles bit for bit (a NaN
// equals itself, -0.0 is not 0.0), whatever their findings say of how
// they were read; a negative count from a file equals 0, as a run and
// save take it.
bool SameScenario(const Scenario& a, const Scenario& b);

// A hash of what SameScenario compares: equal scenarios hash alike.
std::size_t ScenarioHash(const Scenario& scenario);

// "<norvo.Scenario start=(-8, -7, 0.3, 0), 4 circles, 6 walls, 7 commands>",
// each double in its shortest exact text.
std::string ScenarioText(const Scenario& scenario);

}  // namespace norvo
