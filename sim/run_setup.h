#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a run is set up with beyond its scenario, the same for every front
// end (the command line, the window, Python): the time step, the range
// noise and the limit on the steps, with their defaults, their checks and
// the words their messages use.

namespace norvo {

// The time step of every run, in the unit of a 'u' command's duration:
// real time is 1 / kTimeStep steps a second.
inline constexpr double kTimeStep = 0.1;

// The seed the sensor's noise starts from unless a run is given another:
// the program's own noise, in which the first draw yields 130.
inline constexpr std::uint32_t kDefaultSeed = 1;

// The width of the sensor's uniform noise, in world units, unless a run is
// given another; 0 gives the exact distance.
inline constexpr double kRangeNoiseWidth = 1e-6;

// What each setting needs, as both front ends word a refusal:
// "--seed needs <kSeedNeeds>, not 'x'" and "seed must be <kSeedNeeds>; got x".
inline constexpr std::string_view kSeedNeeds = "a whole number from 0 to 4294967295";
inline constexpr std::string_view kRangeNoiseNeeds = "a finite width of 0 or more";
inline constexpr std::string_view kMaxStepsNeeds = "a whole number from 1 to 9223372036854775807";

// The checks of values that are already numbers, bounds included.
constexpr bool SeedAllowed(long long seed) { return seed >= 0 && seed <= 4294967295LL; }
bool RangeNoiseAllowed(double width);
// A limit of 0 steps would make a run that cannot start: none is the way
// to ask for no limit.
constexpr bool MaxStepsAllowed(long long steps) { return steps >= 1; }

// The same checks of a text, the whole text the value: decimal digits
// only for the whole numbers (no sign, no blank), a real as std::from_chars
// reads it for the width. None for a text that is no allowed value.
std::optional<std::uint32_t> ParseSeed(const std::string& text);
std::optional<double> ParseWidth(const std::string& text);
std::optional<long long> ParseMaxSteps(const std::string& text);

// A whole number of 0 or more from its decimal digits alone; none for any
// other text, and for one beyond long long.
std::optional<long long> ParseWholeNumber(const std::string& text);

}  // namespace norvo
