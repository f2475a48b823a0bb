/*
 * Checks number formatting for doubles and integers. One helper runs FormatReal into a local
 * buffer, the other writes the same double to a fresh default stream, and the large test demands
 * equal strings from both. Two small tables pin fixed texts, so an error shared with the stream
 * would still show there.
 */
#include "sim/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace norvo {
namespace {

// The value FormatReal returns bounds the string, so the buffer needs no terminating null.
std::string Formatted(double value) {
  char text[kMaxNumberChars];
  return std::string(text, FormatReal(text, value));
}

std::string Streamed(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

TEST(FormatReal, WritesTheDocumentedExamples) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},       {2.0, "2"},           {0.0, "0"},         {-2.5, "-2.5"},
      {1e6, "1e+06"},     {1e-5, "1e-05"},      {0.0001, "0.0001"}, {999999.4, "999999"},
      {999999.5, "1e+06"}, {-4.96033e-07, "-4.96033e-07"}, {1e100, "1e+100"},
      {std::numeric_limits<double>::infinity(), "inf"}, {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Formatted(c.value), c.text);
  }
}

// The log's numbers are those an output stream with default formatting
// writes; FormatReal must give the same bytes for every double.
TEST(FormatReal, MatchesTheDefaultStreamOnManyValues) {
  // 123456.5 and 1234565.0 lie exactly halfway between two six-digit results, so they test how
  // ties round.
  std::vector<double> values = {
      0.0, -0.0, 1.0, -1.0, 0.5, 1e-4, 9.99999e-5, 9.999995e-5, 9.9999949e-5, 123456.5, 1234565.0, 5e-324,
      2.2250738585072014e-308, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(), 0.15, 0.25, 0.35,
      2.5, 3.5, 1.0000005, 1.0000015};
  // Random bit patterns cover every exponent and sign; decimal grids cover
  // the rounding boundaries near the notation switches.
  std::uint64_t bits = 0x9E3779B97F4A7C15u;
  // The fixed, nonzero seed repeats the same patterns on each run; these xor shifts never turn a
  // nonzero state into zero.
  for (int i = 0; i < 200000; ++i) {
    bits ^= bits << 13;
    bits ^= bits >> 7;
    bits ^= bits << 17;
    values.push_back(std::bit_cast<double>(bits));
  }
  for (int exponent = -8; exponent <= 8; ++exponent) {
    double scale = 1;
    for (int e = 0; e < (exponent < 0 ? -exponent : exponent); ++e) scale *= 10;
    if (exponent < 0) scale = 1 / scale;
    // The first grid climbs through the carry to a new power of ten: at exponent 5, m = 95 is
    // about 999999.5, where "999999" gives way to "1e+06". The second moves in twentieths of the
    // sixth digit.
    for (int m = 0; m < 2000; ++m) {
      values.push_back((9.99990 + m * 1e-6) * scale);
      values.push_back(-(1.0 + m * 0.0000005) * scale);
    }
  }
  int mismatches = 0;
  for (const double value : values) {
    // Comparing text rather than values lets NaN match itself and keeps -0 apart from 0.
    if (Formatted(value) != Streamed(value)) {
      ADD_FAILURE() << "value bits " << std::bit_cast<std::uint64_t>(value) << ": " << Formatted(value)
                    << " vs " << Streamed(value);
      // Gives up at the eleventh mismatch, so a broad failure doesn't flood the output.
      if (++mismatches > 10) break;
    }
  }
}

TEST(FormatInteger, WritesPlainDecimal) {
  char text[kMaxNumberChars];
  EXPECT_EQ(std::string(text, FormatInteger(text, 0)), "0");
  EXPECT_EQ(std::string(text, FormatInteger(text, -17)), "-17");
  EXPECT_EQ(std::string(text, FormatInteger(text, 9223372036854775807LL)), "9223372036854775807");
}

}  // namespace
}  // namespace norvo
