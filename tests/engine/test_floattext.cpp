// Guards the number text of every figure the tool shows or saves: halves, signs, separators.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/FloatText.h"

namespace {

struct TFloatCase {
  double Value;
  const char* Text;
};

class FloatTextCases : public ::testing::TestWithParam<TFloatCase> {};

TEST_P(FloatTextCases, FormatsWithTwoDecimals) {
  EXPECT_EQ(FloatText(GetParam().Value, '.'), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FloatTextCases,
    ::testing::Values(TFloatCase{0.125, "0.13"}, TFloatCase{2.5, "2.50"}, TFloatCase{1.005, "1.00"},
                      TFloatCase{-0.004, "0.00"}, TFloatCase{97.2451, "97.25"}, TFloatCase{0.0, "0.00"},
                      TFloatCase{-0.0, "0.00"}, TFloatCase{-0.005, "-0.01"}, TFloatCase{0.005, "0.01"},
                      TFloatCase{0.995, "0.99"}, TFloatCase{9.995, "9.99"}, TFloatCase{99.999, "100.00"},
                      TFloatCase{-2.345, "-2.35"}, TFloatCase{1e-300, "0.00"}, TFloatCase{0.00499999, "0.00"},
                      TFloatCase{123456789.0, "123456789.00"}, TFloatCase{1e20, "100000000000000000000.00"},
                      TFloatCase{0.001, "0.00"}, TFloatCase{1.0 / 3.0, "0.33"}, TFloatCase{2.0 / 3.0, "0.67"},
                      TFloatCase{std::numeric_limits<double>::infinity(), "INF"},
                      // Just below a half, but within half a unit of the 18th digit: 18 digits make
                      // it the half, which rounds away from zero.
                      TFloatCase{1020.755, "1020.76"}, TFloatCase{-1005342.995, "-1005343.00"},
                      TFloatCase{1008794378.505, "1008794378.51"},
                      // Around 10^14, where exact integer arithmetic hands over to the digit text.
                      TFloatCase{99999999999999.98, "99999999999999.98"}, TFloatCase{1e14, "100000000000000.00"},
                      TFloatCase{123456789012345.67, "123456789012345.67"},
                      TFloatCase{9223372036854775808.0, "9223372036854775810.00"},
                      TFloatCase{0x1p-1074, "0.00"}, TFloatCase{0.0045, "0.00"}));

// The text written into a buffer is the same as the string, for values of every size.
TEST(FloatText, BufferFormMatchesTheString) {
  char Buf[FloatTextMaxChars];
  for (double V : {0.0, -2.345, 1020.755, 1e14, -1e300, std::numeric_limits<double>::max(),
                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    char* End = FloatTextTo(Buf, V, ',');
    ASSERT_LE(static_cast<std::size_t>(End - Buf), FloatTextMaxChars);
    EXPECT_EQ(std::string(Buf, End), FloatText(V, ',')) << V;
  }
}

TEST(FloatText, UsesTheSeparatorHandedIn) {
  EXPECT_EQ(FloatText(1234.5, ','), "1234,50");
  Engine.DecimalSeparator = ',';
  EXPECT_EQ(FloatText(0.125), "0,13");
  Engine.DecimalSeparator = '.';
  EXPECT_EQ(FloatText(0.125), "0.13");
}

// The integer part is exact: every whole number of microseconds below 2^53 keeps all its digits.
TEST(FloatText, WholeNumbersKeepEveryDigit) {
  for (double V = 1; V < 9e15; V = V * 7 + 3) {
    char Expected[64];
    std::snprintf(Expected, sizeof Expected, "%.0f.00", V);
    ASSERT_EQ(FloatText(V, '.'), Expected) << V;
  }
}

}  // namespace
