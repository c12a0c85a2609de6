// Guards the number text of every figure the tool shows or saves: halves, signs, separators.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/Engine.h"
#include "engine/FloatText.h"
#include "engine/files/LogFiles.h"
#include "tests/common/CommaLocale.h"

namespace {

#if defined(_WIN32)
using velmora_test::setenv;
using velmora_test::unsetenv;
#endif

struct TFloatCase {
  double Value;
  const char* Text;
};

class FloatTextCases : public ::testing::TestWithParam<TFloatCase> {};

TEST_P(FloatTextCases, FormatsWithTwoDecimals) { EXPECT_EQ(FloatText(GetParam().Value, '.'), GetParam().Text); }

const TFloatCase Examples[] = {{0.125, "0.13"},
                               {2.5, "2.50"},
                               {1.005, "1.00"},
                               {-0.004, "0.00"},
                               {97.2451, "97.25"},
                               {0.0, "0.00"},
                               {-0.0, "0.00"},
                               {-0.005, "-0.01"},
                               {0.005, "0.01"},
                               {0.995, "0.99"},
                               {9.995, "9.99"},
                               {99.999, "100.00"},
                               {-2.345, "-2.35"},
                               {1e-300, "0.00"},
                               {0.00499999, "0.00"},
                               {123456789.0, "123456789.00"},
                               {1e20, "100000000000000000000.00"},
                               {0.001, "0.00"},
                               {1.0 / 3.0, "0.33"},
                               {2.0 / 3.0, "0.67"},
                               {std::numeric_limits<double>::infinity(), "INF"},
                               // Just below a half, but within half a unit of the 18th digit: 18 digits make
                               // it the half, which rounds away from zero.
                               {1020.755, "1020.76"},
                               {-1005342.995, "-1005343.00"},
                               {1008794378.505, "1008794378.51"},
                               // Around 10^14, where exact integer arithmetic hands over to the digit text.
                               {99999999999999.98, "99999999999999.98"},
                               {1e14, "100000000000000.00"},
                               {123456789012345.67, "123456789012345.67"},
                               {9223372036854775808.0, "9223372036854775810.00"},
                               {0x1p-1074, "0.00"},
                               {0.0045, "0.00"}};

INSTANTIATE_TEST_SUITE_P(Examples, FloatTextCases, ::testing::ValuesIn(Examples));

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

// The application object switches the C library to the user's locale: under a real comma locale
// the separator handed in must still be the only one in a figure, in the logs' date-time numbers
// as well.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Why;
    const std::string Folder = velmora_test::CommaLocaleFolder(Why);
    if (Folder.empty()) GTEST_SKIP() << "no comma locale to test under: " << Why;
    setenv("LOCPATH", Folder.c_str(), 1);
    if (std::setlocale(LC_ALL, velmora_test::CommaLocaleName) == nullptr)
      GTEST_SKIP() << "the C library does not take the generated " << velmora_test::CommaLocaleName;
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
};

TEST_F(CommaLocale, FiguresCarryOnlyTheSeparatorHandedIn) {
  for (const TFloatCase& Case : Examples) {
    std::string Comma = Case.Text;
    for (char& C : Comma)
      if (C == '.') C = ',';
    EXPECT_EQ(FloatText(Case.Value, '.'), Case.Text);
    EXPECT_EQ(FloatText(Case.Value, ','), Comma);
  }
  EXPECT_EQ(DateTimeNumber(1'700'000'000.5, '.'), "45244.925931713");
  EXPECT_EQ(DateTimeNumber(1'700'000'000.5, ','), "45244,925931713");
  EXPECT_EQ(DateTimeNumber(3 * 86400.0, ','), "25572");
}

}  // namespace
