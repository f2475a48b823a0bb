// The scanning layer of the readers against the C library's own combined
// conversion, on the forms where the two could part.
#include "sim/scenario/line_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "sim/scenario/scan_integer.h"

namespace norvo {
namespace {

TEST(ScanReals, ConvertsAsOneSscanfOfFourReals) {
  const char* const lines[] = {
      "1 2 3 4",     "1 2 3 4 5",  " 1\t2  3\n4\n", "1,5 2 3 4", "1 2",        "",          "\n",
      "1ex 2 3 4",   "1e5x 2 3 4", "1e+ 2",         "-. 1",      "+.5 -.5e1 .", "nan inf -inf nan(abc)",
      "infinity 2",  "0x1p3 2",    "0x 2",          "1e400 -1e400 1e-400 4",     "- 1",       "1 - 2",
      "1.2.3 4",     "  % 1 2",    "00012 0.000",   "1e-5 2E3 .1e1 5.",          "1\r2 3 4",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    double expected[4] = {7, 7, 7, 7};
    double actual[4] = {7, 7, 7, 7};
    const int combined = std::sscanf(line, "%lf%lf%lf%lf", &expected[0], &expected[1], &expected[2], &expected[3]);
    const RealsScan scan = ScanReals(line, 4, actual);
    EXPECT_EQ(scan.converted, combined < 0 ? 0 : combined);
    EXPECT_EQ(std::memcmp(expected, actual, sizeof expected), 0);
    for (int i = 0; i < scan.converted; ++i) {
      double again = 0;
      const std::string token(line + scan.spans[i].begin, line + scan.spans[i].end);
      EXPECT_EQ(std::sscanf(token.c_str(), "%lf", &again), 1) << token;
    }
  }
}

// Lines put together at random from the pieces numbers are made of, so
// that plain numbers, their near misses and the forms only sscanf reads
// meet in every order: the conversions, the values to the bit and the
// places of the numbers are those of one combined sscanf and of one
// conversion at a time.
TEST(ScanReals, AgreesWithSscanfOnRandomLinesOfNumberPieces) {
  const char* const pieces[] = {"0", "7", "12345678901234567", "1", ".", "e", "E", "+", "-", " ", "\t", "\n",
                                "x", "inf", "nan", "0x", "p", "e308", "e-330", "9999", ",", "\r", "5"};
  std::mt19937 random(5);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 14);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    for (int n = length(random); n > 0; --n) line += pieces[pick(random)];
    SCOPED_TRACE(line);
    double expected[4] = {7, 7, 7, 7};
    double actual[4] = {7, 7, 7, 7};
    const int combined =
        std::sscanf(line.c_str(), "%lf%lf%lf%lf", &expected[0], &expected[1], &expected[2], &expected[3]);
    const RealsScan scan = ScanReals(line.c_str(), 4, actual);
    ASSERT_EQ(scan.converted, combined < 0 ? 0 : combined);
    ASSERT_EQ(std::memcmp(expected, actual, sizeof expected), 0);
    // Where each number ends, from one conversion at a time.
    int at = 0;
    for (int k = 0; k < scan.converted; ++k) {
      double value = 0;
      int consumed = 0;
      ASSERT_EQ(std::sscanf(line.c_str() + at, "%lf%n", &value, &consumed), 1);
      at += consumed;
      ASSERT_EQ(scan.spans[k].end, at);
    }
  }
}

// Doubles of every magnitude written with as many digits as it takes, and
// with fewer, read back to the same bits as sscanf reads them: halfway
// cases and long mantissas included.
TEST(ScanReals, ReadsWrittenDoublesToTheBitsSscanfGives) {
  std::mt19937_64 random(6);
  const char* const formats[] = {"%.17g %.17g %.17g %.17g", "%.6f %.3e %.9g %.1f", "%.25e %.20f %.0f %.16e"};
  for (int i = 0; i < 6000; ++i) {
    double numbers[4];
    for (double& number : numbers) {
      const std::uint64_t bits = random();
      std::memcpy(&number, &bits, sizeof number);
      if (!std::isfinite(number)) number = static_cast<double>(bits >> 11) * 0x1p-40;
    }
    char line[512];
    std::snprintf(line, sizeof line, formats[i % 3], numbers[0], numbers[1], numbers[2], numbers[3]);
    SCOPED_TRACE(line);
    double expected[4] = {7, 7, 7, 7};
    double actual[4] = {7, 7, 7, 7};
    const int combined = std::sscanf(line, "%lf%lf%lf%lf", &expected[0], &expected[1], &expected[2], &expected[3]);
    const RealsScan scan = ScanReals(line, 4, actual);
    ASSERT_EQ(scan.converted, combined);
    ASSERT_EQ(std::memcmp(expected, actual, sizeof expected), 0);
  }
}

TEST(ScanCount, ReadsTheCountAndSaysWhereItStopped) {
  const struct {
    const char* line;
    bool converted;
    bool clamped;
    int stop;
    int value;
  } cases[] = {
      {"  12 x", true, false, 4, 12},        {"-3", true, false, 2, -3}, {"2.7", true, false, 1, 2},
      {"99999999999", true, true, 11, 2147483647}, {"-99999999999", true, true, 12, -2147483647 - 1},
      {"  abc", false, false, 2, 5},         {"", false, false, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    int value = 5;
    const IntegerScan scan = ScanCount(c.line, value);
    EXPECT_EQ(scan.converted, c.converted);
    EXPECT_EQ(scan.clamped, c.clamped);
    EXPECT_EQ(scan.stop, c.stop);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
}  // namespace norvo
