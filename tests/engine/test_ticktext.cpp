// Guards the text of durations written from their whole ticks: a tie at the last digit that rounds
// down because the double below it was taken, a digit lost to an overflow with a slow counter or a
// long run, and the three-decimal figures that rounded halves to even where the panes round away.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/Engine.h"
#include "engine/FloatText.h"
#include "engine/TickText.h"

namespace {

struct TTickCase {
  int64_t Ticks;
  int64_t PerSecond;
  int64_t Unit;
  int Decimals;
  const char* Text;
};

const TTickCase TickCases[] = {
    {40095, 1'000'000'000, Microseconds, 2, "40.10"},  // the tie that 40.094999... would write low
    {40085, 1'000'000'000, Microseconds, 2, "40.09"},
    {40094, 1'000'000'000, Microseconds, 2, "40.09"},
    {125, 1'000'000'000, Microseconds, 2, "0.13"},
    {4, 1'000'000'000, Microseconds, 2, "0.00"},
    {5, 1'000'000'000, Microseconds, 2, "0.01"},
    {-5, 1'000'000'000, Microseconds, 2, "-0.01"},
    {-4, 1'000'000'000, Microseconds, 2, "0.00"},
    {0, 1'000'000'000, Microseconds, 3, "0.000"},
    {2500, 1'000'000'000, Microseconds, 3, "2.500"},
    {40095, 1'000'000'000, Microseconds, 3, "40.095"},
    {40095, 1'000'000'000, Nanoseconds, 0, "40095"},
    {40095, 1'000'000'000, Nanoseconds, 3, "40095.000"},
    // 100 ns ticks: the performance counter of most Windows machines.
    {401, 10'000'000, Microseconds, 2, "40.10"},
    {401, 10'000'000, Microseconds, 3, "40.100"},
    {1, 10'000'000, Nanoseconds, 0, "100"},
    // An odd rate: 1 / 3,579,545 s = 0.279365...µs; 0.2794 at four decimals is a round up.
    {1, 3'579'545, Microseconds, 2, "0.28"},
    {1, 3'579'545, Microseconds, 3, "0.279"},
    {3, 3'579'545, Microseconds, 3, "0.838"},
    {1, 3'579'545, Nanoseconds, 0, "279"},
    {7'158'909, 3'579'545, Microseconds, 2, "1999949.43"},
    // A day of 1 ns ticks, and the longest count the type holds.
    {86'400'000'000'000, 1'000'000'000, Microseconds, 3, "86400000000.000"},
    {INT64_MAX, 1'000'000'000, Microseconds, 2, "9223372036854775.81"},
    {309'272'688'001, 3'579'545, Nanoseconds, 0, "86400000000279"},  // a day and a tick
};

class TickTextCases : public ::testing::TestWithParam<TTickCase> {};

TEST_P(TickTextCases, WritesTheExactValue) {
  const TTickCase& C = GetParam();
  EXPECT_EQ(TickText(C.Ticks, C.PerSecond, C.Unit, C.Decimals), C.Text);
  if (C.Decimals == 0) {
    EXPECT_EQ(std::to_string(WholeUnits(C.Ticks, C.PerSecond, C.Unit)), C.Text);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TickTextCases, ::testing::ValuesIn(TickCases));

// Unsigned 128-bit arithmetic in two halves, so that every build, 32-bit ones without __int128
// included, checks against the same reference.
struct TWide {
  uint64_t High = 0;
  uint64_t Low = 0;
};

TWide WideProduct(uint64_t A, uint64_t B) {
  const uint64_t ALow = A & 0xFFFFFFFFu, AHigh = A >> 32, BLow = B & 0xFFFFFFFFu, BHigh = B >> 32;
  const uint64_t LowLow = ALow * BLow, LowHigh = ALow * BHigh, HighLow = AHigh * BLow;
  const uint64_t Middle = (LowLow >> 32) + (LowHigh & 0xFFFFFFFFu) + (HighLow & 0xFFFFFFFFu);
  return {AHigh * BHigh + (LowHigh >> 32) + (HighLow >> 32) + (Middle >> 32), (Middle << 32) | (LowLow & 0xFFFFFFFFu)};
}

// Value / Divisor (below 2^63), bit by bit; the remainder goes to Remainder.
TWide WideQuotient(TWide Value, uint64_t Divisor, uint64_t& Remainder) {
  TWide Quotient;
  Remainder = 0;
  for (int Bit = 127; Bit >= 0; --Bit) {
    const uint64_t Next = Bit >= 64 ? (Value.High >> (Bit - 64)) & 1 : (Value.Low >> Bit) & 1;
    Remainder = Remainder * 2 + Next;
    if (Remainder >= Divisor) {
      Remainder -= Divisor;
      (Bit >= 64 ? Quotient.High : Quotient.Low) |= uint64_t{1} << (Bit % 64);
    }
  }
  return Quotient;
}

TEST(WideArithmetic, MatchesKnownProductsAndQuotients) {
  const TWide Max = WideProduct(UINT64_MAX, UINT64_MAX);  // 2^128 - 2^65 + 1
  EXPECT_EQ(Max.High, UINT64_MAX - 1);
  EXPECT_EQ(Max.Low, 1u);
  uint64_t Remainder = 0;
  const TWide Back = WideQuotient(WideProduct(0x123456789ABCDEFull, 999'983), 999'983, Remainder);
  EXPECT_EQ(Back.High, 0u);
  EXPECT_EQ(Back.Low, 0x123456789ABCDEFull);
  EXPECT_EQ(Remainder, 0u);
  WideQuotient(WideProduct(uint64_t{1} << 40, 1'000'000'000), 3'579'545, Remainder);
  EXPECT_EQ(Remainder, (uint64_t{1} << 40) % 3'579'545 * 1'000'000'000 % 3'579'545);
}

// Against 128-bit arithmetic: the digits and the half-up decision of counts up to 2^40 at any rate.
TEST(TickText, AgreesWithWideArithmetic) {
  std::mt19937_64 Gen(7);
  const int64_t Rates[] = {1'000'000'000, 10'000'000, 3'579'545, 14'318'180, 2'648'437'500, 1'000'000, 999'983};
  for (const int64_t Rate : Rates)
    for (int I = 0; I < 20000; ++I) {
      const int64_t Ticks = static_cast<int64_t>(Gen() >> (24 + Gen() % 40));
      const int Decimals = static_cast<int>(Gen() % 4);
      uint64_t Scale = Microseconds;
      for (int D = 0; D < Decimals; ++D) Scale *= 10;
      uint64_t Remainder = 0;
      TWide Value =
          WideQuotient(WideProduct(static_cast<uint64_t>(Ticks), Scale), static_cast<uint64_t>(Rate), Remainder);
      if (Remainder * 2 >= static_cast<uint64_t>(Rate)) ++Value.Low;  // below 2^70 / 10^6: no carry
      std::string Digits;
      uint64_t Digit = 0;
      while (Value.High != 0 || Value.Low != 0 || Digits.size() <= static_cast<std::size_t>(Decimals)) {
        Value = WideQuotient(Value, 10, Digit);
        Digits.insert(Digits.begin(), static_cast<char>('0' + Digit));
      }
      if (Decimals > 0) Digits.insert(Digits.end() - Decimals, '.');
      ASSERT_EQ(TickText(Ticks, Rate, Microseconds, Decimals), Digits) << Ticks << " ticks at " << Rate;
    }
}

// Figures that are no whole ticks keep the number text's rule at three decimals: 18 significant
// digits, then a 5 in the next place away from zero (0.0025 gave 0.002 where halves went to even).
TEST(FixedText, ThreeDecimalsRoundTheWayThePanesDo) {
  const struct {
    double Value;
    char Separator;
    const char* Text;
  } Cases[] = {{0.0025, '.', "0.003"},       {0.0625, '.', "0.063"},   {12.3456, ',', "12,346"},
               {-0.0004, '.', "0.000"},      {-0.0005, '.', "-0.001"}, {-1234.5, '.', "-1234.500"},
               {1e9, '.', "1000000000.000"}, {1.0005, '.', "1.000"},  // its nearest double lies below the half
               {999.9995, '.', "1000.000"},  {0.0, '.', "0.000"}};
  for (const auto& C : Cases) EXPECT_EQ(FixedText(C.Value, 3, C.Separator), C.Text) << C.Value;
  EXPECT_EQ(FixedText(2.5, 0, '.'), "3");
  EXPECT_EQ(FixedText(97.2451, 2, ','), FloatText(97.2451, ','));
}

TEST(DurationText, TakesTheTicksOfTheGivenCounter) {
  EXPECT_EQ(DurationText(40.094999999997526, 1'000'000'000, 2, '.'), "40.10");
  EXPECT_EQ(DurationText(40.095000000001164, 1'000'000'000, 2, '.'), "40.10");
  EXPECT_EQ(DurationText(40.094999999997526, 1'000'000'000, 3, ','), "40,095");
  // A baseline from a 100 ns counter read on a 1 ns one keeps its own rate.
  EXPECT_EQ(DurationText(40.1, 10'000'000, 3, '.'), "40.100");
  // No counter rate, or no count of ticks: the number text's rule.
  EXPECT_EQ(DurationText(40.094999999997526, 0, 2, '.'), "40.09");
  EXPECT_EQ(DurationText(1e300, 1'000'000'000, 2, '.').size(), 304u);
  Engine = {};
  Engine.PerfFrequency = 1'000'000'000;
  Engine.DecimalSeparator = ',';
  EXPECT_EQ(DurationText(0.125), "0,13");
  EXPECT_EQ(DurationNanoseconds(40.094999999997526, 1'000'000'000), 40095);
  EXPECT_EQ(DurationNanoseconds(0.27936507936507937, 3'579'545), 279);
  Engine = {};
}

}  // namespace
