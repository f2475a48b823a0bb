/*
 * Turns the text of run settings into checked numbers. The seed and step limit share
 * ParseWholeNumber and then apply their own bounds, while the width is read as a real. A refusal
 * is an empty optional without a reason.
 */
#include "sim/run_setup.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace norvo {

bool RangeNoiseAllowed(double width) { return std::isfinite(width) && width >= 0.0; }

std::optional<long long> ParseWholeNumber(const std::string& text) {
  // std::from_chars would accept a leading minus, so the first character is tested here.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ec catches overflow; ptr short of end catches trailing text such as "12x".
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> ParseSeed(const std::string& text) {
  const std::optional<long long> seed = ParseWholeNumber(text);
  if (!seed || !SeedAllowed(*seed)) return std::nullopt;
  return static_cast<std::uint32_t>(*seed);
}

std::optional<double> ParseWidth(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // std::from_chars also reads "inf" and "nan", which RangeNoiseAllowed refuses.
  if (text.empty() || ec != std::errc() || ptr != end || !RangeNoiseAllowed(value)) return std::nullopt;
  return value;
}

std::optional<long long> ParseMaxSteps(const std::string& text) {
  const std::optional<long long> steps = ParseWholeNumber(text);
  if (!steps || !MaxStepsAllowed(*steps)) return std::nullopt;
  return steps;
}

}  // namespace norvo
